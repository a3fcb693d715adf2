# The Windows build (cross-built by scripts/windows): both programs carry the
# program icon as MAINICON and a version resource; the brochure is a windowed
# program, the checker a console one. `cpack` packs them with the agency's
# README and the empty folder the data files go into as a zip.

set(windows_dir ${CMAKE_CURRENT_LIST_DIR})
# The icon the built-in artwork holds (assets/ draws it at build time).
set(rc_icon ${PROJECT_BINARY_DIR}/assets/generated/AppIcon.ico)
# The product's name in both programs' version resources; a resource script
# doubles a quote.
string(REPLACE "\"" "\"\"" rc_title "${ORVENTO_TITLE}")

function(orvento_windows_resources target description)
    set(rc_name ${target})
    set(rc_description "${description}")
    set(rc ${CMAKE_CURRENT_BINARY_DIR}/${target}.rc)
    set(rc_manifest ${CMAKE_CURRENT_BINARY_DIR}/${target}.manifest)
    configure_file(${windows_dir}/orvento.manifest.in ${rc_manifest} @ONLY)
    configure_file(${windows_dir}/orvento.rc.in ${rc} @ONLY)
    target_sources(${target} PRIVATE ${rc})
    set_source_files_properties(${rc} TARGET_DIRECTORY ${target} PROPERTIES
        OBJECT_DEPENDS "${rc_icon};${rc_manifest}")
    # The header's minimum is what the imports and Qt 6 need: Windows 10.
    target_link_options(${target} PRIVATE
        -Wl,--major-os-version,10 -Wl,--minor-os-version,0
        -Wl,--major-subsystem-version,10 -Wl,--minor-subsystem-version,0)
    # The icon is drawn by the assets' generator; build it first.
    add_dependencies(${target} orvento_assets)
endfunction()

# The description is what Windows names the program by, in its taskbar
# button's menu and in the task manager. For the brochure, its title.
orvento_windows_resources(orvento "${rc_title}")
orvento_windows_resources(orvento-check "ОРВЕНТО: проверка файлов данных")
set_target_properties(orvento PROPERTIES WIN32_EXECUTABLE ON)
# The checker lays the brochure's windows out off screen.
qt_import_plugins(orvento-check INCLUDE Qt6::QOffscreenIntegrationPlugin)

# Qt's own texts in Russian (the description's menu, say), built in: its
# translation of the Qt the program is built with, and a qt.conf that points
# Qt's translations folder at it.
set(qt_ru /usr/share/qt6/translations/qtbase_ru.qm)
if(NOT EXISTS ${qt_ru})
    message(FATAL_ERROR "${qt_ru} is missing: install qt6-translations-l10n (scripts/setup does)")
endif()
set_source_files_properties(${qt_ru} PROPERTIES QT_RESOURCE_ALIAS i18n/qtbase_ru.qm)
set_source_files_properties(${windows_dir}/qt.conf PROPERTIES QT_RESOURCE_ALIAS qt/etc/qt.conf)
qt_add_resources(orvento orvento_windows_qt PREFIX / FILES ${qt_ru} ${windows_dir}/qt.conf)

# The zip: the two programs and README.txt at its top, no folder around
# them, so that unpacked into C:\ORVENTO they stand in C:\ORVENTO. The data
# files go beside orvento.exe: a double-click starts a program in its own
# folder, which is the brochure's working folder then.
install(TARGETS orvento orvento-check RUNTIME DESTINATION .)
# README.txt in UTF-8 with a byte-order mark and CRLF lines: older Notepads
# take a file without the mark for the ANSI code page.
file(READ ${windows_dir}/README.txt readme_text)
string(CONFIGURE "${readme_text}" readme_text @ONLY)
string(REPLACE "\n" "\r\n" readme_text "${readme_text}")
string(ASCII 239 187 191 bom)
file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/README.txt "${bom}${readme_text}")
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/README.txt DESTINATION .)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME orvento)
set(CPACK_PACKAGE_VENDOR "ОРВЕНТО")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_SYSTEM_NAME windows)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
set(CPACK_STRIP_FILES ON)
include(CPack)
