# Installs the Tracksew package into a fresh prefix, then builds and runs two consumers against
# it: the example program through find_package(Tracksew), and a one-file program through
# pkg-config. Run with cmake -P; inputs BUILD_DIR, SOURCE_DIR, WORK_DIR, GENERATOR, CXX,
# CONSUMER_FLAGS (the sanitizer flags of the build under test, if any).
function(run)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE output
                    ERROR_VARIABLE output)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "failed (${result}): ${ARGN}\n${output}")
    endif()
    set(output "${output}" PARENT_SCOPE)
endfunction()

set(prefix ${WORK_DIR}/prefix)
file(REMOVE_RECURSE ${WORK_DIR})
run(${CMAKE_COMMAND} --install ${BUILD_DIR} --component Tracksew --prefix ${prefix})
file(GLOB_RECURSE installed RELATIVE ${prefix} ${prefix}/*)
message(STATUS "installed: ${installed}")
foreach(expected include/Tracksew/Tracksew.h lib/libTracksew.so.1.0.0 lib/pkgconfig/Tracksew.pc
                 lib/cmake/Tracksew/TracksewConfig.cmake)
    if(NOT EXISTS ${prefix}/${expected})
        message(FATAL_ERROR "${expected} was not installed")
    endif()
endforeach()

# find_package(Tracksew): the example program.
run(${CMAKE_COMMAND} -S ${SOURCE_DIR}/audio-merge/examples -B ${WORK_DIR}/example
    -G ${GENERATOR} -DCMAKE_CXX_COMPILER=${CXX} "-DCMAKE_CXX_FLAGS=${CONSUMER_FLAGS}"
    -DCMAKE_PREFIX_PATH=${prefix})
run(${CMAKE_COMMAND} --build ${WORK_DIR}/example)
run(${WORK_DIR}/example/tracksew-merge --version)
if(NOT output MATCHES "^Tracksew 1\\.0")
    message(FATAL_ERROR "unexpected version: ${output}")
endif()
# A merge through the installed library, its main queue and its errors.
execute_process(COMMAND ${WORK_DIR}/example/tracksew-merge ${WORK_DIR}/missing.mp4
                RESULT_VARIABLE result ERROR_VARIABLE output)
if(NOT result EQUAL 1 OR NOT output MATCHES "TracksewMergeError 1\\)")
    message(FATAL_ERROR "a missing movie gave ${result}: ${output}")
endif()

# pkg-config: a one-file program.
run(${CMAKE_COMMAND} -E env PKG_CONFIG_PATH=${prefix}/lib/pkgconfig
    pkg-config --cflags --libs Tracksew)
separate_arguments(pkg_flags UNIX_COMMAND "${output}")
separate_arguments(consumer_flags UNIX_COMMAND "${CONSUMER_FLAGS}")
run(${CXX} ${consumer_flags} ${SOURCE_DIR}/tests/audio-merge/consumer/PkgConfigConsumer.cpp
    ${pkg_flags} -Wl,-rpath,${prefix}/lib -o ${WORK_DIR}/pkg-config-consumer)
run(${WORK_DIR}/pkg-config-consumer)
message(STATUS "${output}")
