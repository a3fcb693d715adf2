# The sources of orvento_formats, one a line; the fuzz build (fuzz/)
# compiles the same list.
set(orvento_formats_sources
    raster.cpp
    picture_kind.cpp
    bmp_reader.cpp
    icon_reader.cpp
    jpeg_reader.cpp
    scale.cpp
    scale_kernels.cpp
    scale_kernels_x86.cpp
    rich_text.cpp
    rtf/rtf_reader.cpp
    rtf/rtf_parser.cpp
    rtf/lexer.cpp
    rtf/control_words.cpp
    rtf/code_pages.cpp
    rtf/body.cpp
    rtf/font_table.cpp
    rtf/color_table.cpp
    rtf/numbering.cpp
    rtf/list_table.cpp
    rtf/paragraph_builder.cpp
    rtf/symbol_fonts.cpp
    rtf/table_builder.cpp
    rtf/picture_destination.cpp
    plain_text_reader.cpp
    metafile/metafile_reader.cpp
    metafile/player.cpp
    metafile/enhanced.cpp
    metafile/placeable.cpp
    metafile/paint_cost.cpp
)
list(TRANSFORM orvento_formats_sources PREPEND ${CMAKE_CURRENT_LIST_DIR}/)
