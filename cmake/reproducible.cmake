# Two builds of one commit give the same program and the same package, whatever folder they
# are made in and whenever. The one time stamp a build records is the last commit's
# (SOURCE_DATE_EPOCH, which rcc and dpkg honour), and no build path stays in the program.
if(DEFINED ENV{SOURCE_DATE_EPOCH})
    set(TRESSAC_SOURCE_DATE_EPOCH $ENV{SOURCE_DATE_EPOCH})
else()
    find_package(Git QUIET)
    if(Git_FOUND)
        execute_process(
            COMMAND ${GIT_EXECUTABLE} -C ${PROJECT_SOURCE_DIR} log -1 --format=%ct
            OUTPUT_VARIABLE TRESSAC_SOURCE_DATE_EPOCH
            OUTPUT_STRIP_TRAILING_WHITESPACE
            ERROR_QUIET
        )
        # A new commit or checkout configures again, so the time stamp follows it.
        execute_process(
            COMMAND ${GIT_EXECUTABLE} -C ${PROJECT_SOURCE_DIR} rev-parse --absolute-git-dir
            OUTPUT_VARIABLE git_dir
            OUTPUT_STRIP_TRAILING_WHITESPACE
            ERROR_QUIET
        )
        if(EXISTS "${git_dir}/logs/HEAD")
            set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${git_dir}/logs/HEAD)
        endif()
    endif()
endif()

# Rewritten only when the time changes: what stores the time depends on it, so a build folder
# made at an earlier commit still gives what a fresh one gives.
set(TRESSAC_SOURCE_DATE_STAMP ${PROJECT_BINARY_DIR}/source-date-epoch)
file(CONFIGURE OUTPUT ${TRESSAC_SOURCE_DATE_STAMP} CONTENT "${TRESSAC_SOURCE_DATE_EPOCH}\n")

if(TRESSAC_SOURCE_DATE_EPOCH MATCHES "^[0-9]+$")
    # Every custom command runs with it: above all Qt's resource compiler, which would store
    # each generated picture's modification time.
    set_property(GLOBAL PROPERTY RULE_LAUNCH_CUSTOM
        "${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${TRESSAC_SOURCE_DATE_EPOCH}"
    )
else()
    message(STATUS "No commit time found: the build records the time of its resources")
    unset(TRESSAC_SOURCE_DATE_EPOCH)
endif()

# The debug information and __FILE__ name the source and build folders "." and "build", not
# where they are: the linker's build id is computed over all of it. The compiler tries the
# last map first, so a build folder inside the sources is still "build".
add_compile_options(
    -ffile-prefix-map=${PROJECT_SOURCE_DIR}=.
    -ffile-prefix-map=${PROJECT_BINARY_DIR}=build
)
