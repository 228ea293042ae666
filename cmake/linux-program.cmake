# The native Linux clean: the engine's sources built afresh with UTF-8
# texts, the Linux platform operations, and the terminal front end.

# What every Debian package gets, and more: root runs this program on disks
# that strangers filled with names. Position-independent code (for a
# static-pie program, which the kernel loads at a random address), canaries
# on every frame with an array or an address taken, glibc's checked string
# and memory functions with sizes known at run time (level 3), and probes that
# keep a large frame from jumping over the stack's guard page.
# -fcf-protection (Intel CET) is left out: Debian 12's static glibc
# (libc.a, rcrt1.o) is built without CET marks, so the linker would drop
# the program's mark and the kernel never turn the protection on; the
# instructions would be there for nothing. _FORTIFY_SOURCE needs the
# optimiser: an unoptimised build (Debug) goes without it rather than fail
# on glibc's warning under -Werror.
function(cadclean_linux_hardening target)
  target_compile_options(${target} PRIVATE -fPIE -fstack-protector-strong
    -fstack-clash-protection)
  target_compile_options(${target} PRIVATE
    "$<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=3>")
endfunction()

add_library(cadclean_linux_engine STATIC ${cadclean_engine_sources}
  platform/linux/beneath_open.cpp
  platform/linux/code_page.cpp
  platform/linux/directory_search.cpp
  platform/linux/display_text.cpp
  platform/linux/drive_path.cpp
  platform/linux/folder_listing.cpp
  platform/linux/folder_read_ahead.cpp
  platform/linux/mount_open.cpp
  platform/linux/mount_table.cpp
  platform/linux/partition_table.cpp
  platform/linux/mount_checks.cpp
  platform/linux/kernel_wait.cpp
  platform/linux/process_ops.cpp
  platform/linux/refusal_facts.cpp
  platform/linux/stop_signals.cpp
  platform/linux/system_clock.cpp
  platform/linux/walk_folders.cpp
  platform/linux/window_ops.cpp
  platform/linux/windows_disks.cpp
  ui/terminal/clean_folder_options.cpp
  ui/terminal/clean_tally.cpp
  ui/terminal/folder_overlap.cpp
  ui/terminal/infection_names.cpp
  ui/terminal/json_line.cpp
  ui/terminal/leftover_reasons.cpp
  ui/terminal/log_file.cpp
  ui/terminal/shell_word.cpp
  ui/terminal/top_folder.cpp
  ui/terminal/windows_disk_choice.cpp
  ui/terminal/windows_disk_folders.cpp)
cadclean_linux_options(cadclean_linux_engine)
cadclean_linux_hardening(cadclean_linux_engine)

add_executable(cadclean_linux ui/terminal/main.cpp)
cadclean_linux_options(cadclean_linux)
cadclean_linux_hardening(cadclean_linux)
target_compile_definitions(cadclean_linux PRIVATE CADCLEAN_VERSION="${PROJECT_VERSION}")
target_link_libraries(cadclean_linux PRIVATE cadclean_linux_engine)
# One file that runs on any x86_64 Linux: no library of the machine's is
# needed at run time. Static-pie (glibc 2.27 and later) relocates itself at
# start-up, so the kernel's address randomisation covers the program's own
# code too, not only its stack and heap. Its relocations are all applied
# before main runs; relro with now then makes them read-only (the GOT and
# the constructor tables included), full RELRO as in a dynamic program.
target_link_options(cadclean_linux PRIVATE -static-pie -Wl,-z,relro,-z,now)
set_target_properties(cadclean_linux PROPERTIES OUTPUT_NAME cadclean)
add_subdirectory(release/linux)
