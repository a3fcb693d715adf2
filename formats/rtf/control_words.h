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
    NumberTextBefore,
    NumberTextAfter,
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
    // Destinations
    FontTable,
    ColorTable,
    SkipDestination,
    FieldResult,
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
