# Runs CompilerProbe over one shipped case and checks its exit code and
# output against the case's expect.txt: the first line is the exit code,
# every further line a text the output must hold.
#   cmake -DPROBE=<CompilerProbe> -DTARGET=<word> -DCASE=<folder> -P RunCase.cmake
execute_process(
  COMMAND ${PROBE} ${TARGET} ${CASE}/case.txt
  RESULT_VARIABLE code
  OUTPUT_VARIABLE out
  ERROR_VARIABLE err
  # A case takes a few seconds under the sanitizers; a machine shared by
  # parallel builds can stretch that several times over.
  TIMEOUT 60)
message("${out}")
file(STRINGS ${CASE}/expect.txt lines ENCODING UTF-8)
list(POP_FRONT lines expectedCode)
set(failed "")
if(NOT "${code}" STREQUAL "${expectedCode}")
  string(APPEND failed "exit code ${code}, expected ${expectedCode}\n")
endif()
foreach(line IN LISTS lines)
  string(FIND "${out}" "${line}" at)
  if(at EQUAL -1)
    string(APPEND failed "missing: ${line}\n")
  endif()
endforeach()
if(failed)
  message(FATAL_ERROR "${failed}standard error:\n${err}")
endif()
