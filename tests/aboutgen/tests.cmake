# aboutgen on about files made for the purpose: what it makes of text that
# roff and XML read specially, and the mistakes in an about file it refuses.
add_test(NAME aboutgen
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/check_aboutgen.py $<TARGET_FILE:aboutgen>
          ${CMAKE_SOURCE_DIR}/runtime/qt/common.about)
set_tests_properties(aboutgen PROPERTIES LABELS "aboutgen" TIMEOUT 120 ENVIRONMENT "PYTHONDONTWRITEBYTECODE=1")
