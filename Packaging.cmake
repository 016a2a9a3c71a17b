# The Debian package of nrw, its host library, the report plug-ins and their definitions:
#   cpack -G DEB   (in a build tree)
# The package's library dependencies are read from the installed binaries by
# dpkg-shlibdeps; libnrwhost is private to the package (lib/nrw), so it is looked up in the
# build tree instead.
set(CPACK_PACKAGE_NAME nrw)
set(CPACK_PACKAGE_VENDOR "kvrIndicadores developers")
set(CPACK_PACKAGE_CONTACT "kvrIndicadores developers <nrw@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "Workforce and payroll indicators from a payroll database (nrw and kvrIndicadores)")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${NRW_BIN_DIR})
include(CPack)
