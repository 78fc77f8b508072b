# Programs that run while building: velora-artwork draws the images, velora-sounds makes the music
# catalogue's tracks. A sanitized configuration need not build and run its own instrumented copies,
# several times slower and testing nothing that ships: with VELORA_TOOLS_FROM naming another build
# folder of the same tree (scripts/test gives the normal build's), it runs the tools built there.
set(VELORA_TOOLS_FROM "" CACHE PATH "A build folder of this tree whose build-time tools to run")

# velora_build_tool(TARGET): sets TARGET_PROGRAM (what a custom command runs) and TARGET_DEPENDS
# (what it depends on) to the tool built here or, with VELORA_TOOLS_FROM, to the one built there.
function(velora_build_tool target)
    if(VELORA_TOOLS_FROM)
        file(RELATIVE_PATH folder ${CMAKE_BINARY_DIR} ${CMAKE_CURRENT_BINARY_DIR})
        set(program ${VELORA_TOOLS_FROM}/${folder}/${target})
        set_target_properties(${target} PROPERTIES EXCLUDE_FROM_ALL ON)
        set(${target}_PROGRAM ${program} PARENT_SCOPE)
        set(${target}_DEPENDS ${program} PARENT_SCOPE)
    else()
        set(${target}_PROGRAM $<TARGET_FILE:${target}> PARENT_SCOPE)
        set(${target}_DEPENDS ${target} PARENT_SCOPE)
    endif()
endfunction()
