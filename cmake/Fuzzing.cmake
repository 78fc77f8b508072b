# -DVELORA_FUZZ=ON (clang only) instruments everything for libFuzzer, with AddressSanitizer and
# UndefinedBehaviorSanitizer, and adds the fuzz targets of fuzz/. Build them with
# `--target velora_fuzz`; the rest of the tree is configured but need not be built.
option(VELORA_FUZZ "Build the libFuzzer targets (clang)" OFF)
if(VELORA_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        message(FATAL_ERROR "VELORA_FUZZ needs clang: -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang")
    endif()
    add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
                        -fno-sanitize-recover=all)
    add_link_options(-fsanitize=address,undefined)
endif()
