# The knot catalogue of the build tree's home: basic/ gets the standard
# catalogue in both namings and the numbered folders c3..c8 and d3..d8, made
# by the program itself from the planar-diagram data (tools/catalogue/).
# The entries are built in QV_CATALOGUE_CHUNKS shares that the build runs in
# parallel. The step reruns when the data or the generator scripts change,
# not when the program is rebuilt. QV_CATALOGUE_FROM names the basic/ of a
# build tree whose catalogue is copied instead of generating it (the
# sanitizer build of check.sh uses it).
set(QV_CATALOGUE_CHUNKS 8 CACHE STRING "Shares of the catalogue generation run in parallel")
set(QV_CATALOGUE_FROM "" CACHE PATH "basic/ of a build tree whose catalogue is copied")

set(catalogue_data ${CMAKE_SOURCE_DIR}/resources/resource/catalogue/catalogue_diagrams.txt)
set(catalogue_tools ${CMAKE_SOURCE_DIR}/tools/catalogue)
set(catalogue_work ${CMAKE_BINARY_DIR}/catalogue)
set(catalogue_out ${QV_BUILD_HOME}/basic)
set(catalogue_scripts ${catalogue_tools}/catalogue_common.cmake)

if(QV_CATALOGUE_FROM)
  add_custom_command(
    OUTPUT ${catalogue_work}/catalogue.stamp
    COMMAND ${CMAKE_COMMAND} -DQV_FROM=${QV_CATALOGUE_FROM} -DQV_OUT=${catalogue_out}
            -P ${catalogue_tools}/copy_catalogue.cmake
    COMMAND ${CMAKE_COMMAND} -E make_directory ${catalogue_work}
    COMMAND ${CMAKE_COMMAND} -E touch ${catalogue_work}/catalogue.stamp
    DEPENDS ${catalogue_data} ${catalogue_tools}/copy_catalogue.cmake ${QV_CATALOGUE_FROM}/3.1
    COMMENT "Copying the knot catalogue from ${QV_CATALOGUE_FROM}"
    VERBATIM)
else()
  set(stamps)
  math(EXPR last_chunk "${QV_CATALOGUE_CHUNKS} - 1")
  foreach(chunk RANGE 0 ${last_chunk})
    add_custom_command(
      OUTPUT ${catalogue_work}/chunk-${chunk}.writhe
      COMMAND ${CMAKE_COMMAND} -DQV_DATA=${catalogue_data} -DQV_PROGRAM=$<TARGET_FILE:Quorvane>
              -DQV_OUT=${catalogue_out} -DQV_WORK=${catalogue_work} -DQV_CHUNK=${chunk}
              -DQV_CHUNKS=${QV_CATALOGUE_CHUNKS} -P ${catalogue_tools}/build_entries.cmake
      DEPENDS ${catalogue_data} ${catalogue_tools}/build_entries.cmake ${catalogue_scripts}
      COMMENT "Building knot catalogue entries, share ${chunk}"
      VERBATIM)
    list(APPEND stamps ${catalogue_work}/chunk-${chunk}.writhe)
  endforeach()
  add_custom_command(
    OUTPUT ${catalogue_work}/catalogue.stamp
    COMMAND ${CMAKE_COMMAND} -DQV_PROGRAM=$<TARGET_FILE:Quorvane> -DQV_OUT=${catalogue_out}
            -DQV_WORK=${catalogue_work} -DQV_CHUNKS=${QV_CATALOGUE_CHUNKS}
            -P ${catalogue_tools}/build_derived.cmake
    COMMAND ${CMAKE_COMMAND} -E touch ${catalogue_work}/catalogue.stamp
    DEPENDS ${stamps} ${catalogue_tools}/build_derived.cmake ${catalogue_scripts}
    COMMENT "Building the mirrored naming and the numbered knot catalogues"
    VERBATIM)
endif()
add_custom_target(quorvane_catalogue ALL DEPENDS ${catalogue_work}/catalogue.stamp)
# The program must exist, but a rebuilt program does not make the files again.
add_dependencies(quorvane_catalogue Quorvane quorvane_home)
