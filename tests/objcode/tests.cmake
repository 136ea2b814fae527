# The animations' pauses are real counts in the optimised build: the object
# code of their handlers keeps the loop and its increment in memory. Checked
# where the build optimises without sanitizers, which rewrite every access,
# and for x86-64 code only (the check skips elsewhere).
if(TARGET drift_forms AND TARGET orrery_forms AND NOT DRAWING_SANITIZE
   AND CMAKE_BUILD_TYPE MATCHES "^(Release|RelWithDebInfo|MinSizeRel)$")
  add_test(NAME objcode_counting_loops
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/counting_loops.py ${CMAKE_OBJDUMP}
            "$<TARGET_OBJECTS:drift_forms>" "$<TARGET_OBJECTS:orrery_forms>")
  set_tests_properties(objcode_counting_loops PROPERTIES LABELS "objcode" SKIP_RETURN_CODE 77)
endif()
