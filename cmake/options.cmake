# Every switch and setting of the build, in one place. Set them on the cmake
# command line (-DORVENTO_TESTS=OFF); the defaults build the brochure, the
# checker, the tests and the package.

option(ORVENTO_TESTS "Build the tests" ON)
option(ORVENTO_BENCH "Build the benchmarks and the measuring programs" OFF)
# scripts/run builds without it: running needs none of it, nor the tools
# that draw the icons.
option(ORVENTO_PACKAGING "Install rules, the package and its documents" ON)
# On in both of scripts/test's builds, so a warning never lands; off by
# default, so a newer compiler's new warnings do not stop a user's build.
option(ORVENTO_WERROR "Treat compiler warnings in our own code as errors" OFF)
option(ORVENTO_SANITIZE "Build everything with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
# Debian's hardening flags (packaging/settings.cmake), off with the sanitizers.
option(ORVENTO_HARDENING "Build with the distribution's hardening flags (dpkg-buildflags)" ON)

# The agency's data folder: the working directory the desktop entry gives
# the brochure, and the folder orvento-check checks when the current one
# holds no data files. Site data that no package owns, so under /usr/local
# (see the README); the package makes it on installation.
set(ORVENTO_SITE_DATA_DIR "/usr/local/share/orvento" CACHE PATH
    "The brochure's data folder: its working directory when started from the menu")
if(NOT IS_ABSOLUTE "${ORVENTO_SITE_DATA_DIR}")
    message(FATAL_ERROR "ORVENTO_SITE_DATA_DIR must be an absolute path: ${ORVENTO_SITE_DATA_DIR}")
endif()

# Where the screenshots of docs/ are published, for the metainfo (AppStream
# takes only web addresses).
set(ORVENTO_SCREENSHOT_URL "https://orvento.invalid/screenshots" CACHE STRING
    "Web address of the folder holding docs/main-window.png, town-window.png and map-window.png")
set(ORVENTO_PACKAGE_MAINTAINER "ОРВЕНТО <packaging@orvento.invalid>" CACHE STRING
    "The Maintainer field of the .deb")

# A cross build (scripts/windows) takes two things from a native build of
# the build machine: the picture generator and the demo data set.
if(CMAKE_CROSSCOMPILING)
    set(ORVENTO_ASSETGEN "" CACHE FILEPATH "orvento_assetgen built for the build machine")
    set(ORVENTO_DEMO_DATA "" CACHE PATH "The demo data set made by the host build")
endif()
