# What keeps the build fast: a compiler cache when one is installed, and precompiled headers.

# ccache serves every clone of the project, wherever it lies: paths inside the source folder
# are hashed relative to it and the build folder's own path is left out of the hash.
option(QUILLON_CCACHE "Compile through ccache when it is installed" ON)
find_program(QUILLON_CCACHE_PROGRAM ccache)
if(QUILLON_CCACHE AND QUILLON_CCACHE_PROGRAM AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
    set(CMAKE_CXX_COMPILER_LAUNCHER
        ${CMAKE_COMMAND} -E env CCACHE_BASEDIR=${CMAKE_SOURCE_DIR} CCACHE_NOHASHDIR=1
        CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
        ${QUILLON_CCACHE_PROGRAM})
endif()

# The Qt and standard headers nearly every file includes are parsed once per build: the core
# libraries share the precompiled headers of quillon_base, the widgets those of quillon_ui and
# the tests those of quillon_test_support.
option(QUILLON_PCH "Use precompiled headers" ON)
set(QUILLON_CORE_PCH
    <QByteArray> <QDateTime> <QDir> <QFile> <QFileInfo> <QObject> <QString> <QStringList>
    <QVariant> <algorithm> <functional> <map> <memory> <optional> <string> <vector>)
set(QUILLON_WIDGETS_PCH ${QUILLON_CORE_PCH}
    <QAction> <QApplication> <QComboBox> <QDialog> <QHBoxLayout> <QLabel> <QLineEdit>
    <QPushButton> <QTimer> <QVBoxLayout> <QWidget>)
set(QUILLON_TEST_PCH ${QUILLON_CORE_PCH} <gtest/gtest.h>)
# clang stamps a precompiled header with the time it was built, and ccache then finds nothing
# to reuse for the files compiled with it.
if(QUILLON_PCH AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    add_compile_options("SHELL:-Xclang -fno-pch-timestamp")
endif()

# Gives target its own precompiled headers from the list.
function(quillon_precompile target)
    if(QUILLON_PCH)
        target_precompile_headers(${target} PRIVATE ${ARGN})
    endif()
endfunction()

# Compiles target with the precompiled headers of owner (built with the same flags).
function(quillon_share_pch target owner)
    if(QUILLON_PCH)
        target_precompile_headers(${target} REUSE_FROM ${owner})
    endif()
endfunction()
