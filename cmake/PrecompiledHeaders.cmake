# Precompiled headers. Most of the compile time of a screen or a test goes into parsing Qt's and
# GoogleTest's headers again for every file; instead every target of ours reuses one of three
# precompiled headers, chosen after all folders are read (velora_use_precompiled_headers(), at the
# end of the top CMakeLists.txt), so a new target gets one without asking:
#   velora_pch_qt        targets that compile against Qt Widgets (libraries, programs)
#   velora_pch_qt_test   test code (velora_test_code) that also uses Qt Widgets
#   velora_pch_test      test executables on GoogleTest alone
# Plain C++ targets (media, imaging, operations, Tracksew, tools on Qt Gui only) compile quickly
# and take none. A header is reused only by targets compiled with the flags it was made with; the
# compiler checks that (-Winvalid-pch, an error here), which is why a target's definitions must
# include its header's (hence three headers, and test code apart: its optimisation level may
# differ). A target or a file that must not take one sets DISABLE_PRECOMPILE_HEADERS.
option(VELORA_PRECOMPILED_HEADERS "Compile Qt and GoogleTest headers once per build" ON)

set(VELORA_PCH_STANDARD
    <algorithm> <cmath> <cstdint> <cstdlib> <filesystem> <fstream> <functional> <map> <memory>
    <optional> <stdexcept> <string> <utility> <vector>)
set(VELORA_PCH_QT
    <QApplication> <QColor> <QDir> <QFile> <QFileInfo> <QGridLayout> <QHBoxLayout> <QImage>
    <QLabel> <QMessageBox> <QMouseEvent> <QObject> <QPainter> <QPainterPath> <QPixmap> <QPointer>
    <QPushButton> <QScrollArea> <QSettings> <QString> <QTimer> <QUrl> <QVBoxLayout> <QWidget>)
set(VELORA_PCH_GTEST <gtest/gtest.h>)

# The names of everything `target` compiles against: its own link libraries and, through them,
# every interface link library (what is linked only, $<LINK_ONLY:...>, brings no headers).
function(_velora_compile_closure target out)
    set(seen)
    get_target_property(pending ${target} LINK_LIBRARIES)
    if(NOT pending)
        set(pending)
    endif()
    while(pending)
        list(POP_FRONT pending item)
        if(item MATCHES "^\\$<BUILD_INTERFACE:(.*)>$")
            set(item ${CMAKE_MATCH_1})
        elseif(item MATCHES "^\\$<")
            continue()
        endif()
        if(item IN_LIST seen)
            continue()
        endif()
        list(APPEND seen ${item})
        if(TARGET ${item})
            get_target_property(aliased ${item} ALIASED_TARGET)
            if(aliased)
                list(APPEND pending ${aliased})
            endif()
            get_target_property(interface ${item} INTERFACE_LINK_LIBRARIES)
            if(interface)
                list(APPEND pending ${interface})
            endif()
        endif()
    endwhile()
    set(${out} ${seen} PARENT_SCOPE)
endfunction()

function(_velora_targets_below dir out)
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    foreach(subdir ${subdirs})
        _velora_targets_below(${subdir} below)
        list(APPEND targets ${below})
    endforeach()
    set(${out} ${targets} PARENT_SCOPE)
endfunction()

function(_velora_pch_provider name)
    cmake_parse_arguments(P "" "" "HEADERS;LIBS" ${ARGN})
    set(source ${CMAKE_BINARY_DIR}/pch/${name}.cpp)
    file(GENERATE OUTPUT ${source} CONTENT "// Compiles ${name}'s precompiled header.\n")
    add_library(${name} OBJECT EXCLUDE_FROM_ALL ${source})
    target_link_libraries(${name} PRIVATE ${P_LIBS} velora_warnings)
    target_precompile_headers(${name} PRIVATE ${P_HEADERS})
endfunction()

function(velora_use_precompiled_headers)
    if(NOT VELORA_PRECOMPILED_HEADERS)
        return()
    endif()
    _velora_targets_below(${CMAKE_SOURCE_DIR} targets)
    set(consumers)
    set(kinds)
    foreach(target ${targets})
        get_target_property(type ${target} TYPE)
        get_target_property(disabled ${target} DISABLE_PRECOMPILE_HEADERS)
        if(NOT type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|OBJECT_LIBRARY)$"
           OR disabled)
            continue()
        endif()
        _velora_compile_closure(${target} closure)
        get_target_property(direct ${target} LINK_LIBRARIES)
        set(uses_qt OFF)
        if("Qt6::Widgets" IN_LIST closure)
            set(uses_qt ON)
        endif()
        set(kind)
        if("velora_test_code" IN_LIST direct)
            # Test code may be compiled at another optimisation level: only a test header fits.
            if("GTest::gtest" IN_LIST closure AND uses_qt)
                set(kind qt_test)
            elseif("GTest::gtest" IN_LIST closure AND type STREQUAL "EXECUTABLE")
                set(kind test)  # position-independent executable code, as its header is made
            endif()
        elseif(uses_qt)
            set(kind qt)
        endif()
        if(kind)
            list(APPEND consumers ${target})
            list(APPEND kinds ${kind})
        endif()
    endforeach()

    if("qt" IN_LIST kinds OR "qt_test" IN_LIST kinds)
        find_package(Qt6 6.4 REQUIRED COMPONENTS Widgets)
    endif()
    if("qt" IN_LIST kinds)
        _velora_pch_provider(velora_pch_qt
            HEADERS ${VELORA_PCH_STANDARD} ${VELORA_PCH_QT} LIBS Qt6::Widgets)
    endif()
    if("qt_test" IN_LIST kinds)
        _velora_pch_provider(velora_pch_qt_test
            HEADERS ${VELORA_PCH_STANDARD} ${VELORA_PCH_QT} ${VELORA_PCH_GTEST}
            LIBS Qt6::Widgets GTest::gtest velora_test_code)
    endif()
    if("test" IN_LIST kinds)
        _velora_pch_provider(velora_pch_test
            HEADERS ${VELORA_PCH_STANDARD} ${VELORA_PCH_GTEST} LIBS GTest::gtest velora_test_code)
        # Made as the executables that reuse it are compiled: position-independent executable code.
        set_target_properties(velora_pch_test PROPERTIES POSITION_INDEPENDENT_CODE OFF)
        target_compile_options(velora_pch_test PRIVATE -fPIE)
    endif()
    foreach(target kind IN ZIP_LISTS consumers kinds)
        target_precompile_headers(${target} REUSE_FROM velora_pch_${kind})
    endforeach()
endfunction()
