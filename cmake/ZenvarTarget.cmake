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
  # 80635); they would fail optimised builds at random.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(${target} PRIVATE -Wno-array-bounds -Wno-stringop-overflow -Wno-restrict
                                             -Wno-maybe-uninitialized)
  endif()
  if(ZENVARLAUNCHER_SANITIZERS)
    target_compile_options(${target} PRIVATE -fsanitize=address,undefined -fno-omit-frame-pointer
                                             -fno-sanitize-recover=all)
    target_link_options(${target} PRIVATE -fsanitize=address,undefined)
  endif()
  # The build's one precompiled header (see CMakeLists.txt), compiled with these same options:
  # -pthread (which the GLib-based libraries add) for every target, so that it fits them all. A
  # module is compiled position-independent, which the header was not: it parses its own headers.
  target_compile_options(${target} PRIVATE -pthread)
  get_target_property(type ${target} TYPE)
  if(NOT target STREQUAL "zenvar_precompiled_header" AND NOT type STREQUAL "MODULE_LIBRARY")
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
