# Surfaces at large device pixel ratios: one binary, run once for each
# QT_SCALE_FACTOR, as that is read only when the application starts.
add_executable(ratio_tests ${CMAKE_CURRENT_LIST_DIR}/ratio_test.cpp)
target_link_libraries(ratio_tests PRIVATE qt_test_main)
target_include_directories(ratio_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../support)
foreach(factor 8 24 50 64)
  gtest_discover_tests(ratio_tests DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 TEST_PREFIX "ratio${factor}."
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" ENVIRONMENT_MODIFICATION "QT_SCALE_FACTOR=set:${factor}"
               LABELS "inprocess")
endforeach()
