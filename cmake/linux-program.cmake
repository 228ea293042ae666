# The native Linux clean: the engine's sources built afresh with UTF-8
# texts, the Linux platform operations, and the terminal front end.

add_library(cadclean_linux_engine STATIC ${cadclean_engine_sources}
  platform/beneath_open_linux.cpp
  platform/code_page_linux.cpp
  platform/directory_search_linux.cpp
  platform/display_text.cpp
  platform/drive_path.cpp
  platform/folder_listing_linux.cpp
  platform/process_ops_linux.cpp
  platform/stop_signals_linux.cpp
  platform/system_clock_linux.cpp
  platform/window_ops_linux.cpp
  ui/clean_folder_options.cpp
  ui/clean_tally_linux.cpp
  ui/leftover_reasons.cpp
  ui/top_folder_linux.cpp)
cadclean_linux_options(cadclean_linux_engine)

add_executable(cadclean_linux ui/clean_folder_main_linux.cpp)
cadclean_linux_options(cadclean_linux)
target_compile_definitions(cadclean_linux PRIVATE CADCLEAN_VERSION="${PROJECT_VERSION}")
target_link_libraries(cadclean_linux PRIVATE cadclean_linux_engine)
# One file that runs on any x86_64 Linux: no library of the machine's is
# needed at run time.
target_link_options(cadclean_linux PRIVATE -static)
set_target_properties(cadclean_linux PROPERTIES OUTPUT_NAME cadclean)
add_subdirectory(release/linux)
