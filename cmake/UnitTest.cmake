# add_unit_test(NAME SOURCES... LIBS ... [TIMEOUT seconds] [LABEL label]): one GoogleTest binary
# whose cases ctest lists one by one. GUI tests get the offscreen platform so they run without a
# display. Every test binary joins the target velora_tests (what the tests need, without the
# benchmarks and tools), and a labelled one also joins velora_tests_LABEL, so a configuration that
# runs `ctest -L LABEL` builds only that. The label `threads` marks the binaries whose code under
# test starts threads of ours or hands work across them: the ThreadSanitizer configuration runs
# those.
include(GoogleTest)
# Every test binary keeps the user's configuration and data folders under the build's test folder
# when ctest runs it (tests/support/TestHome.cpp); an object library, so the linker keeps it.
add_library(velora_test_home OBJECT ${PROJECT_SOURCE_DIR}/tests/support/TestHome.cpp)
target_link_libraries(velora_test_home PRIVATE velora_warnings velora_test_code)
function(add_unit_test name)
    cmake_parse_arguments(T "" "TIMEOUT;LABEL" "SOURCES;LIBS" ${ARGN})
    if(NOT T_TIMEOUT)
        set(T_TIMEOUT 300)
    endif()
    add_executable(${name} ${T_SOURCES})
    target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock velora_warnings
                          velora_test_code velora_test_home)
    set(labels)
    if(T_LABEL)
        set(labels LABELS ${T_LABEL})
        if(NOT TARGET velora_tests_${T_LABEL})
            add_custom_target(velora_tests_${T_LABEL})
        endif()
        add_dependencies(velora_tests_${T_LABEL} ${name})
    endif()
    add_dependencies(velora_tests ${name})
    gtest_discover_tests(${name}
        DISCOVERY_MODE PRE_TEST
        DISCOVERY_TIMEOUT 60
        # One variable per property: gtest_discover_tests splits a list value into separate
        # arguments, which would drop every variable after the first.
        PROPERTIES TIMEOUT ${T_TIMEOUT}
                   ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
                   ENVIRONMENT_MODIFICATION "VELORA_TEST_TMP=set:${CMAKE_BINARY_DIR}/test-tmp"
                   ${labels})
endfunction()
