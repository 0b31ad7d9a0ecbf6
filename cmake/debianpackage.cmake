# cpack -G DEB: the install tree as a Debian package. Its dependencies are worked out by
# dpkg-shlibdeps from the libraries the program links.
set(CPACK_PACKAGE_NAME tressac)
set(CPACK_PACKAGE_VERSION 1.00)
set(CPACK_PACKAGE_VENDOR Lumparde)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "game of twenty-one against the computer")
set(CPACK_PACKAGE_DESCRIPTION
    "Tressac is a card game of twenty-one for one player against the computer,
played in a single window with a French interface.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Lumparde <tressac@lumparde.fr>")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
include(CPack)
