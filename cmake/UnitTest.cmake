# add_unit_test(NAME SOURCES... LIBS ...): one GoogleTest binary whose cases ctest lists one by one.
# GUI tests get the offscreen platform so they run without a display.
include(GoogleTest)
function(add_unit_test name)
    cmake_parse_arguments(T "" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
    if(NOT T_TIMEOUT)
        set(T_TIMEOUT 300)
    endif()
    add_executable(${name} ${T_SOURCES})
    target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock velora_warnings)
    gtest_discover_tests(${name}
        DISCOVERY_MODE PRE_TEST
        DISCOVERY_TIMEOUT 60
        # One variable per property: gtest_discover_tests splits a list value into separate
        # arguments, which would drop every variable after the first.
        PROPERTIES TIMEOUT ${T_TIMEOUT}
                   ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
                   ENVIRONMENT_MODIFICATION "VELORA_TEST_TMP=set:${CMAKE_BINARY_DIR}/test-tmp")
endfunction()
