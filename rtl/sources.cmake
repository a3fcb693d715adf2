# The sources of orvento_rtl, one a line; the fuzz build (fuzz/) compiles
# the same list.
set(orvento_rtl_sources
    exceptions.cpp
    text.cpp
    text_codec.cpp
    string_list.cpp
    data_file.cpp
)
# Opening data files calls the system directly: one source per platform.
if(WIN32)
    list(APPEND orvento_rtl_sources data_file_windows.cpp)
else()
    list(APPEND orvento_rtl_sources data_file_posix.cpp)
endif()
list(TRANSFORM orvento_rtl_sources PREPEND ${CMAKE_CURRENT_LIST_DIR}/)
