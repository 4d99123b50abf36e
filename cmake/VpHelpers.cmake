# Shared helpers of the build.

# vp_add_gtest(<target> SOURCES ... [LIBS ...] [GUI] [TIMEOUT seconds])
# One GoogleTest executable, registered with CTest.
# GUI tests get a QApplication on the offscreen platform from their main.
function(vp_add_gtest target)
  cmake_parse_arguments(A "GUI" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
  if(NOT VP_BUILD_TESTS)
    return()
  endif()
  add_executable(${target} ${A_SOURCES})
  if(A_GUI)
    target_link_libraries(${target} PRIVATE vp_test_main_gui)
  else()
    target_link_libraries(${target} PRIVATE vp_test_main)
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
  # Tests find their fixtures and the shared test data through these.
  target_compile_definitions(${target} PRIVATE
    VP_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    VP_TESTDATA_DIR="${CMAKE_SOURCE_DIR}/../shared/testdata"
    VP_BINARY_DIR="${CMAKE_BINARY_DIR}"
    VP_ARTIFACT_DIR="${CMAKE_BINARY_DIR}/artifacts"
    VP_TEST_SOURCE_DIR="${CMAKE_CURRENT_SOURCE_DIR}")
  # One CTest entry per executable: a test binary starts once and runs all
  # its cases, which keeps the sanitizer and Qt start-up cost per suite
  # rather than per case. GoogleTest prints every failing case.
  add_test(NAME ${target} COMMAND ${target} --gtest_color=no)
  set_tests_properties(${target} PROPERTIES TIMEOUT ${A_TIMEOUT})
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
