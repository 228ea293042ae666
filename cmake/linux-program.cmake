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

# The linux-asan and linux-tsan presets: every Linux target, GoogleTest
# included, built with the sanitizers, linked dynamically (they need the
# dynamic loader), and stopping at the first report.
set(CADCLEAN_SANITIZE "" CACHE STRING "Sanitizers for the Linux build (address,undefined or thread), or none")
if(CADCLEAN_SANITIZE)
  add_compile_options(-fsanitize=${CADCLEAN_SANITIZE} -fno-sanitize-recover=all -fno-omit-frame-pointer -g)
  add_link_options(-fsanitize=${CADCLEAN_SANITIZE})
endif()
# With the fuzz targets (clang only): the engine instrumented for libFuzzer's
# coverage, which the targets link.
option(CADCLEAN_FUZZ "Build the fuzz targets (clang's libFuzzer; with CADCLEAN_SANITIZE)" OFF)
if(CADCLEAN_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

# Three layers, each a library that links only what lies below it, so
# that no call goes up:
# - platform/linux/: the system's calls and the facts they return;
# - platform/folder_drives/: the Windows search the engine expects (drive
#   letters, c:\a\b\ texts, exact-name searches) served from real folders;
# - ui/terminal/: everything a person reads or types.
# The engine, built afresh with UTF-8 texts, calls down into the operations
# the platform gives it (the search, the window, the clock): the linker goes
# round the libraries until every reference is met.
add_library(cadclean_linux_engine STATIC ${cadclean_engine_sources})

add_library(cadclean_linux_system STATIC
  platform/linux/beneath_open.cpp
  platform/linux/code_page.cpp
  platform/linux/descriptor_limit.cpp
  platform/linux/disk_facts.cpp
  platform/linux/kernel_wait.cpp
  platform/linux/mount_checks.cpp
  platform/linux/mount_open.cpp
  platform/linux/mount_table.cpp
  platform/linux/partition_table.cpp
  platform/linux/private_mounts.cpp
  platform/linux/process_ops.cpp
  platform/linux/refusal_facts.cpp
  platform/linux/stop_signals.cpp
  platform/linux/system_clock.cpp
  platform/linux/windows_disks.cpp)

add_library(cadclean_folder_drives STATIC
  platform/folder_drives/directory_search.cpp
  platform/folder_drives/drive_path.cpp
  platform/folder_drives/folder_listing.cpp
  platform/folder_drives/folder_read_ahead.cpp
  platform/folder_drives/walk_folders.cpp)
target_link_libraries(cadclean_folder_drives PUBLIC cadclean_linux_system)

add_library(cadclean_terminal STATIC
  ui/terminal/clean_folder_options.cpp
  ui/terminal/clean_tally.cpp
  ui/terminal/disk_look_wait.cpp
  ui/terminal/display_text.cpp
  ui/terminal/folder_overlap.cpp
  ui/terminal/infection_names.cpp
  ui/terminal/json_line.cpp
  ui/terminal/kernel_wait_watcher.cpp
  ui/terminal/leftover_reasons.cpp
  ui/terminal/log_file.cpp
  ui/terminal/run_mounts.cpp
  ui/terminal/shell_word.cpp
  ui/terminal/stop_messages.cpp
  ui/terminal/terminal_window.cpp
  ui/terminal/top_folder.cpp
  ui/terminal/utf8.cpp
  ui/terminal/windows_disk_choice.cpp
  ui/terminal/windows_disk_folders.cpp)
target_link_libraries(cadclean_terminal PUBLIC cadclean_folder_drives)

foreach(layer cadclean_linux_engine cadclean_linux_system cadclean_folder_drives cadclean_terminal)
  cadclean_linux_options(${layer})
  cadclean_linux_hardening(${layer})
endforeach()

# The whole Linux program but its entry point, for the program and its tests.
add_library(cadclean_linux_parts INTERFACE)
target_link_libraries(cadclean_linux_parts INTERFACE
  "$<LINK_GROUP:RESCAN,cadclean_terminal,cadclean_folder_drives,cadclean_linux_system,cadclean_linux_engine>")

add_executable(cadclean_linux ui/terminal/main.cpp)
cadclean_linux_options(cadclean_linux)
cadclean_linux_hardening(cadclean_linux)
target_compile_definitions(cadclean_linux PRIVATE CADCLEAN_VERSION="${PROJECT_VERSION}")
target_link_libraries(cadclean_linux PRIVATE cadclean_linux_parts)
# One file that runs on any x86_64 Linux: no library of the machine's is
# needed at run time. Static-pie (glibc 2.27 and later) relocates itself at
# start-up, so the kernel's address randomisation covers the program's own
# code too, not only its stack and heap. Its relocations are all applied
# before main runs; relro with now then makes them read-only (the GOT and
# the constructor tables included), full RELRO as in a dynamic program.
set_target_properties(cadclean_linux PROPERTIES OUTPUT_NAME cadclean)
if(CADCLEAN_SANITIZE)
  return()
endif()
target_link_options(cadclean_linux PRIVATE -static-pie -Wl,-z,relro,-z,now)
add_subdirectory(release/linux)
