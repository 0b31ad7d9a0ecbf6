# cpack -G DEB: the install tree as a Debian package. Its dependencies are worked out by
# dpkg-shlibdeps from the libraries the program links.

# Debian asks for a maintainer's name and mail address. The project has no address of its
# own, so the package names whoever made the commit it is built from; one who ships it names
# themselves with -DTRESSAC_PACKAGE_MAINTAINER="Name <address>".
if(NOT TRESSAC_PACKAGE_MAINTAINER)
    find_package(Git QUIET)
    if(Git_FOUND)
        execute_process(
            COMMAND ${GIT_EXECUTABLE} -C ${PROJECT_SOURCE_DIR} log -1 "--format=%cn <%ce>"
            OUTPUT_VARIABLE committer
            OUTPUT_STRIP_TRAILING_WHITESPACE
            ERROR_QUIET
        )
    endif()
    if(NOT committer MATCHES "^[^<>]+ <[^<>]+@[^<>]+>$")
        set(committer Lumparde)
        message(WARNING "No commit to name the package's maintainer after: "
                        "set TRESSAC_PACKAGE_MAINTAINER to \"Name <address>\"")
    endif()
    set(TRESSAC_PACKAGE_MAINTAINER "${committer}" CACHE STRING
        "The Debian package's maintainer, \"Name <address>\"")
endif()

set(CPACK_PACKAGE_NAME tressac)
set(CPACK_PACKAGE_VERSION 1.00)
set(CPACK_PACKAGE_VENDOR Lumparde)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "game of twenty-one against the computer")
set(CPACK_PACKAGE_DESCRIPTION
    "Tressac is a card game of twenty-one for one player against the computer,
played in a single window with a French interface.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_INSTALL_PREFIX /usr)
# The install rules see the prefix /usr itself, not the staging folder: the program goes to
# /usr/games and the desktop entry names it there.
set(CPACK_SET_DESTDIR ON)
# Stripped as dh_strip strips: no symbols the program does not need, and neither the compilers'
# names (.comment) nor the .note section, which CMake's own strip, asked for by cpack, leaves.
set(CPACK_STRIP_FILES ON)
install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
        execute_process(
            COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
                    --strip-unneeded
                    \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/\${tressac_program_dir}/tressac\"
            COMMAND_ERROR_IS_FATAL ANY
        )
    endif()
")
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE
)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${TRESSAC_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)

# cpack reads this when it runs: the files and the archives carry the commit's time.
if(DEFINED TRESSAC_SOURCE_DATE_EPOCH)
    set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_BINARY_DIR}/CPackSourceDate.cmake)
    file(CONFIGURE OUTPUT ${CPACK_PROJECT_CONFIG_FILE}
        CONTENT "set(ENV{SOURCE_DATE_EPOCH} ${TRESSAC_SOURCE_DATE_EPOCH})\n"
    )
endif()
include(CPack)
