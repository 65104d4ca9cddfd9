# What Windows shows about a program file: its version resource (the
# project's version, a description, the product name, the original file name
# and the copyright) and the application manifest.
set(MONITOR_PRODUCT_NAME "QMX Mouse Monitor")
set(MONITOR_COPYRIGHT "Copyright (C) 2026 the QMX Mouse Monitor developers")

# monitor_program_resources(<target> "<description>" "<original filename>")
function(monitor_program_resources target description original_filename)
  string(REPLACE "." "," version_commas "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}.0")
  set(manifest ${CMAKE_SOURCE_DIR}/tools/resources/program.manifest)
  set(resource_file ${CMAKE_BINARY_DIR}/resources/${target}.rc)
  configure_file(${CMAKE_SOURCE_DIR}/tools/resources/program.rc.in ${resource_file} @ONLY)
  target_sources(${target} PRIVATE ${resource_file})
  # windres does not see that the manifest is part of the resource.
  set_property(SOURCE ${resource_file} TARGET_DIRECTORY ${target} APPEND PROPERTY OBJECT_DEPENDS ${manifest})
endfunction()
