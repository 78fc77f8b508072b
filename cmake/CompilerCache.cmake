# Compiles go through ccache when the machine has it. Paths under the source tree are hashed
# relative to it and the build folder is left out of the hash, so every clone and worktree of the
# project shares one cache; a machine without ccache (or with VELORA_CCACHE=OFF) compiles as usual.
option(VELORA_CCACHE "Compile through ccache when it is installed" ON)
find_program(VELORA_CCACHE_PROGRAM ccache)
if(VELORA_CCACHE AND VELORA_CCACHE_PROGRAM AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
    set(launcher env CCACHE_BASEDIR=${CMAKE_SOURCE_DIR} CCACHE_NOHASHDIR=true
        CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
        ${VELORA_CCACHE_PROGRAM})
    set(CMAKE_C_COMPILER_LAUNCHER ${launcher})
    set(CMAKE_CXX_COMPILER_LAUNCHER ${launcher})
endif()
