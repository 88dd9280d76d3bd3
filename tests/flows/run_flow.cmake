# Plays one flow: cmake -DSIM=... -DSCRIPT=... -DDATA=... -DREPORT=... "-DARGS=a|b|c" -P run_flow.cmake
# A flow that fails (exit code 1) is played once more with --report, so the page of the failed run
# (time line, frames, trace, the failed line) lies next to the flow's output; the same input gives
# the same run, so the second play fails the same way.
string(REPLACE "|" ";" ARGS "${ARGS}")
execute_process(COMMAND ${SIM} run ${SCRIPT} --fresh --quiet --data ${DATA} ${ARGS} RESULT_VARIABLE result)
if(result EQUAL 1)
  file(REMOVE_RECURSE ${REPORT})
  execute_process(COMMAND ${SIM} run ${SCRIPT} --fresh --quiet --data ${DATA} ${ARGS} --report ${REPORT}
                  OUTPUT_QUIET ERROR_QUIET)
  message(FATAL_ERROR "the flow failed; its report: ${REPORT}/index.html")
elseif(NOT result EQUAL 0)
  message(FATAL_ERROR "the flow could not be played (exit code ${result})")
endif()
