# Every target of ours builds with the same strict warnings; a warning fails the build.
add_library(velora_warnings INTERFACE)
target_compile_options(velora_warnings INTERFACE
    -Wall -Wextra -Wshadow -Wnon-virtual-dtor -Wold-style-cast -Wcast-align -Wunused
    -Woverloaded-virtual -Wpedantic -Wdouble-promotion -Wformat=2
    -Wimplicit-fallthrough -Werror)
