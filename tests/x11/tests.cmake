# Pushing to a real X display, in process, under a private Xvfb: at device
# pixel ratios 1 and 2 (depth 24), at depths 16 and 30, with a server that
# takes only two more clients (Qt's connection and the test's own), so that
# the run time gets no connection of its own and pushes on Qt's, and over
# TCP, as over a network.
find_package(X11 REQUIRED)
add_executable(x11push_test ${CMAKE_CURRENT_LIST_DIR}/x11push_test.cpp)
target_link_libraries(x11push_test PRIVATE qt_test_main X11::xcb X11::X11)
target_include_directories(x11push_test PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../support)
foreach(ratio 1 2)
  add_test(NAME x11_push_ratio${ratio}
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/on_xvfb.py QT_QPA_PLATFORM=xcb QT_SCALE_FACTOR=${ratio}
            $<TARGET_FILE:x11push_test>)
  set_tests_properties(x11_push_ratio${ratio} PROPERTIES LABELS "x11" TIMEOUT 300 SKIP_RETURN_CODE 77)
endforeach()
# Windows of 16-bit pixels (5-6-5) and of 10 bits a channel: the pixels are
# converted to the window's.
foreach(depth 16 30)
  add_test(NAME x11_push_depth${depth}
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/on_xvfb.py --depth=${depth} QT_QPA_PLATFORM=xcb
            $<TARGET_FILE:x11push_test>)
  set_tests_properties(x11_push_depth${depth} PROPERTIES LABELS "x11" TIMEOUT 300 SKIP_RETURN_CODE 77)
endforeach()
add_test(NAME x11_push_on_qts_connection
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/on_xvfb.py --spare-clients=2 QT_QPA_PLATFORM=xcb
          $<TARGET_FILE:x11push_test>)
set_tests_properties(x11_push_on_qts_connection PROPERTIES LABELS "x11" TIMEOUT 300 SKIP_RETURN_CODE 77)
add_test(NAME x11_push_over_tcp
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/on_xvfb.py --tcp QT_QPA_PLATFORM=xcb
          $<TARGET_FILE:x11push_test>)
set_tests_properties(x11_push_over_tcp PROPERTIES LABELS "x11" TIMEOUT 300 SKIP_RETURN_CODE 77)
# Applications made one after another in one process, as the test binaries
# and the fuzzers make them: each pushes on links of its own.
add_executable(relaunch_test ${CMAKE_CURRENT_LIST_DIR}/relaunch_test.cpp)
target_link_libraries(relaunch_test PRIVATE rt_testing GTest::gtest_main X11::xcb X11::X11)
target_include_directories(relaunch_test PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../support)
add_test(NAME x11_relaunch
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/on_xvfb.py QT_QPA_PLATFORM=xcb $<TARGET_FILE:relaunch_test>)
set_tests_properties(x11_relaunch PROPERTIES LABELS "x11" TIMEOUT 300 SKIP_RETURN_CODE 77)
