# zorbel_install_compressed(NAME SOURCE DESTINATION): SOURCE compressed as Debian keeps its man
# pages and changelogs (-n: no name or time stamp, so the same text gives the same bytes), built
# with the default target and installed in DESTINATION as its file name plus .gz.
find_program(GZIP_EXECUTABLE gzip REQUIRED)

function(zorbel_install_compressed name source destination)
  get_filename_component(file ${source} NAME)
  set(compressed ${PROJECT_BINARY_DIR}/${file}.gz)
  add_custom_command(
    OUTPUT ${compressed}
    COMMAND ${GZIP_EXECUTABLE} -9 -n -c ${source} > ${compressed}
    DEPENDS ${source}
    COMMENT "Compressing ${file}"
    VERBATIM)
  add_custom_target(${name} ALL DEPENDS ${compressed})
  install(FILES ${compressed} DESTINATION ${destination})
endfunction()
