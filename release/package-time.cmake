# Run by CPack before it packs: the zip's entries get the time of the commit
# being packed (SOURCE_DATE_EPOCH, which CPack's archive writer reads), so
# that two builds of the same commit give the same bytes. A time given from
# outside wins, as the variable's convention has it.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  execute_process(COMMAND git -C "${CPACK_CADCLEAN_SOURCE_DIR}" log -1 --format=%ct
    OUTPUT_VARIABLE commit_time ERROR_VARIABLE git_error RESULT_VARIABLE git_result
    OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_STRIP_TRAILING_WHITESPACE)
  if(NOT git_result EQUAL 0 OR NOT commit_time MATCHES "^[0-9]+$")
    message(FATAL_ERROR
      "cannot read the commit time of ${CPACK_CADCLEAN_SOURCE_DIR} (${git_result} ${git_error}); "
      "outside a git checkout set SOURCE_DATE_EPOCH to the sources' time in seconds since 1970")
  endif()
  set(ENV{SOURCE_DATE_EPOCH} "${commit_time}")
endif()
# A zip stores local time: the same for every builder only in one zone.
set(ENV{TZ} UTC0)
# The guide's name is Chinese: the archive writer reads the file names
# through the locale, and with none set (a bare CI shell) it cannot. CPack
# takes up the locale anew for every file it packs.
set(ENV{LC_ALL} C.UTF-8)
