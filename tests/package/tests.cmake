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
