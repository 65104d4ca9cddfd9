# The setup program, build/windows/package/qmx-monitor-<version>-setup.exe
# (`cmake --build --preset windows --target setup`, which ./package runs): an
# NSIS installer (tools/setup/setup.nsi) of the shipped programs, made by
# makensis.
find_program(MAKENSIS makensis)
if(MAKENSIS)
  set(setup_program ${CMAKE_BINARY_DIR}/package/qmx-monitor-${PROJECT_VERSION}-setup.exe)
  file(GLOB setup_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tools/setup/*.ns?)
  set(setup_defines -DVERSION=${PROJECT_VERSION} -DMONITOR_EXE=$<TARGET_FILE:monitor>
    -DLAN_DLL=$<TARGET_FILE:lan> -DICON=${CMAKE_SOURCE_DIR}/tools/icon/monitor.ico
    -DOUTFILE=${setup_program})
  set(setup_programs monitor lan)
  if(TARGET qmxprofile)
    list(APPEND setup_defines -DQMXPROFILE_EXE=$<TARGET_FILE:qmxprofile>)
    list(APPEND setup_programs qmxprofile)
  endif()
  add_custom_command(OUTPUT ${setup_program}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/package
    COMMAND ${MAKENSIS} -V2 -WX ${setup_defines} ${CMAKE_SOURCE_DIR}/tools/setup/setup.nsi
    DEPENDS ${setup_programs} ${setup_sources}
    COMMENT "Making the setup program ${setup_program}"
    VERBATIM)
  add_custom_target(setup DEPENDS ${setup_program})
else()
  add_custom_target(setup
    COMMAND ${CMAKE_COMMAND} -E echo "makensis is missing: install the nsis package"
    COMMAND ${CMAKE_COMMAND} -E false
    VERBATIM)
endif()
