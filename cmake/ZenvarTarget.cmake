# Shared settings for every target of our own: strict warnings, and the sanitizers when asked for.
function(zenvar_target_defaults target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wno-missing-field-initializers)
  # Warnings stop the build of the compiler the project is built with; the fuzz build's clang
  # only reports them.
  if(NOT ZENVARLAUNCHER_FUZZ)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  # g++ 12 reports out-of-bounds, overlap and uninitialised-use warnings inside optimised
  # std::string and std::optional code that does nothing of the kind (GCC bugs 105329, 105651,
  # 80635); they would fail optimised builds at random. Which code they hit follows the inlining,
  # which differs between a batch and a file compiled alone: `std::string(a) + "://"` reads
  # "beyond" a short string's inline buffer only in the latter.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(${target} PRIVATE -Wno-array-bounds -Wno-stringop-overflow -Wno-stringop-overread
                                             -Wno-restrict -Wno-maybe-uninitialized)
  endif()
  # Test code: the tests, their support and the fakes of the outside services.
  get_target_property(source_dir ${target} SOURCE_DIR)
  string(FIND "${source_dir}/" "${PROJECT_SOURCE_DIR}/tests/" in_tests)
  string(FIND "${source_dir}/" "${PROJECT_SOURCE_DIR}/tools/fake_services/" in_fakes)
  if(in_tests EQUAL 0 OR in_fakes EQUAL 0)
    set(test_code ON)
  else()
    set(test_code OFF)
  endif()
  # The sanitizers check the launcher's code, which the tests exercise. Test code is compiled
  # without optimisation (optimising the tests' large functions under the sanitizers took most of
  # the build's compile time) and with AddressSanitizer only: a test that reads memory the launcher
  # freed or handed out too short still fails, while the undefined-behaviour checks, unoptimised,
  # made a third of its compile time. Everything links both runtimes, which the launcher's code needs.
  if(ZENVARLAUNCHER_SANITIZERS)
    if(test_code)
      target_compile_options(${target} PRIVATE -fsanitize=address -O0)
    else()
      target_compile_options(${target} PRIVATE -fsanitize=address,undefined)
    endif()
    target_compile_options(${target} PRIVATE -fno-omit-frame-pointer -fno-sanitize-recover=all)
    target_link_options(${target} PRIVATE -fsanitize=address,undefined)
  endif()
  if(test_code)
    # GoogleTest's own options (its definitions) for all test code, those that do not link it
    # included, so that the test code's precompiled header fits them all.
    target_compile_options(${target} PRIVATE $<TARGET_PROPERTY:GTest::gtest,INTERFACE_COMPILE_OPTIONS>)
  endif()
  # Two precompiled headers for the whole build, each compiled once with these same options and
  # reused by every target of its kind: the launcher's (CMakeLists.txt) and the test code's
  # (tests/CMakeLists.txt). -pthread, which the GLib-based libraries add, is given to every target
  # so that one header fits them all. A module is compiled position-independent, which the headers
  # were not: it parses its own headers.
  target_compile_options(${target} PRIVATE -pthread)
  get_target_property(type ${target} TYPE)
  if(target MATCHES "^zenvar_(test_)?precompiled_header$" OR type STREQUAL "MODULE_LIBRARY")
  elseif(test_code)
    target_precompile_headers(${target} REUSE_FROM zenvar_test_precompiled_header)
  else()
    target_precompile_headers(${target} REUSE_FROM zenvar_precompiled_header)
  endif()
endfunction()

# One library per subsystem folder: zenvar_library(<name> SOURCES ... DEPENDS ...)
function(zenvar_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_DEPENDS})
  zenvar_target_defaults(${name})
endfunction()

# Test hooks are chosen when an executable is linked, never compiled into a shared library: a
# module with a hook declares one seam and two libraries that define it, the plain one and the
# one with the hook, and zenvar_link_test_hooks(<library> <plain> <with hooks>) makes every
# executable marked with zenvar_use_test_hooks() (the tests, the fakes, zenvarlauncher-test-hooks)
# link the second and every other one, zenvarlauncher above all, the first.
function(zenvar_use_test_hooks target)
  set_target_properties(${target} PROPERTIES ZENVAR_TEST_HOOKS ON)
endfunction()

function(zenvar_link_test_hooks target plain with_hooks)
  target_link_libraries(${target} PUBLIC "$<IF:$<BOOL:$<TARGET_PROPERTY:ZENVAR_TEST_HOOKS>>,${with_hooks},${plain}>")
endfunction()
