#include "formats/rtf/control_words.h"

#include <unordered_map>

namespace formats::rtf {

namespace {

const std::unordered_map<std::string_view, WordInfo> &words()
{
    static const std::unordered_map<std::string_view, WordInfo> table = [] {
        std::unordered_map<std::string_view, WordInfo> t = {
            { "par", { Word::Par } },
            { "sect", { Word::Par } },
            { "page", { Word::Par } },
            { "line", { Word::Line } },
            { "tab", { Word::Tab } },
            { "emdash", { Word::Char, 0x2014 } },
            { "endash", { Word::Char, 0x2013 } },
            { "emspace", { Word::Char, 0x2003 } },
            { "enspace", { Word::Char, 0x2002 } },
            { "qmspace", { Word::Char, 0x2005 } },
            { "bullet", { Word::Char, 0x2022 } },
            { "lquote", { Word::Char, 0x2018 } },
            { "rquote", { Word::Char, 0x2019 } },
            { "ldblquote", { Word::Char, 0x201C } },
            { "rdblquote", { Word::Char, 0x201D } },
            { "zwj", { Word::Char, 0x200D } },
            { "zwnj", { Word::Char, 0x200C } },
            { "ltrmark", { Word::Char, 0x200E } },
            { "rtlmark", { Word::Char, 0x200F } },
            { "plain", { Word::Plain } },
            { "pard", { Word::Pard } },
            { "b", { Word::Bold } },
            { "i", { Word::Italic } },
            { "ulnone", { Word::UnderlineNone } },
            { "strike", { Word::Strike } },
            { "striked", { Word::Strike } },
            { "fs", { Word::FontSize } },
            { "f", { Word::Font } },
            { "cf", { Word::Color } },
            { "highlight", { Word::Highlight } },
            { "cb", { Word::Background } },
            { "chcbpat", { Word::Background } },
            { "ql", { Word::AlignLeft } },
            { "qr", { Word::AlignRight } },
            { "qc", { Word::AlignCenter } },
            { "qj", { Word::AlignJustify } },
            { "qd", { Word::AlignJustify } },
            { "li", { Word::LeftIndent } },
            { "lin", { Word::LeftIndent } },
            { "ri", { Word::RightIndent } },
            { "rin", { Word::RightIndent } },
            { "fi", { Word::FirstIndent } },
            { "sb", { Word::SpaceBefore } },
            { "sa", { Word::SpaceAfter } },
            { "falt", { Word::FontAlternate } },
            { "super", { Word::Super } },
            { "sub", { Word::Sub } },
            { "nosupersub", { Word::NoSuperSub } },
            { "up", { Word::Up } },
            { "dn", { Word::Down } },
            { "caps", { Word::Caps } },
            { "scaps", { Word::SmallCaps } },
            { "tqc", { Word::TabCenter } },
            { "tqr", { Word::TabRight } },
            { "tqdec", { Word::TabDecimal } },
            { "tx", { Word::TabPosition } },
            { "sl", { Word::LineSpacing } },
            { "slmult", { Word::LineMultiple } },
            { "ilvl", { Word::ListLevel } },
            { "ls", { Word::ListOverride } },
            { "deftab", { Word::DefaultTab } },
            { "listtext", { Word::ListText } },
            { "pntext", { Word::ListText } },
            { "pn", { Word::Numbering } },
            { "pnlvlblt", { Word::NumberingBullet } },
            { "pnlvlbody", { Word::NumberingBody } },
            { "pnlvl", { Word::NumberingLevel } },
            { "pndec", { Word::NumberDecimal } },
            { "pnucltr", { Word::NumberUpperLetter } },
            { "pnlcltr", { Word::NumberLowerLetter } },
            { "pnucrm", { Word::NumberUpperRoman } },
            { "pnlcrm", { Word::NumberLowerRoman } },
            { "pnstart", { Word::NumberStart } },
            { "pnprev", { Word::NumberPrevious } },
            { "pntxtb", { Word::NumberTextBefore } },
            { "pntxta", { Word::NumberTextAfter } },
            { "listtable", { Word::ListTable } },
            { "listoverridetable", { Word::ListTable } },
            { "list", { Word::List } },
            { "listlevel", { Word::ListLevelEntry } },
            { "levelnfc", { Word::LevelNumberFormat } },
            { "levelnfcn", { Word::LevelNumberFormat } },
            { "levelstartat", { Word::LevelStart } },
            { "leveltext", { Word::LevelText } },
            { "levelnumbers", { Word::LevelNumbers } },
            { "listid", { Word::ListId } },
            { "listoverride", { Word::ListOverrideEntry } },
            { "fldrslt", { Word::FieldResult } },
            { "footnote", { Word::Footnote } },
            { "chftn", { Word::FootnoteMark } },
            { "u", { Word::Unicode } },
            { "uc", { Word::UnicodeSkip } },
            { "deff", { Word::DefaultFont } },
            { "ansi", { Word::Ansi } },
            { "mac", { Word::Mac } },
            { "pc", { Word::Pc } },
            { "pca", { Word::Pca } },
            { "ansicpg", { Word::AnsiCodePage } },
            { "fcharset", { Word::FontCharset } },
            { "cpg", { Word::FontCodePage } },
            { "red", { Word::Red } },
            { "green", { Word::Green } },
            { "blue", { Word::Blue } },
            { "trowd", { Word::RowDefaults } },
            { "cell", { Word::CellEnd } },
            { "row", { Word::RowEnd } },
            { "cellx", { Word::CellEdge } },
            { "intbl", { Word::InTable } },
            { "itap", { Word::TableDepth } },
            // A table in a table's cell; one nested deeper is shown in its
            // outer cell, a cell a tab.
            { "nestcell", { Word::NestedCellEnd } },
            { "nestrow", { Word::NestedRowEnd } },
            { "nesttableprops", { Word::NestedTableProperties } },
            { "clbrdrt", { Word::CellBorderTop } },
            { "clbrdrl", { Word::CellBorderLeft } },
            { "clbrdrb", { Word::CellBorderBottom } },
            { "clbrdrr", { Word::CellBorderRight } },
            { "brdrnone", { Word::BorderNone } },
            { "brdrnil", { Word::BorderNone } },
            { "brdrw", { Word::BorderWidth } },
            { "brdrcf", { Word::BorderColor } },
            { "clcbpat", { Word::CellShading } },
            { "clpadt", { Word::CellPaddingTop } },
            { "clpadl", { Word::CellPaddingLeft } },
            { "clpadb", { Word::CellPaddingBottom } },
            { "clpadr", { Word::CellPaddingRight } },
            { "trgaph", { Word::RowGap } },
            { "trleft", { Word::RowLeft } },
            { "trql", { Word::RowAlignLeft } },
            { "trqc", { Word::RowAlignCenter } },
            { "trqr", { Word::RowAlignRight } },
            { "trrh", { Word::RowHeight } },
            { "clmgf", { Word::CellMergeFirst } },
            { "clmrg", { Word::CellMergeNext } },
            { "clvmgf", { Word::CellVerticalMergeFirst } },
            { "clvmrg", { Word::CellVerticalMergeNext } },
            { "clvertalt", { Word::CellAlignTop } },
            { "clvertalc", { Word::CellAlignCenter } },
            { "clvertalb", { Word::CellAlignBottom } },
            { "pict", { Word::Picture } },
            { "shppict", { Word::ShapePicture } },
            { "nonshppict", { Word::NonShapePicture } },
            { "shprslt", { Word::NonShapePicture } },
            { "shpinst", { Word::ShapeInstance } },
            { "pngblip", { Word::PictureFormatPng } },
            { "jpegblip", { Word::PictureFormatJpeg } },
            { "dibitmap", { Word::PictureFormatDib } },
            { "wbitmap", { Word::PictureFormatDdb } },
            { "wmetafile", { Word::PictureFormatWmf } },
            { "emfblip", { Word::PictureFormatEmf } },
            { "macpict", { Word::PictureFormatOther } },
            { "pmmetafile", { Word::PictureFormatOther } },
            { "picw", { Word::PictureWidth } },
            { "pich", { Word::PictureHeight } },
            { "picwgoal", { Word::PictureGoalWidth } },
            { "pichgoal", { Word::PictureGoalHeight } },
            { "picscalex", { Word::PictureScaleX } },
            { "picscaley", { Word::PictureScaleY } },
            { "piccropl", { Word::PictureCropLeft } },
            { "piccropt", { Word::PictureCropTop } },
            { "piccropr", { Word::PictureCropRight } },
            { "piccropb", { Word::PictureCropBottom } },
            { "shpleft", { Word::ShapeLeft } },
            { "shptop", { Word::ShapeTop } },
            { "shpright", { Word::ShapeRight } },
            { "shpbottom", { Word::ShapeBottom } },
            { "fonttbl", { Word::FontTable } },
            { "colortbl", { Word::ColorTable } },
        };
        // Every kind of underline the writers use; \ulc is the underline's
        // colour and deliberately absent.
        for (std::string_view name : { "ul", "uld", "uldash", "uldashd", "uldashdd", "uldb", "ulhwave", "ulldash",
                 "ulth", "ulthd", "ulthdash", "ulthdashd", "ulthdashdd", "ulthldash", "ululdbwave", "ulw", "ulwave" })
            t.emplace(name, WordInfo { Word::Underline });
        // The line styles of a border; each draws as a plain line.
        for (std::string_view name : { "brdrs", "brdrth", "brdrsh", "brdrdb", "brdrdot", "brdrdash", "brdrhair",
                 "brdrdashsm", "brdrdashd", "brdrdashdd", "brdrtriple", "brdrwavy", "brdrinset", "brdroutset" })
            t.emplace(name, WordInfo { Word::BorderStyle });
        for (std::string_view name : { "trbrdrt", "trbrdrl", "trbrdrb", "trbrdrr", "trbrdrh", "trbrdrv", "brdrt",
                 "brdrl", "brdrb", "brdrr", "brdrbtw", "brdrbar", "box", "clbrdrdgl", "clbrdrdgr" })
            t.emplace(name, WordInfo { Word::OtherBorder });
        // Destinations whose content is never shown.
        for (std::string_view name : { "info", "stylesheet", "header", "headerl", "headerr", "headerf", "footer",
                 "footerl", "footerr", "footerf", "object", "fldinst", "nonesttables", "lfolevel", "listname",
                 "rsidtbl", "xmlnstbl", "themedata", "colorschememapping", "datastore", "latentstyles", "generator",
                 "revtbl", "filetbl", "annotation", "pgdsctbl", "mmathPr", "objdata", "private", "userprops", "xe",
                 "tc", "ftnsep", "ftnsepc", "ftncn", "aftnsep", "aftnsepc", "aftncn", "template", "keywords", "author",
                 "operator", "title", "subject", "comment", "doccomm", "fldtype", "picprop", "blipuid" })
            t.emplace(name, WordInfo { Word::SkipDestination });
        return t;
    }();
    return table;
}

} // namespace

bool readsStarred(Word word)
{
    return word == Word::FontAlternate || word == Word::FieldResult || word == Word::Numbering || word == Word::Footnote
        || word == Word::ListTable || word == Word::NestedTableProperties;
}

std::optional<WordInfo> findWord(std::string_view name)
{
    const auto found = words().find(name);
    if (found == words().end())
        return std::nullopt;
    return found->second;
}

} // namespace formats::rtf
