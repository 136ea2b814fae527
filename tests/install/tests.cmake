# Installing into a scratch prefix: every program that is built arrives with
# its desktop entry, its icons, its metainfo and its manual pages, the run
# time's Wayland buffers with them, and nothing else arrives.
# The programs are those of programs.txt that are configured.
set(install_programs "")
foreach(t IN LISTS DRAWING_PROGRAM_TARGETS)
  list(APPEND install_programs "${t}=$<TARGET_FILE:${t}>")
endforeach()
set(install_buffers "")
get_property(buffers_dir GLOBAL PROPERTY DRAWING_WAYLAND_BUFFERS_DIR)
if(buffers_dir)
  set(install_buffers "--wayland-buffers=${buffers_dir}/$<TARGET_FILE_NAME:drawing-shm-buffers>")
endif()
add_test(NAME install
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/check_install.py
          --cmake ${CMAKE_COMMAND} --build-dir ${CMAKE_BINARY_DIR}
          --bindir ${CMAKE_INSTALL_BINDIR} --datadir ${CMAKE_INSTALL_DATADIR} --mandir ${CMAKE_INSTALL_MANDIR}
          --id-prefix ${DRAWING_ID_PREFIX} "--icon-sizes=${DRAWING_ICON_SIZES}"
          ${install_buffers} ${install_programs})
set_tests_properties(install PROPERTIES LABELS "install" TIMEOUT 300 SKIP_RETURN_CODE 77
  ENVIRONMENT "PYTHONDONTWRITEBYTECODE=1")
