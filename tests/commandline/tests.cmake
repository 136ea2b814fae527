# Each built program asked for --help, --version and with options it does
# not know, with no display at all: it answers and exits without a window.
set(commandline_programs "")
foreach(t IN LISTS DRAWING_PROGRAM_TARGETS)
  list(APPEND commandline_programs "$<TARGET_FILE:${t}>")
endforeach()
add_test(NAME commandline
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/check_commandline.py
          --package ${DRAWING_PACKAGE} --version ${DRAWING_VERSION} ${commandline_programs})
set_tests_properties(commandline PROPERTIES LABELS "commandline" TIMEOUT 300 SKIP_RETURN_CODE 77
  ENVIRONMENT "PYTHONDONTWRITEBYTECODE=1")
