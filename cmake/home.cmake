# The home folder of a build tree, build/quorvane-home, which the program
# finds beside itself: a copy of resources/ that every build refreshes, the
# built outside programs in resource/Linux/, and data other build steps
# generate into it. `cmake --install` installs the same layout under
# <prefix>/share/quorvane. Nothing here writes into the source tree.
#
# A built program joins the home through qv_home_program(target).

set(QV_BUILD_HOME ${CMAKE_BINARY_DIR}/quorvane-home)
set(QV_INSTALL_HOME share/quorvane)

# Always run: comparing resources/ with the copy is cheap, and it is how a
# removed or added resource file is noticed without configuring again.
set(programs $<TARGET_PROPERTY:quorvane_home,QV_HOME_PROGRAMS>)
add_custom_target(quorvane_home ALL
  COMMAND ${CMAKE_COMMAND}
          -DQV_RESOURCES=${CMAKE_SOURCE_DIR}/resources
          -DQV_HOME=${QV_BUILD_HOME}
          -DQV_HOME_LIST=${CMAKE_BINARY_DIR}/quorvane-home.list
          "-DQV_HOME_PROGRAMS=$<TARGET_GENEX_EVAL:quorvane_home,${programs}>"
          -P ${CMAKE_CURRENT_LIST_DIR}/refresh_home.cmake
  COMMENT "Refreshing ${QV_BUILD_HOME}"
  VERBATIM)
# The assembled folder itself is installed, so the two layouts cannot differ;
# `cmake --install build --component home` installs only it.
install(DIRECTORY ${QV_BUILD_HOME}/ DESTINATION ${QV_INSTALL_HOME} USE_SOURCE_PERMISSIONS
        COMPONENT home)

# The executable of `target` goes into the home's resource/Linux/, where the
# execute path finds it: every refresh waits for the target and copies it
# there, and so it is installed into share/quorvane/resource/Linux/.
function(qv_home_program target)
  set_property(TARGET quorvane_home APPEND PROPERTY QV_HOME_PROGRAMS $<TARGET_FILE:${target}>)
  add_dependencies(quorvane_home ${target})
endfunction()
