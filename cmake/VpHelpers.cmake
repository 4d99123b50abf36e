# Shared helpers of the build.

# vp_test_definitions(<target>)
# Tests (and the fuzz targets built on test fixtures) find their fixtures and
# the shared test data through these.
function(vp_test_definitions target)
  target_compile_definitions(${target} PRIVATE
    VP_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    VP_TESTDATA_DIR="${CMAKE_SOURCE_DIR}/../shared/testdata"
    VP_BINARY_DIR="${CMAKE_BINARY_DIR}"
    VP_ARTIFACT_DIR="${CMAKE_BINARY_DIR}/artifacts"
    VP_TEST_SOURCE_DIR="${CMAKE_CURRENT_SOURCE_DIR}")
endfunction()

# vp_add_gtest(<target> SOURCES ... [LIBS ...] [GUI] [NO_PCH] [PLAIN_PCH] [TIMEOUT seconds])
# One GoogleTest executable, registered with CTest.
# GUI tests get a QApplication on the offscreen platform from their main.
# NO_PCH: the sources include headers that must come before Qt's (a member
# named like one of Qt's keyword macros, `emit`), so Qt cannot be included
# first through the shared precompiled header.
# PLAIN_PCH: a GUI program whose sources include no Qt reuses the header of
# the other kind, GoogleTest alone, which loads in a fraction of the time.
function(vp_add_gtest target)
  cmake_parse_arguments(A "GUI;NO_PCH;PLAIN_PCH" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
  if(NOT VP_BUILD_TESTS)
    return()
  endif()
  add_executable(${target} ${A_SOURCES})
  if(A_GUI)
    target_link_libraries(${target} PRIVATE vp_test_main_gui)
  else()
    target_link_libraries(${target} PRIVATE vp_test_main)
  endif()
  # The precompiled header of its kind (tools/testmain): a GUI program has
  # every Qt define the header was made with; the other kind holds no Qt.
  # Qt's targets add -fPIC to programs, so every test source and both
  # carriers are compiled -fPIC: GCC takes a header only where they agree.
  target_compile_options(${target} PRIVATE -fPIC)
  if(NOT A_NO_PCH)
    if(A_GUI AND NOT A_PLAIN_PCH)
      target_precompile_headers(${target} REUSE_FROM vp_test_pch_gui)
    else()
      target_precompile_headers(${target} REUSE_FROM vp_test_pch)
    endif()
  endif()
  target_link_libraries(${target} PRIVATE ${A_LIBS})
  if(VP_SANITIZE)
    # Test bodies are macro-heavy and cheap to run: without optimisation they
    # compile several times faster, which matters for a cold CI build. The
    # code under test keeps the build's own level.
    target_compile_options(${target} PRIVATE -O0)
  endif()
  if(NOT A_TIMEOUT)
    set(A_TIMEOUT 300)
  endif()
  vp_test_definitions(${target})
  # One CTest entry per executable: a test binary starts once and runs all
  # its cases, which keeps the sanitizer and Qt start-up cost per suite
  # rather than per case. GoogleTest prints every failing case.
  add_test(NAME ${target} COMMAND ${target} --gtest_color=no)
  set_tests_properties(${target} PROPERTIES TIMEOUT ${A_TIMEOUT})
endfunction()

# vp_add_test_library(<target> SOURCES ... [LIBS ...] [AUTOMOC])
# Support code that several test programs, benchmarks or fuzz targets share
# (builders, fixtures, runners): a static library compiled once, rather
# than once in every program that lists the source. Built with the tests
# only. Its users get the calling folder as an include directory and LIBS.
# Compiled as test sources are (-fPIC, -O0 under the sanitizers), without
# the precompiled header, which is made for programs. The linker takes from
# it only the objects a program names a symbol of, so it holds no TEST and
# no static registrar: those stay in the programs' own sources.
function(vp_add_test_library target)
  cmake_parse_arguments(A "AUTOMOC" "" "SOURCES;LIBS" ${ARGN})
  if(NOT VP_BUILD_TESTS)
    return()
  endif()
  add_library(${target} STATIC ${A_SOURCES})
  target_include_directories(${target} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${target} PUBLIC ${A_LIBS})
  target_compile_options(${target} PRIVATE -fPIC)
  if(VP_SANITIZE)
    target_compile_options(${target} PRIVATE -O0)
  endif()
  if(A_AUTOMOC)
    set_target_properties(${target} PROPERTIES AUTOMOC ON)
  endif()
  vp_test_definitions(${target})
endfunction()

# vp_add_fuzz_target(<name> ENTRY <function> LIBS ... [MUTATIONS n] [SEED s]
#                    [TIMEOUT s])
# One fuzz target: `int <function>(const uint8_t* data, size_t size)` of the
# libraries in LIBS, answering 0 for every input; its corpus (seeds and what
# the fuzzer found) in corpus/<name> beside the calling CMakeLists.txt.
# - fuzz_replay_<name>, with the tests: one CTest entry that runs the corpus,
#   n deterministic mutations of it (default 2000) and an empty input through
#   the function, under the GUI test main.
# - fuzz_<name>, with VP_FUZZ (clang): the libFuzzer program.
function(vp_add_fuzz_target name)
  cmake_parse_arguments(A "" "ENTRY;MUTATIONS;SEED;TIMEOUT" "LIBS" ${ARGN})
  if(NOT A_MUTATIONS)
    set(A_MUTATIONS 2000)
  endif()
  if(NOT A_SEED)
    set(A_SEED 0x5EED)
  endif()
  if(NOT A_TIMEOUT)
    set(A_TIMEOUT 600)
  endif()
  set(defs VP_FUZZ_ENTRY=${A_ENTRY} VP_FUZZ_NAME=${name}
      VP_FUZZ_CORPUS="${CMAKE_CURRENT_SOURCE_DIR}/corpus/${name}"
      VP_FUZZ_MUTATIONS=${A_MUTATIONS} VP_FUZZ_SEED=${A_SEED})
  if(VP_BUILD_TESTS)
    # A few lines on top of vp_fuzz_replay, compiled once per fuzz target:
    # loading the precompiled Qt header would be most of their cost.
    vp_add_gtest(fuzz_replay_${name} GUI PLAIN_PCH
      SOURCES ${CMAKE_SOURCE_DIR}/tools/fuzzsupport/ReplayTest.cpp
      LIBS ${A_LIBS} vp_fuzz_replay
      TIMEOUT ${A_TIMEOUT})
    target_compile_definitions(fuzz_replay_${name} PRIVATE ${defs})
  endif()
  if(VP_FUZZ)
    add_executable(fuzz_${name} ${CMAKE_SOURCE_DIR}/tools/fuzzsupport/LibFuzzerMain.cpp)
    target_compile_definitions(fuzz_${name} PRIVATE ${defs})
    target_link_libraries(fuzz_${name} PRIVATE ${A_LIBS})
    target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
  endif()
endfunction()

# vp_registrar_library(<library>)
# A shared library that does part of its work when it loads, through static
# registrars (an editor library registering its POU class by language). A
# program or library that links it may name none of its symbols; the
# linker's --as-needed (gcc's default on Debian unless a sanitizer is on,
# so in Release but not in the ASan tree) would then drop it, and the class
# would never register. Every target that links it keeps what it links.
function(vp_registrar_library library)
  target_link_options(${library} INTERFACE "LINKER:--no-as-needed")
endfunction()

# vp_add_road(<road> LIBRARY <road library> [SAMPLE] [DRAWS] [DISABLED] [TIMEOUT s])
# One user road as CTest entries: the runner (tools/roads) starts
# bin/VireoplanV4 from a copy of this tree's installation with the road
# library preloaded, which plays the road <road> (VP_ROAD(<road>)). SAMPLE
# opens the sample project as the run command does. A road that DRAWS runs at
# printer resolutions 96 and 1200 dpi on screens of scale 1 and 2, and with
# the printer the program finds; any other at scale 1 with that printer.
function(vp_add_road road)
  cmake_parse_arguments(A "SAMPLE;DRAWS;DISABLED" "LIBRARY;TIMEOUT" "" ${ARGN})
  if(NOT VP_BUILD_TESTS)
    return()
  endif()
  if(NOT A_TIMEOUT)
    set(A_TIMEOUT 600)
  endif()
  set(project)
  if(A_SAMPLE)
    set(project sample)
  endif()
  set(configs "default:1")
  if(A_DRAWS)
    list(APPEND configs "96:1" "1200:1" "96:2" "1200:2")
  endif()
  foreach(config IN LISTS configs)
    string(REPLACE ":" ";" parts "${config}")
    list(GET parts 0 printer)
    list(GET parts 1 scale)
    set(name road_${road}_p${printer}_s${scale})
    add_test(NAME ${name}
      COMMAND $<TARGET_FILE:vp_road> ${CMAKE_BINARY_DIR} $<TARGET_FILE:${A_LIBRARY}> ${road} ${printer} ${scale} ${project})
    set_tests_properties(${name} PROPERTIES TIMEOUT ${A_TIMEOUT} PROCESSORS 2 LABELS road)
    if(A_DISABLED)
      set_tests_properties(${name} PROPERTIES DISABLED TRUE)
    endif()
  endforeach()
endfunction()
