# Checks that the lowest floors of src/ include nothing from above them: foundation includes only
# itself, and the platform layer only itself and foundation. The library targets alone would not
# notice, since every target sees the whole of src/ and a header-only use links nothing.
#
# Usage: cmake -DSOURCE_DIR=<src folder> -P check_layers.cmake

cmake_minimum_required(VERSION 3.25)

set(floors foundation platform)
set(allowed_foundation foundation)
set(allowed_platform foundation platform)

set(violations "")
foreach(floor IN LISTS floors)
  file(GLOB_RECURSE files "${SOURCE_DIR}/${floor}/*.h" "${SOURCE_DIR}/${floor}/*.cpp")
  foreach(file IN LISTS files)
    file(STRINGS "${file}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"/]+/")
    foreach(line IN LISTS includes)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"/]+)/.*$" "\\1" folder "${line}")
      if(NOT folder IN_LIST allowed_${floor})
        file(RELATIVE_PATH shown "${SOURCE_DIR}" "${file}")
        string(APPEND violations "  ${shown}: ${line}\n")
      endif()
    endforeach()
  endforeach()
endforeach()

if(violations)
  message(FATAL_ERROR "A lower floor of src/ includes a header from above it:\n${violations}")
endif()
