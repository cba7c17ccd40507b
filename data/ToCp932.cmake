# Turns the UTF-8, LF-ended source of a data file into the form the program reads: code page 932
# with CR LF line ends. Run with -DICONV=<iconv> -DSOURCE_FILE=<source> -DOUTPUT_FILE=<installed file>.
# A character that code page 932 cannot hold stops the build instead of turning into "?".
foreach(var ICONV SOURCE_FILE OUTPUT_FILE)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "ToCp932.cmake needs -D${var}=...")
  endif()
endforeach()

file(READ "${SOURCE_FILE}" text)
string(REPLACE "\r" "" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")
# CR and LF never occur inside a two-byte character of code page 932, so adding them before the
# conversion gives the same bytes as adding them after it.
set(crlf "${OUTPUT_FILE}.crlf.tmp")
file(WRITE "${crlf}" "${text}")
execute_process(
  COMMAND "${ICONV}" -f UTF-8 -t CP932 "${crlf}"
  OUTPUT_FILE "${OUTPUT_FILE}.tmp"
  ERROR_VARIABLE err
  RESULT_VARIABLE rc)
file(REMOVE "${crlf}")
if(NOT rc EQUAL 0)
  file(REMOVE "${OUTPUT_FILE}.tmp")
  message(FATAL_ERROR "${SOURCE_FILE}: not convertible to code page 932: ${err}")
endif()
file(RENAME "${OUTPUT_FILE}.tmp" "${OUTPUT_FILE}")
