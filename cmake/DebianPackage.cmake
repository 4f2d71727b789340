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
# The run-time dependencies (libc6; the C++ run time is linked in) come from dpkg-shlibdeps.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# zorbel_VERSION_ARCH.deb, the name Debian's tools expect.
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
include(CPack)
