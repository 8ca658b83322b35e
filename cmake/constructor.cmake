# A constructor program of our own: its module (a library the tests, the
# benchmarks and the fuzzers link, needing nothing of the program's library
# but the vectors and the binary fields) and, outside a fuzzing build, its
# program, which joins the home folder.
function(qv_constructor module program)
  add_library(${module} STATIC ${ARGN})
  target_link_libraries(${module} PUBLIC qvvector)
  if(QV_FUZZ)
    target_compile_options(${module} PRIVATE -fsanitize=fuzzer-no-link,address,undefined)
    # Reads past a vector's end but inside its capacity fail too.
    target_compile_definitions(${module} PRIVATE _GLIBCXX_ASSERTIONS)
    return()
  endif()
  add_executable(${program} main.cpp)
  target_link_libraries(${program} PRIVATE ${module})
  qv_home_program(${program})
endfunction()
