# Writes the manual page OUTPUT from its source INPUT, with the version and
# the names the program PROGRAM deletes as it gives them itself: the
# paragraph of its --help after "whatever its content:", up to the blank
# line. The page then never lists other names than the program's.
#
#   cmake -D PROGRAM=path -D INPUT=path -D OUTPUT=path -D VERSION=x.y -P manual-page.cmake
execute_process(COMMAND "${PROGRAM}" --help
  OUTPUT_VARIABLE help RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "manual page: ${PROGRAM} --help failed (${result})")
endif()
string(REGEX MATCH "whatever its content:\n([^\n]+(\n[^\n]+)*)\n\n" paragraph "${help}")
if(NOT paragraph)
  message(FATAL_ERROR "manual page: ${PROGRAM} --help has no paragraph of names after "
    "\"whatever its content:\"; release/linux/manual-page.cmake reads them from there")
endif()
string(REGEX REPLACE "[ \n]+" ";" names "${CMAKE_MATCH_1}")

# One name to a line, bold, in roff: a backslash or a minus sign escaped, and
# a leading dot or quote kept from reading as a request.
set(CADCLEAN_NAMES "")
list(LENGTH names CADCLEAN_NAME_COUNT)
math(EXPR last_but_one "${CADCLEAN_NAME_COUNT} - 1")
set(position 0)
foreach(name IN LISTS names)
  math(EXPR position "${position} + 1")
  string(REPLACE "\\" "\\e" name "${name}")
  string(REPLACE "-" "\\-" name "${name}")
  if(position EQUAL CADCLEAN_NAME_COUNT)
    set(separator ".")
  elseif(position EQUAL last_but_one)
    set(separator " and")
  else()
    set(separator ",")
  endif()
  string(APPEND CADCLEAN_NAMES "\\&\\fB${name}\\fR${separator}\n")
endforeach()
string(STRIP "${CADCLEAN_NAMES}" CADCLEAN_NAMES)

set(CADCLEAN_VERSION "${VERSION}")
configure_file("${INPUT}" "${OUTPUT}" @ONLY)
