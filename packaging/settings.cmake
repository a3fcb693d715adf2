# Build settings the installed programs share with the package: the
# brochure's name, the data folder and the distribution's hardening flags.

# The brochure's title (every error box's caption, the taskbar's text) and
# its desktop entry's id; the programs take them from app/identity.h, the
# package's files and the tests from these.
set(ORVENTO_TITLE "Турагентсво \"ОРВЕНТО\"")
set(ORVENTO_APP_ID ru.orvento.brochure)

# The agency's data folder: the working directory the desktop entry gives
# the brochure, and the folder orvento-check checks when the current one
# holds no data files. Site data that no package owns, so under /usr/local
# (see the README); the package makes it on installation.
set(ORVENTO_SITE_DATA_DIR "/usr/local/share/orvento" CACHE PATH
    "The brochure's data folder: its working directory when started from the menu")
if(NOT IS_ABSOLUTE "${ORVENTO_SITE_DATA_DIR}")
    message(FATAL_ERROR "ORVENTO_SITE_DATA_DIR must be an absolute path: ${ORVENTO_SITE_DATA_DIR}")
endif()

# Debian's hardening flags, as dpkg-buildflags gives them with every
# hardening feature on: fortified functions, the strong stack protector,
# full RELRO with immediate binding, and PIE. Optimisation and debug
# information stay the build type's. Off in the sanitizer build, where
# fortified functions would hide the very overflows it looks for.
option(ORVENTO_HARDENING "Build with the distribution's hardening flags (dpkg-buildflags)" ON)
set(ORVENTO_HARDENED OFF)
if(ORVENTO_HARDENING AND NOT ORVENTO_SANITIZE)
    find_program(DPKG_BUILDFLAGS dpkg-buildflags)
    if(DPKG_BUILDFLAGS)
        foreach(kind CPPFLAGS CFLAGS CXXFLAGS LDFLAGS)
            execute_process(
                COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
                    ${DPKG_BUILDFLAGS} --get ${kind}
                WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE
                COMMAND_ERROR_IS_FATAL ANY)
            separate_arguments(flags UNIX_COMMAND "${flags}")
            list(FILTER flags EXCLUDE REGEX "^-(O[0-9s]?|g)$")
            list(JOIN flags " " ORVENTO_${kind})
        endforeach()
        string(APPEND CMAKE_C_FLAGS " ${ORVENTO_CPPFLAGS} ${ORVENTO_CFLAGS}")
        string(APPEND CMAKE_CXX_FLAGS " ${ORVENTO_CPPFLAGS} ${ORVENTO_CXXFLAGS}")
        string(APPEND CMAKE_EXE_LINKER_FLAGS " ${ORVENTO_LDFLAGS}")
        string(APPEND CMAKE_SHARED_LINKER_FLAGS " ${ORVENTO_LDFLAGS}")
        include(CheckPIESupported)
        check_pie_supported()
        set(CMAKE_POSITION_INDEPENDENT_CODE ON)
        set(ORVENTO_HARDENED ON)
    else()
        message(STATUS "dpkg-buildflags not found (package dpkg-dev): building without the hardening flags")
    endif()
endif()
