# scripts/posix-symbols on a library that calls pipe2, ppoll and accept4 beside POSIX calls
# under glibc's names: it must fail, naming those three and nothing else.
execute_process(COMMAND sh ${SCRIPT} ${FIXTURE_BUILD} RESULT_VARIABLE status OUTPUT_VARIABLE out
                ERROR_VARIABLE err)
if(NOT status EQUAL 1)
  message(FATAL_ERROR "exit status ${status}, not 1:\n${out}${err}")
endif()
string(REGEX MATCHALL "calls [^,]+," named "${out}")
list(SORT named)
if(NOT named STREQUAL "calls accept4,;calls pipe2,;calls ppoll,")
  message(FATAL_ERROR "named ${named}, not accept4, pipe2 and ppoll alone:\n${out}${err}")
endif()
