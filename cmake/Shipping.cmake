# What ships: the version resources and manifests of the shipped programs,
# the program folder that `cmake --install` lays out, and the release ZIP
# (`cmake --build --preset windows --target package`, which ./package runs),
# and last the setup program (cmake/Setup.cmake).
# Included last, so that every program target exists by now.
include(${CMAKE_SOURCE_DIR}/cmake/ProgramResources.cmake)

monitor_program_resources(monitor "QMX mouse monitor" "monitor.exe")
install(TARGETS monitor RUNTIME DESTINATION .)
install(FILES $<TARGET_FILE:lan> DESTINATION .)
set(shipped_files monitor.exe lan.dll README.md docs/tray-menu.png)
if(TARGET qmxprofile)
  monitor_program_resources(qmxprofile "QMX mouse profile tool" "qmxprofile.exe")
  install(TARGETS qmxprofile RUNTIME DESTINATION .)
  list(APPEND shipped_files qmxprofile.exe)
  if(TARGET monitor_e2e)
    target_compile_definitions(monitor_e2e PRIVATE MONITOR_SHIPS_QMXPROFILE)
  endif()
endif()
install(FILES ${CMAKE_SOURCE_DIR}/README.md DESTINATION .)
install(FILES ${CMAKE_SOURCE_DIR}/docs/tray-menu.png DESTINATION docs)
# The package test compares the ZIP with this list, one path a line, as the
# install rules above lay the folder out.
list(JOIN shipped_files "\n" shipped_lines)
file(WRITE ${CMAKE_BINARY_DIR}/shipped-files.txt "${shipped_lines}\n")

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME qmx-monitor)
set(CPACK_PACKAGE_VENDOR "${MONITOR_PRODUCT_NAME}")
set(CPACK_PACKAGE_FILE_NAME "qmx-monitor-${PROJECT_VERSION}-win32")
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/package)
# Unpacked, the ZIP gives one folder: the program folder.
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
include(CPack)

include(${CMAKE_SOURCE_DIR}/cmake/Setup.cmake)
