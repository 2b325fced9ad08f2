# An install on Linux, laid out as Debian lays a package out, and the .deb
# that cpack makes of it. The program, its manual page compressed (gzip -9n:
# no name, no time), and in the package's doc folder the licence in Debian's
# machine-readable form, the changelog in Debian's form and the JSON schemas;
# the bash completion where bash-completion looks for it.
#
# The .deb wants the program linked dynamically and installed under /usr
# (scripts/release builds it so):
#   cmake -S . -B build-deb -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
#     -DVAVUVEVE_STATIC=OFF -DBUILD_TESTING=OFF && cmake --build build-deb && \
#     (cd build-deb && cpack)
find_program(GZIP_PROGRAM gzip REQUIRED)

set(package_name vavuveve)
# A stand-in address until the project has one of its own to publish.
set(VAVUVEVE_MAINTAINER "The VAVUveve developers <vavuveve@example.org>"
    CACHE STRING "The Debian package's maintainer, as \"Name <address>\"")
file(GLOB schema_files ${PROJECT_SOURCE_DIR}/docs/*.schema.json)

install(TARGETS VAVUveve)

add_custom_command(
  OUTPUT man/VAVUveve.1.gz
  COMMAND ${CMAKE_COMMAND} -E copy VAVUveve.1 man/VAVUveve.1
  COMMAND ${GZIP_PROGRAM} -9 -n -f man/VAVUveve.1
  DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/VAVUveve.1
  COMMENT "Compressing the manual page"
  VERBATIM)
add_custom_command(
  OUTPUT changelog.gz
  COMMAND ${CMAKE_COMMAND} -DINPUT=${PROJECT_SOURCE_DIR}/CHANGELOG.md
          -DOUTPUT=changelog -DPACKAGE=${package_name}
          "-DMAINTAINER=${VAVUVEVE_MAINTAINER}"
          -P ${PROJECT_SOURCE_DIR}/cmake/debian-changelog.cmake
  COMMAND ${GZIP_PROGRAM} -9 -n -f changelog
  DEPENDS ${PROJECT_SOURCE_DIR}/CHANGELOG.md
          ${PROJECT_SOURCE_DIR}/cmake/debian-changelog.cmake
  COMMENT "Writing the changelog in Debian's form"
  VERBATIM)
add_custom_target(installed_documents ALL
  DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/man/VAVUveve.1.gz
          ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz)

install(FILES ${CMAKE_CURRENT_BINARY_DIR}/man/VAVUveve.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright
              ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz
              ${schema_files}
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${PROJECT_SOURCE_DIR}/completions/VAVUveve.bash
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/bash-completion/completions
        RENAME VAVUveve)

set(CPACK_PACKAGE_NAME ${package_name})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The VAVUveve developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "user statistics bulletin for a DOS bulletin-board system")
set(CPACK_PACKAGE_DESCRIPTION
    "VAVUveve is for the sysop of a DOS bulletin-board system run on a Linux host,
often inside a DOS emulator. Run from the board's main directory, it reads
the board's configuration record (Config.dat) and its user list (USER.LST)
and writes a short bulletin of the minimum, average and maximum of seventeen
per-user figures, with the board's own colour codes, for the board to show
its callers. The report can also be written as ANSI text, a web page, plain
text or JSON. The board's files are never written.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)
# Each file's mtime is set to SOURCE_DATE_EPOCH before the archive is made.
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/clamp-mtimes.cmake)
# The source release is `git archive` (scripts/release).
set(CPACK_SOURCE_GENERATOR "")
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${VAVUVEVE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
include(CPack)
