# What the catalogue scripts share: reading the planar-diagram data, the
# circles of the unlinks, and running the program on a command script.

# The data lines of FILE (comment lines left out), in file order.
function(qv_read_diagrams file out)
  file(STRINGS "${file}" all)
  set(lines)
  foreach(line IN LISTS all)
    if(line MATCHES "^#" OR line STREQUAL "")
      continue()
    endif()
    list(APPEND lines "${line}")
  endforeach()
  set(${out} "${lines}" PARENT_SCOPE)
endfunction()

# A data line's catalogue name, crossing count and planar diagram code.
function(qv_diagram_fields line name_out crossings_out code_out)
  string(REPLACE "\t" ";" fields "${line}")
  list(GET fields 0 name)
  list(GET fields 3 code)
  string(REGEX MATCHALL "X" xs "${code}")
  list(LENGTH xs crossings)
  set(${name_out} "${name}" PARENT_SCOPE)
  set(${crossings_out} ${crossings} PARENT_SCOPE)
  set(${code_out} "${code}" PARENT_SCOPE)
endfunction()

# Point B of 32 on the unit circle, in millionths.
set(qv_circle_cos 1000000 980785 923880 831470 707107 555570 382683 195090 0 -195090 -382683
    -555570 -707107 -831470 -923880 -980785 -1000000 -980785 -923880 -831470 -707107 -555570
    -382683 -195090 0 195090 382683 555570 707107 831470 923880 980785)
function(qv_circle_point b x_out y_out)
  list(GET qv_circle_cos ${b} x)
  math(EXPR quarter "(${b} + 24) % 32")  # sin t = cos(t - pi/2)
  list(GET qv_circle_cos ${quarter} y)
  set(${x_out} ${x} PARENT_SCOPE)
  set(${y_out} ${y} PARENT_SCOPE)
endfunction()

# An integer count of millionths as a decimal number.
function(qv_millionths value out)
  set(sign "")
  if(value LESS 0)
    set(sign "-")
    math(EXPR value "-(${value})")
  endif()
  math(EXPR whole "${value} / 1000000")
  math(EXPR part "${value} % 1000000 + 1000000")
  string(SUBSTRING "${part}" 1 6 part)
  set(${out} "${sign}${whole}.${part}" PARENT_SCOPE)
endfunction()

# Runs `PROGRAM -nographics -stdin` on SCRIPT, its output into LOG; a
# failed run, or any error message in its output, stops the build.
function(qv_run_program program script log)
  execute_process(COMMAND "${program}" -nographics -stdin
                  INPUT_FILE "${script}" OUTPUT_FILE "${log}" ERROR_FILE "${log}.err"
                  RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${program} failed (${status}) on ${script}; see ${log}")
  endif()
  file(STRINGS "${log}" errors REGEX "[*][*][*]")
  if(errors)
    list(GET errors 0 first)
    message(FATAL_ERROR "${script}: ${first}; see ${log}")
  endif()
endfunction()
