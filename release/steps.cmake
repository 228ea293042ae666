# The steps every release takes, Windows' and Linux': the program stripped
# beside its SHA-256, then the archive packed with the same bytes for every
# builder and its own SHA-256 beside it.

find_program(CADCLEAN_PYTHON NAMES python3 REQUIRED)

# Strips TARGET's program of its symbols and debugging sections into
# NAME in this folder of the build, with NAME.sha256 beside it, on every
# build (target cadclean_release), with any further strip options that
# follow NAME. The unstripped program stays where it was linked, for crash
# analysis. Sets release_program to the stripped program.
function(cadclean_release_program target name)
  set(program ${CMAKE_CURRENT_BINARY_DIR}/${name})
  # strip stamps a PE header with the time it runs unless SOURCE_DATE_EPOCH
  # names one; 0 leaves the header as the linker wrote it, with no time.
  # An ELF program holds no such time.
  add_custom_command(OUTPUT ${program} ${program}.sha256
    COMMAND ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=0 ${CMAKE_STRIP} --strip-all ${ARGN} -o ${program} $<TARGET_FILE:${target}>
    COMMAND ${CMAKE_COMMAND} -D FILE=${program} -D OUTPUT=${program}.sha256
      -P ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/write-sha256.cmake
    DEPENDS ${target} ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/write-sha256.cmake
    COMMENT "Stripping the program for the release"
    VERBATIM)
  add_custom_target(cadclean_release ALL DEPENDS ${program} ${program}.sha256)
  set(release_program ${program} PARENT_SCOPE)
endfunction()

# The package target: packs ARCHIVE (a .zip or a .tar.gz) with release/pack.py
# from the files and options that follow (see pack.py), then writes
# ARCHIVE.sha256 beside it.
#
# The archive is packed by a script of our own, not CPack: CPack's archive
# writer (CMake before 4.3) records the packer's user and group numbers in
# every entry, so that another account's archive differs. pack.py records
# no owner and gives every entry the commit's time; it runs on every build
# of this target, so a new commit gets its own time although no file changed.
function(cadclean_release_package archive)
  get_filename_component(archive_name ${archive} NAME)
  add_custom_target(package
    COMMAND ${CADCLEAN_PYTHON} -X utf8 ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/pack.py
      --source ${PROJECT_SOURCE_DIR} --output ${archive} ${ARGN}
    COMMAND ${CMAKE_COMMAND} -D FILE=${archive} -D OUTPUT=${archive}.sha256
      -P ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/write-sha256.cmake
    COMMENT "Packing ${archive_name}"
    VERBATIM)
  # Only the release itself: no test program is built for the archive.
  add_dependencies(package cadclean_release)
endfunction()
