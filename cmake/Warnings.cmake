# Every target of ours builds with the same strict warnings. -DVELORA_WERROR=ON makes a warning
# fail the build: scripts/test (and so CI) turns it on, and so should everyone working on Velora.
# It is off by default so that another compiler, or a packager's own flags, cannot stop a build
# over a warning nobody here has seen.
option(VELORA_WERROR "Treat compiler warnings as errors" OFF)
add_library(velora_warnings INTERFACE)
target_compile_options(velora_warnings INTERFACE
    -Wall -Wextra -Wshadow -Wnon-virtual-dtor -Wold-style-cast -Wcast-align -Wunused
    -Woverloaded-virtual -Wpedantic -Wdouble-promotion -Wformat=2
    -Wimplicit-fallthrough)
if(VELORA_WERROR)
    target_compile_options(velora_warnings INTERFACE -Werror)
endif()
# At -O3 (Release) GCC 12 reports values used uninitialised, overlapping copies and reads and
# writes out of bounds deep inside the inlined std::string, std::vector and std::function code of
# correct programs (temporaries of initializer lists and aggregates, string concatenation). They
# stay on, as errors under VELORA_WERROR, at -O2 and -O1: the default build and scripts/test's.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(velora_warnings INTERFACE
        $<$<CONFIG:Release>:-Wno-maybe-uninitialized -Wno-restrict -Wno-stringop-overflow
                            -Wno-stringop-overread -Wno-array-bounds>)
endif()
