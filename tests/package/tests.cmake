# The Debian package, built from a copy of the source tree in a scratch
# directory, then checked by lintian, AppStream, its contents, man and its
# programs started from the unpacked package.
add_test(NAME package
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/check_package.py
          --source ${CMAKE_SOURCE_DIR} --package ${DRAWING_PACKAGE} --version ${DRAWING_VERSION}
          --homepage ${DRAWING_HOMEPAGE} --id-prefix ${DRAWING_ID_PREFIX} "--icon-sizes=${DRAWING_ICON_SIZES}")
set_tests_properties(package PROPERTIES LABELS "package" TIMEOUT 1800 SKIP_RETURN_CODE 77 PROCESSORS 4
  ENVIRONMENT "PYTHONDONTWRITEBYTECODE=1")

# Every package that ./run installs reaches the package's build through its
# Build-Depends, or is one the package names as what it needs to run.
add_test(NAME package_build_depends
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/check_build_depends.py --source ${CMAKE_SOURCE_DIR})
set_tests_properties(package_build_depends PROPERTIES LABELS "package" TIMEOUT 60 SKIP_RETURN_CODE 77
  ENVIRONMENT "PYTHONDONTWRITEBYTECODE=1")

# The package on a clean machine: built in a fresh minimal chroot after
# apt-get build-dep (its build runs the pure and in-process tests there),
# then installed with apt into a second one. Each chroot is unpacked from a
# base debootstrapped afresh on every run; the sanitizer builds leave it out.
if(NOT DRAWING_SANITIZE)
  set(chroot_work ${CMAKE_BINARY_DIR}/chroot)
  set(chroot_script ${CMAKE_CURRENT_LIST_DIR}/chroot.py)
  add_test(NAME chroot_base COMMAND ${Python3_EXECUTABLE} ${chroot_script} base --work ${chroot_work})
  add_test(NAME chroot_build
    COMMAND ${Python3_EXECUTABLE} ${chroot_script} build --work ${chroot_work} --source ${CMAKE_SOURCE_DIR}
            --package ${DRAWING_PACKAGE} --version ${DRAWING_VERSION})
  add_test(NAME chroot_install
    COMMAND ${Python3_EXECUTABLE} ${chroot_script} install --work ${chroot_work}
            --package ${DRAWING_PACKAGE} --version ${DRAWING_VERSION})
  add_test(NAME chroot_clean COMMAND ${Python3_EXECUTABLE} ${chroot_script} clean --work ${chroot_work})
  set_tests_properties(chroot_base PROPERTIES FIXTURES_SETUP chroot_base TIMEOUT 900)
  set_tests_properties(chroot_clean PROPERTIES FIXTURES_CLEANUP chroot_base TIMEOUT 120)
  set_tests_properties(chroot_build PROPERTIES FIXTURES_REQUIRED chroot_base FIXTURES_SETUP chroot_package
    TIMEOUT 2400 PROCESSORS 4)
  set_tests_properties(chroot_install PROPERTIES FIXTURES_REQUIRED "chroot_base;chroot_package" TIMEOUT 900)
  set_tests_properties(chroot_base chroot_build chroot_install chroot_clean PROPERTIES LABELS "package;chroot"
    SKIP_RETURN_CODE 77 ENVIRONMENT "PYTHONDONTWRITEBYTECODE=1" RESOURCE_LOCK chroot)
endif()
