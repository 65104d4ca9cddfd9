# The program folder as it is deployed, assembled in <build>/program from the
# built files: the template from which the end-to-end tests and ./run lay out
# their own folders. config.ini and config\ are left to them.
set(program_folder ${CMAKE_BINARY_DIR}/program)
set(program_files
  $<TARGET_FILE:hiddriver> $<TARGET_FILE:lan> $<TARGET_FILE:vmousectl>
  $<TARGET_FILE:standin_customizer> $<TARGET_FILE:standin_osd>)
set(applet_files $<TARGET_FILE:standin_cpu_applet> $<TARGET_FILE:standin_mail_applet>)
set(program_targets hiddriver lan vmousectl standin_customizer standin_osd
  standin_cpu_applet standin_mail_applet)
if(TARGET monitor)
  list(APPEND program_files $<TARGET_FILE:monitor>)
  list(APPEND program_targets monitor)
endif()

add_custom_target(program_folder ALL
  COMMAND ${CMAKE_COMMAND} -E make_directory ${program_folder}/Applets
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${program_files} ${program_folder}
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${applet_files} ${program_folder}/Applets
  COMMENT "Assembling the program folder in ${program_folder}"
  VERBATIM)
add_dependencies(program_folder ${program_targets})
