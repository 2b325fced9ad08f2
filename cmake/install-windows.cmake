# An install of the Windows build, as the release's zip holds it
# (scripts/release zips it): everything in one folder, the program and
# make_sample_bbs (for the README's try-out) at its top; the README written
# for Windows (packaging/README-windows.txt, its version filled in) and the
# licence as text files with CR LF, as Notepad wants them, the manual page as
# a web page (mandoc -T html; without mandoc the page is left out), and the
# JSON schemas.
find_program(MANDOC_PROGRAM mandoc)
file(GLOB schema_files ${PROJECT_SOURCE_DIR}/docs/*.schema.json)

install(TARGETS VAVUveve make_sample_bbs RUNTIME DESTINATION .)

# NAME.txt in the build: the text of `source` with CR LF line ends, and
# with @PROJECT_VERSION@ filled in.
function(windows_text source name)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source})
  file(READ ${source} text)
  string(CONFIGURE "${text}" text @ONLY)
  string(REPLACE "\r\n" "\n" text "${text}")
  string(REPLACE "\n" "\r\n" text "${text}")
  set(output ${CMAKE_CURRENT_BINARY_DIR}/${name}.txt)
  set(old_text "")
  if(EXISTS ${output})
    file(READ ${output} old_text)
  endif()
  if(NOT old_text STREQUAL text)
    file(WRITE ${output} "${text}")
  endif()
  install(FILES ${output} DESTINATION .)
endfunction()
windows_text(${PROJECT_SOURCE_DIR}/packaging/README-windows.txt README)
windows_text(${PROJECT_SOURCE_DIR}/LICENSE LICENSE)

if(MANDOC_PROGRAM)
  add_custom_command(
    OUTPUT VAVUveve.1.html
    COMMAND ${MANDOC_PROGRAM} -T html VAVUveve.1 > VAVUveve.1.html
    DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/VAVUveve.1
    COMMENT "Writing the manual page as a web page"
    VERBATIM)
  add_custom_target(manual_page_html ALL
    DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/VAVUveve.1.html)
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/VAVUveve.1.html DESTINATION .)
else()
  message(STATUS "mandoc not found: the install leaves out VAVUveve.1.html")
endif()
install(FILES ${schema_files} DESTINATION .)
