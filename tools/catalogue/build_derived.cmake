# Builds the files derived from the standard catalogue's "." files, run by
# `cmake -P` once every share of build_entries.cmake is done:
#   -DQV_PROGRAM=FILE  -DQV_OUT=DIR  -DQV_WORK=DIR  -DQV_CHUNKS=N   as there
# - The "_" naming: the mirror image of the "." file where the diagram's
#   writhe is negative, else the same embedding.
# - The numbered folders cC/ and dC/ (C = 3..8): file i of C is the
#   ((i mod K) + 1)-th knot of C crossings (K of them), turned by a random
#   rotation (two reflections in random planes) from the program's generator
#   seeded with the family, C and i; a d file is the mirror image.
cmake_minimum_required(VERSION 3.20)
foreach(variable QV_PROGRAM QV_OUT QV_WORK QV_CHUNKS)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "build_derived.cmake needs -D${variable}=...")
  endif()
endforeach()
include(${CMAKE_CURRENT_LIST_DIR}/catalogue_common.cmake)

set(text "verbose = 0\n")
set(expected)
math(EXPR last_chunk "${QV_CHUNKS} - 1")
foreach(chunk RANGE 0 ${last_chunk})
  file(STRINGS "${QV_WORK}/chunk-${chunk}.writhe" entries)
  foreach(entry IN LISTS entries)
    string(REPLACE " " ";" entry "${entry}")
    list(GET entry 0 name)
    list(GET entry 1 writhe)
    string(REPLACE "." "_" mirrored "${name}")
    set(source "${QV_OUT}/${name}")
    if(writhe LESS 0)
      string(APPEND source "*")
    endif()
    string(APPEND text "load ${source}\nname ${mirrored}\nsave ${QV_OUT}/${mirrored}\n")
    list(APPEND expected ${mirrored})
  endforeach()
endforeach()

# Knots per crossing number 3..8 and files per folder, as the knot command
# has them.
set(knots 1 1 2 3 7 21)
set(c_counts 160 162 160 134 160 63)
set(d_counts 160 160 160 160 160 64)
foreach(family c d)
  if(family STREQUAL "c")
    set(family_number 1)
    set(mirror "")
  else()
    set(family_number 2)
    set(mirror "z")
  endif()
  foreach(crossings RANGE 3 8)
    math(EXPR column "${crossings} - 3")
    list(GET knots ${column} k)
    list(GET ${family}_counts ${column} count)
    file(MAKE_DIRECTORY "${QV_OUT}/${family}${crossings}")
    math(EXPR last "${count} - 1")
    foreach(i RANGE 0 ${last})
      math(EXPR entry "${i} % ${k} + 1")
      math(EXPR seed "${family_number} * 100000 + ${crossings} * 1000 + ${i}")
      set(file "${family}${crossings}/${i}.k")
      string(APPEND text "load ${QV_OUT}/${crossings}.${entry}\nseed ${seed}\n"
                         "reflect rr${mirror}\ncentre\nname ${crossings}.${entry}\n"
                         "save ${QV_OUT}/${file}\n")
      list(APPEND expected ${file})
    endforeach()
  endforeach()
endforeach()
string(APPEND text "quit\n")
set(script "${QV_WORK}/derived.qvs")
file(WRITE "${script}" "${text}")
qv_run_program("${QV_PROGRAM}" "${script}" "${QV_WORK}/derived.log")
foreach(file IN LISTS expected)
  if(NOT EXISTS "${QV_OUT}/${file}")
    message(FATAL_ERROR "catalogue file ${file} was not built; see ${QV_WORK}/derived.log")
  endif()
endforeach()
