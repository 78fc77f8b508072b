# -DVELORA_ODR_CHECK=ON (GCC) fails the link of any program or library of ours in which a class,
# or a function, is defined differently in two files: two classes of one name in one namespace,
# say, of which the linker would keep one's inline functions for both. Every file is compiled with
# its link-time code beside its machine code (-ffat-lto-objects), which the link itself ignores
# (-fno-lto); cmake/odr-check-link merges that code after each link, which is when GCC compares
# the definitions. scripts/test checks its sanitizer configuration so, about a tenth more
# compile time and no build of its own.
option(VELORA_ODR_CHECK "Fail a link on a class or function defined twice differently (GCC)" OFF)
if(VELORA_ODR_CHECK)
    if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        message(FATAL_ERROR "VELORA_ODR_CHECK needs GCC")
    endif()
    add_compile_options(-flto -ffat-lto-objects)
    add_link_options(-fno-lto)
    # binutils' ar indexes a library by its members' link-time symbols, which include inline
    # functions their machine code does not define: the link would then take a member a second
    # time for such a symbol. llvm-ar indexes the machine code's symbols only.
    find_program(VELORA_LLVM_AR NAMES llvm-ar-14 llvm-ar REQUIRED)
    find_program(VELORA_LLVM_RANLIB NAMES llvm-ranlib-14 llvm-ranlib REQUIRED)
    set(CMAKE_AR ${VELORA_LLVM_AR})
    set(CMAKE_RANLIB ${VELORA_LLVM_RANLIB})
    set(CMAKE_CXX_LINKER_LAUNCHER ${CMAKE_SOURCE_DIR}/cmake/odr-check-link)
    set(CMAKE_C_LINKER_LAUNCHER ${CMAKE_SOURCE_DIR}/cmake/odr-check-link)
endif()
