# Builds one share of the standard catalogue's "." files, run by `cmake -P`:
#   -DQV_DATA=FILE      catalogue_diagrams.txt
#   -DQV_PROGRAM=FILE   the Quorvane executable
#   -DQV_OUT=DIR        the home's basic/
#   -DQV_WORK=DIR       where the command script, the log and the writhes go
#   -DQV_CHUNK=K -DQV_CHUNKS=N   this run builds the data lines K, K+N, K+2N...
# Each entry is built from its planar diagram by the diagram constructor
# (refinement 1: 6 beads an arc, 12 a crossing), relaxed with the clearance
# test on from a seed of its own (so the share an entry falls in cannot
# change it), centred, fitted to size 9, named and saved. The writhe of
# each diagram goes to chunk-K.writhe ("NAME WRITHE" lines) for the
# mirrored naming.
cmake_minimum_required(VERSION 3.20)
foreach(variable QV_DATA QV_PROGRAM QV_OUT QV_WORK QV_CHUNK QV_CHUNKS)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "build_entries.cmake needs -D${variable}=...")
  endif()
endforeach()
include(${CMAKE_CURRENT_LIST_DIR}/catalogue_common.cmake)

file(MAKE_DIRECTORY "${QV_OUT}" "${QV_WORK}")
set(script "${QV_WORK}/chunk-${QV_CHUNK}.qvs")
set(log "${QV_WORK}/chunk-${QV_CHUNK}.log")
set(text "verbose = 0\ncollision fast\n")
set(names)

# The unknot and the unlinks are round circles side by side, in share 0.
if(QV_CHUNK EQUAL 0)
  foreach(components RANGE 1 5)
    if(components EQUAL 1)
      set(name 0.1)
    else()
      set(name 0.${components}.1)
    endif()
    set(points "")
    math(EXPR last "${components} - 1")
    foreach(c RANGE 0 ${last})
      string(APPEND points "% closed\n")
      foreach(b RANGE 0 31)
        # cos and sin of 2 pi b / 32 in millionths, from a small table.
        qv_circle_point(${b} x y)
        math(EXPR px "${x} + ${c} * 2500000")
        qv_millionths(${px} sx)
        qv_millionths(${y} sy)
        string(APPEND points "${sx} ${sy} 0\n")
      endforeach()
    endforeach()
    file(WRITE "${QV_WORK}/${name}.txt" "${points}")
    string(APPEND text "load ${QV_WORK}/${name}.txt\ncentre\nfitto 9\nname ${name}\n"
                       "save ${QV_OUT}/${name}\necho @writhe ${name} 0\n")
    list(APPEND names ${name})
  endforeach()
endif()

qv_read_diagrams("${QV_DATA}" lines)
set(index 0)
foreach(line IN LISTS lines)
  math(EXPR share "${index} % ${QV_CHUNKS}")
  math(EXPR index "${index} + 1")
  if(NOT share EQUAL QV_CHUNK)
    continue()
  endif()
  qv_diagram_fields("${line}" name crossings code)
  math(EXPR seed "1000 + ${index}")
  string(APPEND text
    "cons diagram 51966 6 1 pd ${code}\n"
    "echo @writhe ${name}\nwrithe\n"
    "seed ${seed}\ngo 2000\n"
    "centre\nfitto 9\nname ${name}\nsave ${QV_OUT}/${name}\n")
  list(APPEND names ${name})
endforeach()
string(APPEND text "quit\n")
file(WRITE "${script}" "${text}")

qv_run_program("${QV_PROGRAM}" "${script}" "${log}")

# "@writhe NAME" then "writhe is W" (or the writhe on the same line).
file(READ "${log}" output)
string(REGEX REPLACE "[^\n]*> " "" output "${output}")
set(writhes "")
foreach(name IN LISTS names)
  if(NOT EXISTS "${QV_OUT}/${name}")
    message(FATAL_ERROR "catalogue entry ${name} was not built; see ${log}")
  endif()
  string(REPLACE "." "\\." pattern "${name}")
  if(NOT output MATCHES "@writhe ${pattern}( 0|\nwrithe is (-?[0-9]+))")
    message(FATAL_ERROR "no writhe for catalogue entry ${name}; see ${log}")
  endif()
  if(CMAKE_MATCH_2)
    string(APPEND writhes "${name} ${CMAKE_MATCH_2}\n")
  else()
    string(APPEND writhes "${name} 0\n")
  endif()
endforeach()
file(WRITE "${QV_WORK}/chunk-${QV_CHUNK}.writhe" "${writhes}")
