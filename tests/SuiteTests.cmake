# Run by ctest when it starts (a test include file): lists the suites of one test binary and adds
# one ctest entry per suite, "<prefix><Suite>", which runs the binary on that suite alone through
# the emulator (retry_tracer_crash.sh). The list is kept beside the binary and made again only
# when the binary is newer.
#   SUITES_EXECUTABLE  the test binary
#   SUITES_EMULATOR    the command that runs it
#   SUITES_PREFIX      the entries' prefix ("render.")
#   SUITES_LABEL       the entries' label
#   SUITES_ENVIRONMENT the entries' environment
#   SUITES_FILE        the generated list of entries
#   SUITES_LONG        suites that run far longer than the rest ("AutoplayRun")
if(NOT EXISTS "${SUITES_EXECUTABLE}")
  add_test("${SUITES_PREFIX}NOT_BUILT" "${SUITES_PREFIX}NOT_BUILT")
  return()
endif()

if(NOT EXISTS "${SUITES_FILE}" OR NOT "${SUITES_FILE}" IS_NEWER_THAN "${SUITES_EXECUTABLE}"
   OR NOT "${SUITES_FILE}" IS_NEWER_THAN "${CMAKE_CURRENT_LIST_FILE}"
   OR NOT "${SUITES_FILE}" IS_NEWER_THAN "${CMAKE_PARENT_LIST_FILE}")
  execute_process(COMMAND "${SUITES_EXECUTABLE}" --gtest_list_tests
                  TIMEOUT 60
                  OUTPUT_VARIABLE listing
                  ERROR_VARIABLE listing_errors
                  RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "Listing the tests of ${SUITES_EXECUTABLE} failed (${result}):\n${listing}${listing_errors}")
  endif()
  set(content "")
  string(REPLACE "\n" ";" lines "${listing}")
  foreach(line IN LISTS lines)
    # A suite's line starts in the first column and ends its name with a full stop; its cases
    # follow indented. A parameterised suite's line may carry a comment.
    if(line MATCHES "^([^ #]+)\\.( .*)?$")
      set(suite "${CMAKE_MATCH_1}")
      # A parallel ctest starts the costliest entries first. Until a run in this build folder has
      # timed them, each costs the same, and a long suite listed late would run on alone at the end.
      set(cost 1)
      list(FIND SUITES_LONG "${suite}" long)
      if(long GREATER -1)
        set(cost 100)
      endif()
      string(APPEND content
             "add_test([==[${SUITES_PREFIX}${suite}]==] [==[${SUITES_EMULATOR}]==] [==[${SUITES_EXECUTABLE}]==]"
             " [==[--gtest_filter=${suite}.*]==])\n"
             "set_tests_properties([==[${SUITES_PREFIX}${suite}]==] PROPERTIES LABELS [==[${SUITES_LABEL}]==]"
             " ENVIRONMENT [==[${SUITES_ENVIRONMENT}]==] COST ${cost})\n")
    endif()
  endforeach()
  file(WRITE "${SUITES_FILE}" "${content}")
endif()
include("${SUITES_FILE}")
