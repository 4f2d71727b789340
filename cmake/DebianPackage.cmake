# `make deb`: a Debian package of what the install rules lay out, under /usr.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zorbel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "convert a dBASE table into a fixed-length text file")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "zorbel copies every record of a dBASE table (.DBF), without its deletion flag,\n\
into one line of a new text file, its stored bytes ended by CR LF, so that\n\
every line is the table's record length less one byte long. It asks for the\n\
two names in a dialogue on an 80 x 25 text screen in the terminal, or takes\n\
them on the command line, and shows which columns hold which field.")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "zorbel maintainers <maintainers@zorbel.invalid>")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
# The folders as Debian wants them whatever the umask of the one who packs.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
                                                GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
# The run-time dependencies (libc6; the C++ run time is linked in) come from dpkg-shlibdeps.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# zorbel_VERSION_ARCH.deb, the name Debian's tools expect.
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
include(CPack)

# /usr/share/doc/zorbel: the license in Debian's machine-readable copyright format, made from
# LICENSE so that the two never differ, and the changelog (a native package's, changelog.gz).
file(READ ${PROJECT_SOURCE_DIR}/LICENSE license)
string(REGEX MATCH "Copyright \\(c\\) ([^\n]*)" copyright_line "${license}")
set(ZORBEL_COPYRIGHT "${CMAKE_MATCH_1}")
string(FIND "${license}" "Permission" permission_start)
string(SUBSTRING "${license}" ${permission_start} -1 license_text)
string(STRIP "${license_text}" license_text)
# Each line of the text indented by one blank, an empty line written as " .".
string(REPLACE "\n\n" "\n.\n" license_text "${license_text}")
string(REPLACE "\n" "\n " license_text "${license_text}")
set(ZORBEL_LICENSE_TEXT " ${license_text}")
configure_file(${PROJECT_SOURCE_DIR}/cmake/debian/copyright.in ${PROJECT_BINARY_DIR}/copyright @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
zorbel_install_compressed(zorbel_changelog ${PROJECT_SOURCE_DIR}/cmake/debian/changelog
                          ${CMAKE_INSTALL_DOCDIR})
