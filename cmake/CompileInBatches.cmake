# compile_in_batches(TARGET SIZE): compiles the target's .cpp files SIZE at a
# time, each batch as one file that includes them. Files of one target mostly
# include the same headers, and parsing those and compiling their inline
# code once per batch instead of once per file is the larger part of the
# saving. So a name in one file's anonymous namespace must differ from every
# other file's of the target. A file whose SKIP_UNITY_BUILD_INCLUSION is set
# is compiled on its own.
#
# The batches include their files by paths relative to the checkout (not
# CMake's own unity build, which writes absolute paths in CMake 3.25): the
# compiler cache then finds a batch that another clone compiled.
function(compile_in_batches target size)
  get_target_property(sources ${target} SOURCES)
  set(members)
  foreach(source ${sources})
    get_filename_component(path ${source} ABSOLUTE)
    get_source_file_property(alone ${path} SKIP_UNITY_BUILD_INCLUSION)
    if(path MATCHES "\\.cpp$" AND NOT alone)
      list(APPEND members ${path})
    endif()
  endforeach()
  list(SORT members)
  set(batch_sources)
  set(index 0)
  list(LENGTH members count)
  while(count GREATER 0)
    set(content "// Written by CMake: one batch of ${target}'s files.\n")
    set(taken 0)
    while(taken LESS size AND count GREATER 0)
      list(POP_FRONT members path)
      file(RELATIVE_PATH relative ${CMAKE_SOURCE_DIR} ${path})
      string(APPEND content "#include \"${relative}\"\n")
      set_source_files_properties(${path} PROPERTIES HEADER_FILE_ONLY ON)
      math(EXPR taken "${taken} + 1")
      math(EXPR count "${count} - 1")
    endwhile()
    set(batch ${CMAKE_CURRENT_BINARY_DIR}/batches/${target}-${index}.cpp)
    # Written only when it changes, so that a new configure rebuilds nothing.
    file(CONFIGURE OUTPUT ${batch} CONTENT "${content}" @ONLY)
    list(APPEND batch_sources ${batch})
    math(EXPR index "${index} + 1")
  endwhile()
  target_sources(${target} PRIVATE ${batch_sources})
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR})
endfunction()
