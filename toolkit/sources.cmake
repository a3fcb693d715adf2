# The sources of orvento_toolkit, one a line; the fuzz build (fuzz/)
# compiles the same list.
set(orvento_toolkit_sources
    toolkit_setup.cpp
    rich_text_view.cpp
    font_families.cpp
    rich_text_pictures.cpp
    graphics.cpp
    control.cpp
    boundary.cpp
    application.cpp
    form.cpp
    picture.cpp
    metafile.cpp
    image.cpp
    rich_edit.cpp
    accessibility.cpp
    # labels, panels, flat buttons, actions, list boxes
    label.cpp
    panel.cpp
    speed_button.cpp
    action.cpp
    list_box.cpp
)
# What the window manager is told beyond Qt's own hints: one source per platform.
if(WIN32)
    list(APPEND orvento_toolkit_sources x11_window_windows.cpp)
else()
    list(APPEND orvento_toolkit_sources x11_window.cpp)
endif()
list(TRANSFORM orvento_toolkit_sources PREPEND ${CMAKE_CURRENT_LIST_DIR}/)
