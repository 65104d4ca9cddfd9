# The setup program, build/windows/package/qmx-monitor-<version>-setup.exe
# (`cmake --build --preset windows --target setup`, which ./package runs): an
# NSIS installer (tools/setup/setup.nsi) of the shipped programs, made by
# makensis. The build also makes the same setup under the next patch version,
# build/windows/setup-next/, for the upgrade test (tests/package/test_setup.sh).
find_program(MAKENSIS makensis)

# add_setup_program(<target> <version> <output file> [ALL])
function(add_setup_program target version output)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tools/setup/*.ns?)
  set(defines -DVERSION=${version} -DMONITOR_EXE=$<TARGET_FILE:monitor>
    -DLAN_DLL=$<TARGET_FILE:lan> -DICON=${CMAKE_SOURCE_DIR}/tools/icon/monitor.ico
    -DOUTFILE=${output})
  set(programs monitor lan)
  if(TARGET qmxprofile)
    list(APPEND defines -DQMXPROFILE_EXE=$<TARGET_FILE:qmxprofile>)
    list(APPEND programs qmxprofile)
  endif()
  get_filename_component(folder ${output} DIRECTORY)
  add_custom_command(OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
    COMMAND ${MAKENSIS} -V2 -WX ${defines} ${CMAKE_SOURCE_DIR}/tools/setup/setup.nsi
    DEPENDS ${programs} ${sources}
    COMMENT "Making the setup program ${output}"
    VERBATIM)
  add_custom_target(${target} ${ARGN} DEPENDS ${output})
endfunction()

if(MAKENSIS)
  add_setup_program(setup ${PROJECT_VERSION}
    ${CMAKE_BINARY_DIR}/package/qmx-monitor-${PROJECT_VERSION}-setup.exe)
  math(EXPR next_patch "${PROJECT_VERSION_PATCH} + 1")
  set(next_version ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${next_patch})
  add_setup_program(setup_next ${next_version}
    ${CMAKE_BINARY_DIR}/setup-next/qmx-monitor-${next_version}-setup.exe ALL)
else()
  add_custom_target(setup
    COMMAND ${CMAKE_COMMAND} -E echo "makensis is missing: install the nsis package"
    COMMAND ${CMAKE_COMMAND} -E false
    VERBATIM)
endif()
