# The hardening the Debian package is built with, in every build: dpkg-buildflags' flags with
# every hardening feature on (stack protector, fortified functions, read-only relocations bound
# at start, PIE), asked for when configuring. Where there is no dpkg-buildflags the build goes
# on with the compiler's own defaults. The package's own build (debian/rules) turns this off:
# debhelper hands CMake the same flags itself.
option(TRESSAC_BUILDFLAGS "Build with dpkg-buildflags' hardening flags" ON)
if(NOT TRESSAC_BUILDFLAGS)
    return()
endif()
find_program(TRESSAC_DPKG_BUILDFLAGS dpkg-buildflags)
if(NOT TRESSAC_DPKG_BUILDFLAGS)
    message(STATUS "No dpkg-buildflags: the program is built without Debian's hardening flags")
    return()
endif()

set(maint_options "hardening=+all $ENV{DEB_BUILD_MAINT_OPTIONS}")
foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
    execute_process(
        COMMAND ${CMAKE_COMMAND} -E env "DEB_BUILD_MAINT_OPTIONS=${maint_options}"
                ${TRESSAC_DPKG_BUILDFLAGS} --get ${kind}
        WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
        OUTPUT_VARIABLE flags
        OUTPUT_STRIP_TRAILING_WHITESPACE
        RESULT_VARIABLE failed
    )
    if(failed)
        message(FATAL_ERROR "dpkg-buildflags --get ${kind} failed")
    endif()
    separate_arguments(flags UNIX_COMMAND "${flags}")
    set(debian_${kind} ${flags})
endforeach()

# The build type chooses the optimization and the debug information, and reproducible.cmake
# maps the source and build folders; dpkg-buildflags' map of the source folder alone would
# come after it and take the build folder for a part of the sources.
set(compile_flags ${debian_CPPFLAGS} ${debian_CXXFLAGS})
list(FILTER compile_flags EXCLUDE REGEX "^-(g|O).*$|^-f(file|debug|macro)-prefix-map=")

# The fortified functions are inlined checks that need the optimizer; glibc warns without it.
# The sanitizers intercept the plain functions and check more than fortify does, so their
# build leaves it out.
set(fortify ${compile_flags})
list(FILTER fortify INCLUDE REGEX "^-D_FORTIFY_SOURCE=")
list(FILTER compile_flags EXCLUDE REGEX "^-[DU]_FORTIFY_SOURCE")
add_compile_options(${compile_flags})
if(fortify AND NOT CMAKE_CXX_FLAGS MATCHES "-fsanitize=")
    add_compile_options("$<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:${fortify}>")
endif()
add_link_options(${debian_LDFLAGS})
