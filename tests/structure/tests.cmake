# The run time's rooms include one another one way only.
add_test(NAME structure_rooms COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/rooms.py)
set_tests_properties(structure_rooms PROPERTIES LABELS "structure")
