# Brings the home folder of a build tree up to date, run by `cmake -P` at
# every build:
#   -DQV_RESOURCES=DIR     the source tree's resources/
#   -DQV_HOME=DIR          the home folder, build/quorvane-home
#   -DQV_HOME_LIST=FILE    what the last refresh put there (kept outside the home)
#   -DQV_HOME_PROGRAMS=F;G built programs for resource/Linux/ (may be empty)
# A file new or changed in resources/ is copied; a file an earlier refresh put
# there that is gone from resources/ is removed. Whatever else is in the home
# (data other build steps generate) is left alone. Nothing is written outside
# QV_HOME and QV_HOME_LIST.
cmake_minimum_required(VERSION 3.20)
foreach(variable QV_RESOURCES QV_HOME QV_HOME_LIST)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "refresh_home.cmake needs -D${variable}=...")
  endif()
endforeach()

# Older build trees hold a link to the source tree's resources/ here; writing
# through it would change the source tree.
if(IS_SYMLINK "${QV_HOME}")
  file(REMOVE "${QV_HOME}")
endif()
file(MAKE_DIRECTORY "${QV_HOME}")

# What goes where: QV_HOME/<name> comes from <source>.
set(placed)
set(sources)
file(GLOB_RECURSE resource_files LIST_DIRECTORIES false RELATIVE "${QV_RESOURCES}"
     "${QV_RESOURCES}/*")
foreach(name IN LISTS resource_files)
  list(APPEND placed "${name}")
  list(APPEND sources "${QV_RESOURCES}/${name}")
endforeach()
foreach(program IN LISTS QV_HOME_PROGRAMS)
  get_filename_component(name "${program}" NAME)
  list(APPEND placed "resource/Linux/${name}")
  list(APPEND sources "${program}")
endforeach()

# What the last refresh placed and this one does not is removed first, with
# the folders it leaves empty, so that a file may become a folder and back.
if(EXISTS "${QV_HOME_LIST}")
  file(STRINGS "${QV_HOME_LIST}" previous)
  foreach(name IN LISTS previous)
    if(name IN_LIST placed OR name MATCHES "(^|/)\\.\\.(/|$)" OR IS_ABSOLUTE "${name}")
      continue()
    endif()
    file(REMOVE "${QV_HOME}/${name}")
    get_filename_component(folder "${name}" DIRECTORY)
    while(folder AND NOT IS_DIRECTORY "${QV_RESOURCES}/${folder}")
      file(GLOB left "${QV_HOME}/${folder}/*" "${QV_HOME}/${folder}/.*")
      if(left)
        break()
      endif()
      file(REMOVE_RECURSE "${QV_HOME}/${folder}")
      get_filename_component(folder "${folder}" DIRECTORY)
    endwhile()
  endforeach()
endif()

# Copied unless the same bytes are there already, so that an unchanged file
# keeps its time stamp.
foreach(name source IN ZIP_LISTS placed sources)
  get_filename_component(folder "${QV_HOME}/${name}" DIRECTORY)
  file(MAKE_DIRECTORY "${folder}")
  file(COPY_FILE "${source}" "${QV_HOME}/${name}" ONLY_IF_DIFFERENT)
endforeach()
list(JOIN placed "\n" listing)
file(WRITE "${QV_HOME_LIST}" "${listing}\n")
