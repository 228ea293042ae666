# The native Linux clean: the engine's sources built afresh with UTF-8
# texts, the Linux platform operations, and the terminal front end.

add_library(cadclean_linux_engine STATIC ${cadclean_engine_sources}
  platform/linux/beneath_open.cpp
  platform/linux/code_page.cpp
  platform/linux/directory_search.cpp
  platform/linux/display_text.cpp
  platform/linux/drive_path.cpp
  platform/linux/folder_listing.cpp
  platform/linux/kernel_wait.cpp
  platform/linux/process_ops.cpp
  platform/linux/stop_signals.cpp
  platform/linux/system_clock.cpp
  platform/linux/window_ops.cpp
  ui/terminal/clean_folder_options.cpp
  ui/terminal/clean_tally.cpp
  ui/terminal/leftover_reasons.cpp
  ui/terminal/top_folder.cpp)
cadclean_linux_options(cadclean_linux_engine)

add_executable(cadclean_linux ui/terminal/main.cpp)
cadclean_linux_options(cadclean_linux)
target_compile_definitions(cadclean_linux PRIVATE CADCLEAN_VERSION="${PROJECT_VERSION}")
target_link_libraries(cadclean_linux PRIVATE cadclean_linux_engine)
# One file that runs on any x86_64 Linux: no library of the machine's is
# needed at run time.
target_link_options(cadclean_linux PRIVATE -static)
set_target_properties(cadclean_linux PROPERTIES OUTPUT_NAME cadclean)
add_subdirectory(release/linux)
