# Copies the generated catalogue of another build tree's basic/, run by
# `cmake -P`: -DQV_FROM=DIR -DQV_OUT=DIR. Only the generated files go (the
# table's entries and the folders c3..c8, d3..d8), so the resources the home
# already holds stay as this tree has them.
cmake_minimum_required(VERSION 3.20)
foreach(variable QV_FROM QV_OUT)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "copy_catalogue.cmake needs -D${variable}=...")
  endif()
endforeach()
file(GLOB entries RELATIVE "${QV_FROM}" "${QV_FROM}/[0-9]*")
# Entries are named by digits, dots and underscores only; scripts such as
# "4d-slice.qvs" share the folder.
list(FILTER entries EXCLUDE REGEX "[^0-9._]")
file(GLOB folders RELATIVE "${QV_FROM}" "${QV_FROM}/[cd][3-8]")
list(LENGTH entries count)
if(NOT count EQUAL 768)
  message(FATAL_ERROR "${QV_FROM} holds ${count} catalogue entries, not 768")
endif()
file(MAKE_DIRECTORY "${QV_OUT}")
foreach(name IN LISTS entries)
  file(COPY_FILE "${QV_FROM}/${name}" "${QV_OUT}/${name}" ONLY_IF_DIFFERENT)
endforeach()
foreach(folder IN LISTS folders)
  file(COPY "${QV_FROM}/${folder}" DESTINATION "${QV_OUT}")
endforeach()
