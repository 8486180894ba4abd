# What keeps a build from scratch short on a small machine: precompiled
# headers and unity builds, applied to every module, test and benchmark by
# korvo_speed_up_build.
#
# Each kind of target (the core, a test, a window, a window's test) reads
# one precompiled header, made once per build by a target of its own and
# reused by all the others: the wx and GoogleTest headers are parsed four
# times per build instead of once per file.

option(KORVO_UNITY "Compile each target's sources in batches (unity build)" ON)
# Eight files to a batch: a build from scratch takes about as long as with
# sixteen, while changing one file recompiles half as much (see
# scripts/test.sh's stage table for what a build costs).
set(KORVO_UNITY_BATCH_SIZE 8 CACHE STRING "Sources per unity batch")

# The standard library's headers that most files include.
set(KORVO_PCH_STD <algorithm> <array> <atomic> <chrono> <cmath> <cstdint> <cstdio> <cstdlib>
    <cstring> <filesystem> <functional> <limits> <map> <memory> <mutex> <optional> <string>
    <thread> <utility> <vector>)
set(KORVO_PCH_TEST <gtest/gtest.h> <gmock/gmock.h>)
set(KORVO_PCH_WX <wx/wx.h> <wx/config.h> <wx/filename.h>)
set(KORVO_PCH_WX_TEST <wx/uiaction.h>)

# The target that makes the precompiled header of KIND (core, test, wx,
# wxtest) for the others to reuse, made on first use.
function(korvo_pch_holder kind out)
    set(holder korvo_pch_${kind})
    set(${out} ${holder} PARENT_SCOPE)
    if(TARGET ${holder})
        return()
    endif()
    set(source ${PROJECT_BINARY_DIR}/korvo_pch/${kind}.cpp)
    if(NOT EXISTS ${source})
        file(WRITE ${source} "// Only the precompiled header of the ${kind} targets is made from here.\n")
    endif()
    add_library(${holder} OBJECT ${source})
    set(headers ${KORVO_PCH_STD})
    if(kind MATCHES "test")
        list(APPEND headers ${KORVO_PCH_TEST})
        target_link_libraries(${holder} PRIVATE GTest::gtest GTest::gmock)
    endif()
    if(kind MATCHES "wx")
        list(APPEND headers ${KORVO_PCH_WX})
    endif()
    if(kind STREQUAL "wxtest")
        list(APPEND headers ${KORVO_PCH_WX_TEST})
    endif()
    target_precompile_headers(${holder} PRIVATE ${headers})
endfunction()

# korvo_speed_up_build(TARGET [TEST] [WX] [DEPENDS targets...])
# Gives TARGET the precompiled header of its kind and a unity build. A target
# uses wx when told (WX) or when it links a library that does; the core's
# targets never see a wx header, so the build without wx and the layering
# test keep telling the truth.
function(korvo_speed_up_build target)
    cmake_parse_arguments(ARG "TEST;WX" "" "DEPENDS" ${ARGN})
    set(uses_wx ${ARG_WX})
    foreach(dep ${ARG_DEPENDS})
        if(dep IN_LIST wxWidgets_LIBRARIES)
            set(uses_wx ON)
        elseif(TARGET ${dep})
            get_target_property(dep_wx ${dep} KORVO_USES_WX)
            if(dep_wx)
                set(uses_wx ON)
            endif()
        endif()
    endforeach()
    set_target_properties(${target} PROPERTIES KORVO_USES_WX "${uses_wx}")

    if(uses_wx AND ARG_TEST)
        set(kind wxtest)
    elseif(uses_wx)
        set(kind wx)
    elseif(ARG_TEST)
        set(kind test)
    else()
        set(kind core)
    endif()
    korvo_pch_holder(${kind} holder)
    target_precompile_headers(${target} REUSE_FROM ${holder})

    if(NOT KORVO_UNITY)
        return()
    endif()
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON
                          UNITY_BUILD_BATCH_SIZE ${KORVO_UNITY_BATCH_SIZE})
    # A test fixture in an anonymous namespace is right in its own file; GCC
    # only warns about it once the file is included by a batch.
    target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
    # X11 and GTK define macros such as None, Status and Bool that would
    # break the next file of a batch: their users compile on their own.
    get_target_property(sources ${target} SOURCES)
    foreach(source ${sources})
        if(NOT IS_ABSOLUTE ${source})
            set(source ${CMAKE_CURRENT_SOURCE_DIR}/${source})
        endif()
        if(source MATCHES "\\.cpp$")
            file(STRINGS ${source} system_includes REGEX "#include <(X11|gtk|gdk)/")
            if(system_includes)
                set_source_files_properties(${source} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
            endif()
        endif()
    endforeach()
endfunction()
