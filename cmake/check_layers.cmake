# Fails when a file includes a header of a layer above its own. Run by CTest:
#   cmake -DROOT=<source dir> -P cmake/check_layers.cmake
# The layers from the bottom up; a file in src/<layer>/ or tests/<layer>/ may include
# headers of its own layer and of those below it. tests/support serves the tests of
# every layer but the program's own.
set(layers platform state config charges report screen correct present app)

if(NOT ROOT)
  message(FATAL_ERROR "give -DROOT=<source dir>")
endif()

set(violations "")
foreach(tree src tests)
  foreach(layer ${layers} support)
    if(layer STREQUAL "support")
      list(FIND layers present rank)
    else()
      list(FIND layers ${layer} rank)
    endif()
    file(GLOB_RECURSE files ${ROOT}/${tree}/${layer}/*.h ${ROOT}/${tree}/${layer}/*.cpp)
    foreach(file ${files})
      file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
      foreach(line ${lines})
        string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*" "\\1" header "${line}")
        string(REGEX MATCH "^[^/]+/" prefix "${header}")
        string(REGEX REPLACE "/$" "" prefix "${prefix}")
        if(prefix STREQUAL "")
          continue()
        endif()
        list(FIND layers "${prefix}" included)
        if(included GREATER rank)
          file(RELATIVE_PATH shown ${ROOT} ${file})
          string(APPEND violations "  ${shown} includes ${header}: ${prefix} lies above ${layer}\n")
        endif()
      endforeach()
    endforeach()
  endforeach()
endforeach()

if(violations)
  message(FATAL_ERROR "includes that run upward (order: ${layers}):\n${violations}")
endif()
message(STATUS "every include runs downward (order: ${layers})")
