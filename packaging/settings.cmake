# Build settings the installed programs share with the package: the
# brochure's name and the distribution's hardening flags.

# The brochure's title (every error box's caption, the taskbar's text) and
# its desktop entry's id; the programs take them from app/identity.h, the
# package's files and the tests from these.
set(ORVENTO_TITLE "Турагентсво \"ОРВЕНТО\"")
set(ORVENTO_APP_ID ru.orvento.brochure)

# Debian's hardening flags, as dpkg-buildflags gives them with every
# hardening feature on: fortified functions, the strong stack protector,
# full RELRO with immediate binding, and PIE. Optimisation and debug
# information stay the build type's. Off in the sanitizer build, where
# fortified functions would hide the very overflows it looks for. The
# switch, ORVENTO_HARDENING, is in cmake/options.cmake.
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
