# Script mode: fails when a test program lists a parameter as raw bytes ("24-byte object <..>"),
# which is what GoogleTest prints for a case type with neither PrintTo nor operator<<.
# PROGRAMS: the test programs, each after a "|".
string(REPLACE "|" ";" programs "${PROGRAMS}")
set(raw "")
foreach(program IN LISTS programs)
  if(program STREQUAL "")
    continue()
  endif()
  execute_process(COMMAND ${program} --gtest_list_tests OUTPUT_VARIABLE listing
                  RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${program} --gtest_list_tests failed (${status})")
  endif()
  string(REGEX MATCHALL "[^\n]*-byte object <[^\n]*" lines "${listing}")
  foreach(line IN LISTS lines)
    get_filename_component(name ${program} NAME)
    string(APPEND raw "${name}: ${line}\n")
  endforeach()
endforeach()
if(NOT raw STREQUAL "")
  message(FATAL_ERROR "parameters listed as raw bytes; give their case type a PrintTo:\n${raw}")
endif()
