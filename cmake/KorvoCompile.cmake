# Warnings and sanitizer flags shared by every target of the project.

add_compile_options(-Wall -Wextra -Wno-unused-parameter)

include(${CMAKE_CURRENT_LIST_DIR}/KorvoBuildSpeed.cmake)

# The sanitizer builds exist to run the tests: at -O1 with line tables only
# they compile in less than half the time of -O2 with full debug info, and a
# report still names the function, file and line of every frame.
set(KORVO_SANITIZER_BUILD_FLAGS -O1 -g1)

if(KORVO_SANITIZE)
    set(KORVO_SANITIZE_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=all
        -fno-omit-frame-pointer)
    add_compile_options(${KORVO_SANITIZE_FLAGS} ${KORVO_SANITIZER_BUILD_FLAGS})
    add_link_options(${KORVO_SANITIZE_FLAGS})
endif()

# ThreadSanitizer watches the analysis threads and the audio thread. It
# cannot share a build with AddressSanitizer.
if(KORVO_TSAN)
    if(KORVO_SANITIZE OR KORVO_FUZZ)
        message(FATAL_ERROR "KORVO_TSAN cannot be combined with KORVO_SANITIZE or KORVO_FUZZ")
    endif()
    set(KORVO_TSAN_FLAGS -fsanitize=thread -fno-omit-frame-pointer)
    add_compile_options(${KORVO_TSAN_FLAGS} ${KORVO_SANITIZER_BUILD_FLAGS})
    add_link_options(${KORVO_TSAN_FLAGS})
endif()

if(KORVO_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        message(FATAL_ERROR "KORVO_FUZZ needs clang: configure with CC=clang CXX=clang++")
    endif()
    # Every object gets coverage instrumentation; only the fuzz targets link
    # libFuzzer's main.
    add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined)
endif()

# korvo_add_module(NAME SOURCES... [DEPENDS targets...])
# A folder of src/ is one static library named korvo_<folder>.
function(korvo_add_module name)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS" ${ARGN})
    add_library(korvo_${name} STATIC ${ARG_SOURCES})
    target_include_directories(korvo_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(korvo_${name} PUBLIC ${ARG_DEPENDS})
    korvo_speed_up_build(korvo_${name} DEPENDS ${ARG_DEPENDS})
    set_property(GLOBAL APPEND PROPERTY KORVO_MODULES korvo_${name})
endfunction()

# Writes, for the layering test, every module's folder, sources and the
# modules it links directly (korvo_core stands for the core modules it
# gathers). Call once all modules exist.
function(korvo_write_layering_manifest file)
    get_property(modules GLOBAL PROPERTY KORVO_MODULES)
    get_target_property(core korvo_core INTERFACE_LINK_LIBRARIES)
    set(text "")
    foreach(module ${modules})
        get_target_property(dir ${module} SOURCE_DIR)
        get_target_property(sources ${module} SOURCES)
        get_target_property(links ${module} LINK_LIBRARIES)
        set(deps "")
        foreach(link ${links})
            if(link STREQUAL "korvo_core")
                list(APPEND deps ${core})
            elseif(link IN_LIST modules)
                list(APPEND deps ${link})
            endif()
        endforeach()
        string(REPLACE ";" "," sources "${sources}")
        string(REPLACE ";" "," deps "${deps}")
        string(APPEND text "${module}|${dir}|${sources}|${deps}\n")
    endforeach()
    file(WRITE ${file} "${text}")
endfunction()

# korvo_add_test(NAME SOURCES... DEPENDS targets... [GUI] [OWN_MAIN])
# One GoogleTest executable per module. Tests are discovered when ctest runs,
# never at build time (GUI tests would open windows; sanitized builds are slow).
# GUI tests need a display and bring their own main (OWN_MAIN).
function(korvo_add_test name)
    cmake_parse_arguments(ARG "GUI;OWN_MAIN" "" "SOURCES;DEPENDS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_DEPENDS} korvo_test_support GTest::gtest GTest::gmock)
    if(NOT ARG_OWN_MAIN)
        target_link_libraries(${name} PRIVATE GTest::gtest_main)
    endif()
    if(ARG_GUI)
        korvo_speed_up_build(${name} TEST WX)
    else()
        korvo_speed_up_build(${name} TEST DEPENDS ${ARG_DEPENDS})
    endif()
    # The sanitizer builds build this target: the tests and what they run,
    # not the tools and benchmarks beside them.
    if(NOT TARGET korvo_tests)
        add_custom_target(korvo_tests)
    endif()
    add_dependencies(korvo_tests ${name})
    if(ARG_GUI)
        # A GUI test needs a display of its own: the mouse it moves and the
        # screen it reads back. With one display they never run at the same
        # time; with more, ctest hands each one a display (a resource group
        # of the resource file scripts/test.sh writes) and the test's main
        # moves onto it. GTK and fontconfig keep caches to the end of the
        # process, which LeakSanitizer would report as leaks; the core's
        # tests keep leak detection. Their cost makes ctest -j start them
        # first, so the other tests fill the other job slots around them
        # instead of following them one by one.
        if(KORVO_TEST_DISPLAYS GREATER 1)
            set(display RESOURCE_GROUPS displays:1)
        else()
            set(display RESOURCE_LOCK korvo_display)
        endif()
        gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES
            PROPERTIES LABELS gui ${display} COST 100
                       ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0:abort_on_error=0")
    else()
        # Labelled with the executable's name, so a build may run some
        # modules' tests only (ctest -L).
        gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES
            PROPERTIES LABELS ${name})
    endif()
endfunction()

# korvo_use_gtk(TARGET DEFINITION WARNING)
# On wxGTK, links TARGET to GTK 3 and defines DEFINITION for its sources,
# for the few things only GTK itself can do; without GTK's headers the build
# goes on and says what is lost (WARNING).
function(korvo_use_gtk target definition warning)
    if(NOT "${wxWidgets_DEFINITIONS};${wxWidgets_CXX_FLAGS}" MATCHES "__WXGTK__")
        return()
    endif()
    pkg_check_modules(GTK3 IMPORTED_TARGET gtk+-3.0)
    if(GTK3_FOUND)
        target_link_libraries(${target} PRIVATE PkgConfig::GTK3)
        target_compile_definitions(${target} PRIVATE ${definition})
    else()
        message(WARNING "No GTK 3 headers (libgtk-3-dev): ${warning}")
    endif()
endfunction()
