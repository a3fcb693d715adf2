#pragma once

// The control words the rich-text reader acts on, by name. Every other word
// is ignored wherever it stands.

#include <optional>
#include <string_view>

namespace formats::rtf {

enum class Word {
    // Text
    Par,
    Line,
    Tab,
    Char,
    Unicode,
    UnicodeSkip,
    // Character format
    Plain,
    Bold,
    Italic,
    Underline,
    UnderlineNone,
    Strike,
    FontSize,
    Font,
    Color,
    Highlight,
    Background,
    Super,
    Sub,
    NoSuperSub,
    Up,
    Down,
    Caps,
    SmallCaps,
    // Paragraph format
    Pard,
    AlignLeft,
    AlignRight,
    AlignCenter,
    AlignJustify,
    LeftIndent,
    RightIndent,
    FirstIndent,
    SpaceBefore,
    SpaceAfter,
    TabCenter,
    TabRight,
    TabDecimal,
    TabPosition,
    LineSpacing,
    LineMultiple,
    ListLevel,
    ListOverride,
    DefaultTab,
    // List text and the numbering of old-style lists (\pn)
    ListText,
    Numbering,
    NumberingBullet,
    NumberingBody,
    NumberingLevel,
    NumberDecimal,
    NumberUpperLetter,
    NumberLowerLetter,
    NumberUpperRoman,
    NumberLowerRoman,
    NumberStart,
    NumberPrevious,
    NumberTextBefore,
    NumberTextAfter,
    // The list table (list_table.h)
    ListTable,
    List,
    ListLevelEntry,
    LevelNumberFormat,
    LevelStart,
    LevelText,
    LevelNumbers,
    ListId,
    ListOverrideEntry,
    // The document's code page and default font
    DefaultFont,
    Ansi,
    Mac,
    Pc,
    Pca,
    AnsiCodePage,
    // Font-table and colour-table entries
    FontCharset,
    FontCodePage,
    FontAlternate,
    Red,
    Green,
    Blue,
    // Tables (table_builder.h)
    RowDefaults,
    CellEnd,
    RowEnd,
    CellEdge,
    InTable,
    TableDepth,
    NestedCellEnd,
    NestedRowEnd,
    NestedTableProperties,
    CellBorderTop,
    CellBorderLeft,
    CellBorderBottom,
    CellBorderRight,
    OtherBorder, // a row's or paragraph's border: its style words are not a cell's
    BorderStyle,
    BorderNone,
    BorderWidth,
    BorderColor,
    CellShading,
    CellPaddingTop,
    CellPaddingLeft,
    CellPaddingBottom,
    CellPaddingRight,
    RowGap,
    RowLeft,
    RowAlignLeft,
    RowAlignCenter,
    RowAlignRight,
    RowHeight,
    CellMergeFirst,
    CellMergeNext,
    CellVerticalMergeFirst,
    CellVerticalMergeNext,
    CellAlignTop,
    CellAlignCenter,
    CellAlignBottom,
    // Pictures (picture_destination.h)
    Picture,
    ShapePicture,
    NonShapePicture,
    ShapeInstance,
    PictureFormatPng,
    PictureFormatJpeg,
    PictureFormatDib,
    PictureFormatDdb,
    PictureFormatWmf,
    PictureFormatEmf,
    PictureFormatOther,
    PictureWidth,
    PictureHeight,
    PictureGoalWidth,
    PictureGoalHeight,
    PictureScaleX,
    PictureScaleY,
    PictureCropLeft,
    PictureCropTop,
    PictureCropRight,
    PictureCropBottom,
    ShapeLeft,
    ShapeTop,
    ShapeRight,
    ShapeBottom,
    // Destinations
    FontTable,
    ColorTable,
    SkipDestination,
    FieldResult,
    // Footnotes: the note's group and the number that marks it
    Footnote,
    FootnoteMark,
};

struct WordInfo {
    Word word;
    char32_t character = 0; // for Word::Char
};

// Whether a destination written as ignorable ({\*\word ...}) is one the
// reader reads all the same; every other such group is skipped.
bool readsStarred(Word word);

// Nothing for a word the reader does not know.
std::optional<WordInfo> findWord(std::string_view name);

} // namespace formats::rtf
