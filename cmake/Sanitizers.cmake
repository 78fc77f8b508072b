# -DVELORA_SANITIZE=ON builds everything with AddressSanitizer and UndefinedBehaviorSanitizer;
# -DVELORA_SANITIZE_THREAD=ON with ThreadSanitizer (the two cannot share a build).
# A sanitized Debug build compiles the libraries at -O1 rather than -O0, so that their loops
# (pictures, sound) run several times faster in every test, with the assertions on and the stacks
# still exact. Test code itself (targets that link velora_test_code) stays at -O0: it runs little,
# and GoogleTest's large test functions cost nearly twice as much to compile at -O1 under the
# sanitizers.
option(VELORA_SANITIZE "Build with AddressSanitizer + UndefinedBehaviorSanitizer" OFF)
option(VELORA_SANITIZE_THREAD "Build with ThreadSanitizer" OFF)
if(VELORA_SANITIZE AND VELORA_SANITIZE_THREAD)
    message(FATAL_ERROR "Choose one of VELORA_SANITIZE and VELORA_SANITIZE_THREAD")
endif()
if(VELORA_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=all)
    add_link_options(-fsanitize=address,undefined)
endif()
if(VELORA_SANITIZE_THREAD)
    add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
    add_link_options(-fsanitize=thread)
endif()
if(VELORA_SANITIZE OR VELORA_SANITIZE_THREAD)
    add_compile_options($<$<CONFIG:Debug>:-O1>)
endif()
add_library(velora_test_code INTERFACE)
if(VELORA_SANITIZE OR VELORA_SANITIZE_THREAD)
    target_compile_options(velora_test_code INTERFACE $<$<CONFIG:Debug>:-O0>)
endif()
