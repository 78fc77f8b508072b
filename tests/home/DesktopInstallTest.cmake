# Installs Velora (component Velora, with the Tracksew library it loads) into a fresh prefix and
# checks it as a desktop would see it: the launcher entry and the AppStream metadata pass their
# validators, the icon is there at every standard size (PNG of that size), the entry opens videos
# and projects (the MIME cache built from it lists Velora for MP4 and QuickTime movies and for
# its project type, which the MIME database built from the installed definition gives *.velora),
# the music tracks are there, and the program is installed, finds its libraries and starts. Run
# with cmake -P; inputs BUILD_DIR, WORK_DIR, APP_ID, DESKTOP_FILE_VALIDATE, APPSTREAMCLI,
# UPDATE_DESKTOP_DATABASE, UPDATE_MIME_DATABASE, PROGRAM (the program's file name, empty without
# one).
function(run)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE output
                    ERROR_VARIABLE output)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "failed (${result}): ${ARGN}\n${output}")
    endif()
    set(output "${output}" PARENT_SCOPE)
endfunction()

foreach(tool DESKTOP_FILE_VALIDATE APPSTREAMCLI UPDATE_DESKTOP_DATABASE UPDATE_MIME_DATABASE)
    if(NOT ${tool})
        message(FATAL_ERROR "${tool} is missing: run scripts/setup")
    endif()
endforeach()

set(prefix ${WORK_DIR}/prefix)
file(REMOVE_RECURSE ${WORK_DIR})
foreach(component Velora Tracksew)
    run(${CMAKE_COMMAND} --install ${BUILD_DIR} --component ${component} --prefix ${prefix})
endforeach()
file(GLOB_RECURSE installed RELATIVE ${prefix} ${prefix}/*)
message(STATUS "installed: ${installed}")

set(desktop_file ${prefix}/share/applications/${APP_ID}.desktop)
set(metainfo_file ${prefix}/share/metainfo/${APP_ID}.metainfo.xml)
foreach(expected ${desktop_file} ${metainfo_file})
    if(NOT EXISTS ${expected})
        message(FATAL_ERROR "${expected} was not installed")
    endif()
endforeach()

run(${DESKTOP_FILE_VALIDATE} ${desktop_file})
if(output)
    message(FATAL_ERROR "desktop-file-validate: ${output}")
endif()
file(READ ${desktop_file} entry)
foreach(line "Exec=velora %f" "Icon=${APP_ID}" "Type=Application")
    string(FIND "${entry}" "\n${line}\n" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "the desktop entry lacks \"${line}\":\n${entry}")
    endif()
endforeach()

run(${APPSTREAMCLI} validate --no-net ${metainfo_file})
run(${APPSTREAMCLI} validate-tree --no-net ${prefix})
message(STATUS "${output}")

# Width and height of a PNG from its IHDR chunk.
function(png_size file out)
    file(READ ${file} header LIMIT 24 HEX)
    if(NOT header MATCHES "^89504e470d0a1a0a")
        message(FATAL_ERROR "${file} is not a PNG")
    endif()
    string(SUBSTRING "${header}" 32 8 width_hex)
    string(SUBSTRING "${header}" 40 8 height_hex)
    math(EXPR width "0x${width_hex}")
    math(EXPR height "0x${height_hex}")
    set(${out} "${width}x${height}" PARENT_SCOPE)
endfunction()

foreach(size 16 22 24 32 48 64 128 256 512)
    set(icon ${prefix}/share/icons/hicolor/${size}x${size}/apps/${APP_ID}.png)
    if(NOT EXISTS ${icon})
        message(FATAL_ERROR "no ${size}x${size} icon: ${icon}")
    endif()
    png_size(${icon} actual)
    if(NOT actual STREQUAL "${size}x${size}")
        message(FATAL_ERROR "${icon} is ${actual}")
    endif()
endforeach()

# "Open with Velora": the cache a desktop builds from the entries names Velora for movies.
run(${UPDATE_DESKTOP_DATABASE} ${prefix}/share/applications)
file(READ ${prefix}/share/applications/mimeinfo.cache cache)
foreach(type video/mp4 video/quicktime video/x-matroska video/webm application/x-velora-project)
    if(NOT cache MATCHES "\n${type}=[^\n]*${APP_ID}\\.desktop;")
        message(FATAL_ERROR "no handler entry for ${type}:\n${cache}")
    endif()
endforeach()

# The project type is defined for *.velora: the MIME database built from the installed
# definition maps the extension to it.
run(${UPDATE_MIME_DATABASE} ${prefix}/share/mime)
file(READ ${prefix}/share/mime/globs2 globs)
if(NOT globs MATCHES "application/x-velora-project:\\*\\.velora")
    message(FATAL_ERROR "*.velora is not a Velora project in the MIME database:\n${globs}")
endif()

file(GLOB tracks ${prefix}/share/velora/tracks/*.mp3)
list(LENGTH tracks track_count)
if(track_count EQUAL 0)
    message(FATAL_ERROR "the music tracks were not installed")
endif()

if(PROGRAM)
    set(program ${prefix}/bin/${PROGRAM})
    if(NOT EXISTS ${program} OR IS_DIRECTORY ${program})
        message(FATAL_ERROR "the program was not installed: ${program}")
    endif()
    file(GET_RUNTIME_DEPENDENCIES EXECUTABLES ${program}
         UNRESOLVED_DEPENDENCIES_VAR unresolved)
    if(unresolved)
        message(FATAL_ERROR "the installed program cannot find ${unresolved}")
    endif()
    run(${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen ${program} --version)
    if(NOT output MATCHES "Velora [0-9]+\\.[0-9]+")
        message(FATAL_ERROR "the installed program does not start: ${output}")
    endif()
endif()
