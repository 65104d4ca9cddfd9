enable_language(RC)
# Windows build: the Win32 backend and monitor.exe (PE32, static).
monitor_library(platform_win32 platform/win32 platform_core)
target_link_libraries(platform_win32 PUBLIC
  user32 gdi32 shell32 advapi32 ole32 comctl32 winmm kernel32)

add_executable(monitor WIN32 ${CMAKE_SOURCE_DIR}/shell/WinMain.cpp)
target_link_libraries(monitor PRIVATE shell platform_win32)
target_compile_definitions(monitor PRIVATE
  MONITOR_VENDOR_ID=${MONITOR_VENDOR_ID} MONITOR_PRODUCT_ID=${MONITOR_PRODUCT_ID})
# Each thread reserves 1 MB of stack, as a Windows program does by default,
# not the 2 MB the linker puts in the header; Wine commits the whole reserve.
# Sections start on page boundaries in the file as in memory, so that Wine
# maps them from the file (only the pages used become resident) instead of
# copying every section into private memory.
target_link_options(monitor PRIVATE -static -static-libgcc -static-libstdc++
  -Wl,--stack,1048576 -Wl,--file-alignment,4096)
if(EXISTS ${CMAKE_SOURCE_DIR}/tools/monitor.rc)
  target_sources(monitor PRIVATE ${CMAKE_SOURCE_DIR}/tools/monitor.rc)
endif()

if(EXISTS ${CMAKE_SOURCE_DIR}/tools/CMakeLists.txt)
  add_subdirectory(tools)
endif()
if(EXISTS ${CMAKE_SOURCE_DIR}/tests/e2e/CMakeLists.txt)
  add_subdirectory(tests/e2e)
  add_subdirectory(tests/soak)
endif()
