#include "formats/rtf/rtf_reader.h"

#include "rtl/text_codec.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <string_view>
#include <unordered_map>

namespace formats {

namespace {

// Word processors cap font names far below this; the cap only keeps a
// hostile font table from growing without end.
constexpr std::size_t kMaxFontNameBytes = 128;
constexpr std::size_t kMaxColorEntries = 4096;
constexpr int kMaxFontSizeHalfPoints = 3276; // 1638 pt, the largest a word processor offers
constexpr int kMaxIndentTwips = 31680; // 22 inches, wider than any page
constexpr int kMaxUnicodeSkip = 255;

using vcl::appendUtf8;
using vcl::CodePage;

// The page a \ansicpg or \cpg names; a page without a table is read as
// Western text.
const CodePage *supportedCodePage(int number)
{
    const CodePage *page = CodePage::find(number);
    return page ? page : &CodePage::windows1252();
}

// The page a font's character set implies; nothing leaves it to the
// document's.
const CodePage *codePageOfCharset(int charset)
{
    switch (charset) {
    case 0:
        return &CodePage::windows1252();
    case 204:
        return &CodePage::windows1251();
    default:
        return nullptr;
    }
}

bool isLetter(std::uint8_t c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isDigit(std::uint8_t c)
{
    return c >= '0' && c <= '9';
}

int hexValue(std::uint8_t c)
{
    if (isDigit(c))
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Text that needs no decoding and holds no character the syntax uses.
bool isPlainAscii(std::uint8_t c)
{
    return c >= 0x20 && c < 0x80 && c != '{' && c != '}' && c != '\\';
}

enum class Destination { Body, FontTable, ColorTable, Skip };

enum class Word {
    Par,
    Line,
    Tab,
    Char,
    Plain,
    Pard,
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
    AlignLeft,
    AlignRight,
    AlignCenter,
    AlignJustify,
    LeftIndent,
    RightIndent,
    FirstIndent,
    SpaceBefore,
    SpaceAfter,
    Unicode,
    UnicodeSkip,
    DefaultFont,
    Ansi,
    AnsiCodePage,
    FontCharset,
    FontCodePage,
    Red,
    Green,
    Blue,
    FontTable,
    ColorTable,
    SkipDestination,
};

struct WordInfo {
    Word word;
    char32_t character = 0; // for Word::Char
};

const std::unordered_map<std::string_view, WordInfo> &words()
{
    static const std::unordered_map<std::string_view, WordInfo> table = [] {
        std::unordered_map<std::string_view, WordInfo> t = {
            { "par", { Word::Par } },
            { "sect", { Word::Par } },
            { "page", { Word::Par } },
            { "row", { Word::Par } },
            { "line", { Word::Line } },
            { "tab", { Word::Tab } },
            { "cell", { Word::Tab } },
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
            { "u", { Word::Unicode } },
            { "uc", { Word::UnicodeSkip } },
            { "deff", { Word::DefaultFont } },
            { "ansi", { Word::Ansi } },
            { "mac", { Word::Ansi } },
            { "pc", { Word::Ansi } },
            { "pca", { Word::Ansi } },
            { "ansicpg", { Word::AnsiCodePage } },
            { "fcharset", { Word::FontCharset } },
            { "cpg", { Word::FontCodePage } },
            { "red", { Word::Red } },
            { "green", { Word::Green } },
            { "blue", { Word::Blue } },
            { "fonttbl", { Word::FontTable } },
            { "colortbl", { Word::ColorTable } },
        };
        // Every kind of underline the writers use; \ulc is the underline's
        // colour and deliberately absent.
        for (std::string_view name : { "ul", "uld", "uldash", "uldashd", "uldashdd", "uldb", "ulhwave", "ulldash",
                 "ulth", "ulthd", "ulthdash", "ulthdashd", "ulthdashdd", "ulthldash", "ululdbwave", "ulw", "ulwave" })
            t.emplace(name, WordInfo { Word::Underline });
        // Destinations whose content is never shown.
        for (std::string_view name :
            { "info", "stylesheet", "pict", "header", "headerl", "headerr", "headerf", "footer", "footerl", "footerr",
                "footerf", "object", "fldinst", "listtable", "listoverridetable", "rsidtbl", "xmlnstbl", "themedata",
                "colorschememapping", "datastore", "latentstyles", "generator", "revtbl", "filetbl", "footnote",
                "annotation", "pgdsctbl", "mmathPr", "objdata", "private", "userprops", "xe", "tc", "ftnsep", "ftnsepc",
                "ftncn", "aftnsep", "aftnsepc", "aftncn", "template", "keywords", "author", "operator", "title",
                "subject", "comment", "doccomm", "nonshppict", "shpinst", "fldtype" })
            t.emplace(name, WordInfo { Word::SkipDestination });
        return t;
    }();
    return table;
}

struct GroupState {
    Destination destination = Destination::Body;

    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    std::optional<int> sizeHalfPoints;
    std::optional<int> font; // unset: the document's default font
    std::optional<std::uint32_t> color;
    std::optional<std::uint32_t> background;

    Alignment alignment = Alignment::Left;
    int leftIndent = 0;
    int rightIndent = 0;
    int firstIndent = 0;
    int spaceBefore = 0;
    int spaceAfter = 0;

    int unicodeSkip = 1;

    void resetCharacter()
    {
        bold = italic = underline = strike = false;
        sizeHalfPoints.reset();
        font.reset();
        color.reset();
        background.reset();
    }
    void resetParagraph()
    {
        alignment = Alignment::Left;
        leftIndent = rightIndent = firstIndent = spaceBefore = spaceAfter = 0;
    }
};

struct FontEntry {
    std::string name;
    const CodePage *codePage = nullptr; // unset: the document's
};

// A font-table entry's memory besides its name: the map's node.
constexpr std::size_t kFontEntryCost = sizeof(std::map<int, FontEntry>::value_type) + 4 * sizeof(void *);

class RtfParser {
public:
    explicit RtfParser(std::span<const std::uint8_t> bytes)
        : in_(bytes)
    {
    }

    std::optional<RichDocument> read();

private:
    GroupState &top() { return stack_.back(); }

    bool openGroup();
    bool closeGroup();
    void readControl();
    void controlWord(std::string_view name, std::optional<int> param);
    void controlSymbol(std::uint8_t c);
    void skipBinary(std::optional<int> length);
    void unicode(int value);
    void textByte(std::uint8_t byte);
    void text(char32_t c);
    void character(char32_t c);
    void bodyText(char32_t c);
    void bodyAscii();
    void endParagraph();
    void storeParagraph(const GroupState &s);
    void finish();
    void commitFont();
    void refreshFormat();
    void startRun();
    void charge(std::size_t bytes);
    static int clampIndent(std::optional<int> param, int low);

    std::span<const std::uint8_t> in_;
    std::size_t pos_ = 0;
    std::vector<GroupState> stack_;
    bool failed_ = false;
    std::size_t cost_ = 0;
    std::size_t runs_ = 0;
    int pendingSkip_ = 0; // fallback characters still to drop after \uN
    vcl::Utf16Joiner utf16_; // joins the halves of a \uN pair

    const CodePage *documentCodePage_ = &CodePage::windows1252();
    std::optional<int> defaultFont_;
    std::map<int, FontEntry> fonts_;
    std::optional<int> fontIndex_; // the font-table entry being read
    FontEntry fontEntry_;
    std::vector<std::optional<std::uint32_t>> colors_;
    int red_ = 0, green_ = 0, blue_ = 0;
    bool colorSet_ = false;

    RichDocument doc_;
    Paragraph paragraph_;
    CharFormat format_;
    const CodePage *codePage_ = &CodePage::windows1252();
    bool formatDirty_ = true;
    bool continueRun_ = false;
};

std::optional<RichDocument> RtfParser::read()
{
    constexpr std::string_view magic = "{\\rtf";
    if (in_.size() < magic.size() || std::memcmp(in_.data(), magic.data(), magic.size()) != 0)
        return std::nullopt;

    while (pos_ < in_.size() && !failed_) {
        const std::uint8_t c = in_[pos_++];
        switch (c) {
        case '{':
            pendingSkip_ = 0;
            if (!openGroup())
                return std::nullopt;
            break;
        case '}':
            pendingSkip_ = 0;
            if (!closeGroup()) {
                finish();
                return failed_ ? std::nullopt : std::optional(std::move(doc_));
            }
            break;
        case '\\':
            readControl();
            break;
        case '\r':
        case '\n':
            break;
        default:
            if (pendingSkip_ > 0)
                --pendingSkip_;
            else if (isPlainAscii(c) && top().destination == Destination::Body)
                bodyAscii();
            else
                textByte(c);
            break;
        }
    }
    if (failed_)
        return std::nullopt;
    // A file cut short: show what it holds, as a rich edit control does.
    finish();
    return failed_ ? std::nullopt : std::optional(std::move(doc_));
}

bool RtfParser::openGroup()
{
    if (stack_.size() >= static_cast<std::size_t>(kMaxRtfGroupDepth))
        return false;
    if (stack_.empty())
        stack_.emplace_back();
    else
        stack_.push_back(stack_.back());
    return true;
}

// False when the outermost group has closed: the document is complete.
bool RtfParser::closeGroup()
{
    if (stack_.size() <= 1)
        return false;
    if (top().destination == Destination::FontTable)
        commitFont();
    stack_.pop_back();
    formatDirty_ = true;
    return true;
}

void RtfParser::readControl()
{
    if (pos_ >= in_.size())
        return;
    const std::uint8_t first = in_[pos_];
    if (isLetter(first)) {
        const std::size_t start = pos_;
        while (pos_ < in_.size() && isLetter(in_[pos_]))
            ++pos_;
        const std::string_view name(reinterpret_cast<const char *>(in_.data()) + start, pos_ - start);

        std::optional<int> param;
        const bool negative = pos_ + 1 < in_.size() && in_[pos_] == '-' && isDigit(in_[pos_ + 1]);
        if (negative)
            ++pos_;
        if (pos_ < in_.size() && isDigit(in_[pos_])) {
            // Saturates: a parameter far out of range means the same as the
            // largest one, and never overflows.
            long long value = 0;
            while (pos_ < in_.size() && isDigit(in_[pos_])) {
                value = std::min(value * 10 + (in_[pos_] - '0'), 1LL << 32);
                ++pos_;
            }
            value = negative ? -value : value;
            param = static_cast<int>(std::clamp<long long>(value, INT32_MIN, INT32_MAX));
        }
        if (pos_ < in_.size() && in_[pos_] == ' ')
            ++pos_;

        if (name == "bin") {
            // The raw bytes are skipped in every destination: they may hold
            // braces and backslashes.
            skipBinary(param);
            if (pendingSkip_ > 0)
                --pendingSkip_;
            return;
        }
        if (pendingSkip_ > 0) {
            --pendingSkip_;
            return;
        }
        controlWord(name, param);
        return;
    }

    ++pos_;
    if (first == '\'') {
        int value = 0;
        int digits = 0;
        while (digits < 2 && pos_ < in_.size() && hexValue(in_[pos_]) >= 0) {
            value = value * 16 + hexValue(in_[pos_++]);
            ++digits;
        }
        if (pendingSkip_ > 0) {
            --pendingSkip_;
            return;
        }
        if (digits > 0)
            textByte(static_cast<std::uint8_t>(value));
        return;
    }
    if (pendingSkip_ > 0) {
        --pendingSkip_;
        return;
    }
    if (first == '\r' || first == '\n')
        controlWord("par", std::nullopt);
    else
        controlSymbol(first);
}

void RtfParser::skipBinary(std::optional<int> length)
{
    const std::size_t left = in_.size() - pos_;
    const std::size_t n = length && *length > 0 ? static_cast<std::size_t>(*length) : 0;
    pos_ += std::min(n, left);
}

void RtfParser::controlSymbol(std::uint8_t c)
{
    switch (c) {
    case '*':
        // An ignorable destination: none that we show is written this way.
        top().destination = Destination::Skip;
        break;
    case '{':
    case '}':
    case '\\':
        text(c);
        break;
    case '~':
        text(0x00A0);
        break;
    case '_':
        text(0x2011);
        break;
    default: // \- optional hyphen, \: index subentry, \| formula: nothing to show
        break;
    }
}

int RtfParser::clampIndent(std::optional<int> param, int low)
{
    return std::clamp(param.value_or(0), low, kMaxIndentTwips);
}

void RtfParser::controlWord(std::string_view name, std::optional<int> param)
{
    GroupState &s = top();
    if (s.destination == Destination::Skip)
        return;
    const auto found = words().find(name);
    if (found == words().end())
        return;
    const WordInfo info = found->second;
    const bool on = param.value_or(1) != 0;

    if (s.destination == Destination::FontTable) {
        switch (info.word) {
        case Word::Font:
            commitFont();
            if (param)
                fontIndex_ = *param;
            break;
        case Word::FontCharset:
            if (param)
                fontEntry_.codePage = codePageOfCharset(*param);
            break;
        case Word::FontCodePage:
            if (param)
                fontEntry_.codePage = supportedCodePage(*param);
            break;
        case Word::Unicode:
            if (param)
                unicode(*param);
            break;
        case Word::UnicodeSkip:
            s.unicodeSkip = std::clamp(param.value_or(1), 0, kMaxUnicodeSkip);
            break;
        case Word::SkipDestination:
            s.destination = Destination::Skip;
            break;
        default:
            break;
        }
        return;
    }
    if (s.destination == Destination::ColorTable) {
        const int component = std::clamp(param.value_or(0), 0, 255);
        switch (info.word) {
        case Word::Red:
            red_ = component;
            colorSet_ = true;
            break;
        case Word::Green:
            green_ = component;
            colorSet_ = true;
            break;
        case Word::Blue:
            blue_ = component;
            colorSet_ = true;
            break;
        case Word::SkipDestination:
            s.destination = Destination::Skip;
            break;
        default:
            break;
        }
        return;
    }

    formatDirty_ = true;
    const auto colorAt = [this](std::optional<int> index) -> std::optional<std::optional<std::uint32_t>> {
        if (!index || *index < 0 || static_cast<std::size_t>(*index) >= colors_.size())
            return std::nullopt;
        return colors_[*index];
    };
    switch (info.word) {
    case Word::Par:
        endParagraph();
        break;
    case Word::Line:
        text('\n');
        break;
    case Word::Tab:
        text('\t');
        break;
    case Word::Char:
        text(info.character);
        break;
    case Word::Plain:
        s.resetCharacter();
        break;
    case Word::Pard:
        s.resetParagraph();
        break;
    case Word::Bold:
        s.bold = on;
        break;
    case Word::Italic:
        s.italic = on;
        break;
    case Word::Underline:
        s.underline = on;
        break;
    case Word::UnderlineNone:
        s.underline = false;
        break;
    case Word::Strike:
        s.strike = on;
        break;
    case Word::FontSize:
        if (param && *param > 0 && *param <= kMaxFontSizeHalfPoints)
            s.sizeHalfPoints = *param;
        break;
    case Word::Font:
        if (param && fonts_.contains(*param))
            s.font = *param;
        break;
    case Word::Color:
        if (const auto color = colorAt(param))
            s.color = *color;
        break;
    case Word::Highlight:
        if (param == 0)
            s.background.reset();
        else if (const auto color = colorAt(param))
            s.background = *color;
        break;
    case Word::Background:
        if (const auto color = colorAt(param))
            s.background = *color;
        break;
    case Word::AlignLeft:
        s.alignment = Alignment::Left;
        break;
    case Word::AlignRight:
        s.alignment = Alignment::Right;
        break;
    case Word::AlignCenter:
        s.alignment = Alignment::Center;
        break;
    case Word::AlignJustify:
        s.alignment = Alignment::Justify;
        break;
    case Word::LeftIndent:
        s.leftIndent = clampIndent(param, -kMaxIndentTwips);
        break;
    case Word::RightIndent:
        s.rightIndent = clampIndent(param, -kMaxIndentTwips);
        break;
    case Word::FirstIndent:
        s.firstIndent = clampIndent(param, -kMaxIndentTwips);
        break;
    case Word::SpaceBefore:
        s.spaceBefore = clampIndent(param, 0);
        break;
    case Word::SpaceAfter:
        s.spaceAfter = clampIndent(param, 0);
        break;
    case Word::Unicode:
        if (param)
            unicode(*param);
        break;
    case Word::UnicodeSkip:
        s.unicodeSkip = std::clamp(param.value_or(1), 0, kMaxUnicodeSkip);
        break;
    case Word::DefaultFont:
        if (param)
            defaultFont_ = *param;
        break;
    case Word::Ansi:
        documentCodePage_ = &CodePage::windows1252();
        break;
    case Word::AnsiCodePage:
        if (param)
            documentCodePage_ = supportedCodePage(*param);
        break;
    case Word::FontTable:
        s.destination = Destination::FontTable;
        fontIndex_.reset();
        fontEntry_ = {};
        break;
    case Word::ColorTable:
        s.destination = Destination::ColorTable;
        red_ = green_ = blue_ = 0;
        colorSet_ = false;
        break;
    case Word::SkipDestination:
        s.destination = Destination::Skip;
        break;
    case Word::FontCharset:
    case Word::FontCodePage:
    case Word::Red:
    case Word::Green:
    case Word::Blue:
        break;
    }
}

void RtfParser::unicode(int value)
{
    pendingSkip_ = top().unicodeSkip;
    // Writers put characters above 32767 as negative numbers.
    if (value < 0)
        value += 0x10000;
    if (value <= 0 || value > 0xFFFF)
        return;
    utf16_.put(static_cast<char16_t>(value), [this](char32_t c) { character(c); });
}

void RtfParser::textByte(std::uint8_t byte)
{
    switch (top().destination) {
    case Destination::Body:
        if (byte >= 0x80) {
            refreshFormat();
            text(codePage_->toUnicode(byte));
        } else {
            text(byte);
        }
        break;
    case Destination::FontTable:
        text((fontEntry_.codePage ? fontEntry_.codePage : documentCodePage_)->toUnicode(byte));
        break;
    case Destination::ColorTable:
        text(byte);
        break;
    case Destination::Skip:
        break;
    }
}

void RtfParser::text(char32_t c)
{
    utf16_.end([this](char32_t replacement) { character(replacement); });
    character(c);
}

void RtfParser::character(char32_t c)
{
    switch (top().destination) {
    case Destination::Body:
        bodyText(c);
        break;
    case Destination::FontTable:
        if (c == ';')
            commitFont();
        else if (fontEntry_.name.size() < kMaxFontNameBytes && c >= 0x20)
            appendUtf8(fontEntry_.name, c);
        break;
    case Destination::ColorTable:
        if (c == ';' && colors_.size() < kMaxColorEntries) {
            // An entry with no components is "auto": the box's own colour.
            if (colorSet_)
                colors_.push_back(static_cast<std::uint32_t>(red_ << 16 | green_ << 8 | blue_));
            else
                colors_.push_back(std::nullopt);
            red_ = green_ = blue_ = 0;
            colorSet_ = false;
        }
        break;
    case Destination::Skip:
        break;
    }
}

void RtfParser::bodyText(char32_t c)
{
    if (c < 0x20 && c != '\t' && c != '\n')
        return;
    refreshFormat();
    if (!continueRun_) {
        startRun();
        continueRun_ = true;
    }
    std::string &out = paragraph_.runs.back().text;
    const std::size_t before = out.size();
    appendUtf8(out, c);
    charge(out.size() - before);
}

// Takes the whole stretch of plain text that starts just before pos_ at
// once: most of a description is such text.
void RtfParser::bodyAscii()
{
    const std::size_t start = pos_ - 1;
    while (pos_ < in_.size() && isPlainAscii(in_[pos_]))
        ++pos_;
    utf16_.end([this](char32_t replacement) { bodyText(replacement); });
    const std::size_t length = pos_ - start;
    if (cost_ + length > kMaxDocumentBytes) {
        failed_ = true;
        return;
    }
    refreshFormat();
    if (!continueRun_) {
        startRun();
        continueRun_ = true;
    }
    paragraph_.runs.back().text.append(reinterpret_cast<const char *>(in_.data()) + start, length);
    charge(length);
}

void RtfParser::startRun()
{
    charge(sizeof(TextRun) + (format_.fontFamily ? format_.fontFamily->size() : 0));
    if (++runs_ > kMaxRtfRuns)
        failed_ = true;
    paragraph_.runs.push_back(TextRun { {}, format_ });
}

void RtfParser::refreshFormat()
{
    if (!formatDirty_)
        return;
    formatDirty_ = false;
    const GroupState &s = top();
    CharFormat f;
    f.bold = s.bold;
    f.italic = s.italic;
    f.underline = s.underline;
    f.strike = s.strike;
    f.sizeHalfPoints = s.sizeHalfPoints;
    f.color = s.color;
    f.background = s.background;
    codePage_ = documentCodePage_;
    const std::optional<int> fontIndex = s.font ? s.font : defaultFont_;
    if (fontIndex) {
        if (const auto font = fonts_.find(*fontIndex); font != fonts_.end()) {
            if (!font->second.name.empty())
                f.fontFamily = font->second.name;
            if (font->second.codePage)
                codePage_ = font->second.codePage;
        }
    }
    continueRun_ = continueRun_ && paragraph_.runs.back().format == f;
    format_ = std::move(f);
}

void RtfParser::endParagraph()
{
    if (top().destination == Destination::Body)
        storeParagraph(top());
}

void RtfParser::storeParagraph(const GroupState &s)
{
    paragraph_.alignment = s.alignment;
    paragraph_.leftIndentTwips = s.leftIndent;
    paragraph_.rightIndentTwips = s.rightIndent;
    paragraph_.firstIndentTwips = s.firstIndent;
    paragraph_.spaceBeforeTwips = s.spaceBefore;
    paragraph_.spaceAfterTwips = s.spaceAfter;
    charge(sizeof(Paragraph));
    doc_.paragraphs.push_back(std::move(paragraph_));
    paragraph_ = Paragraph {};
    continueRun_ = false;
}

void RtfParser::finish()
{
    // The last paragraph mark of a file is the document's own closing mark,
    // not an empty line after it: a file saved and opened again keeps its
    // line count.
    if (!paragraph_.runs.empty() || doc_.paragraphs.empty())
        storeParagraph(top());
}

void RtfParser::commitFont()
{
    if (fontIndex_) {
        FontEntry entry = std::move(fontEntry_);
        const auto last = entry.name.find_last_not_of(' ');
        entry.name.erase(last == std::string::npos ? 0 : last + 1);
        entry.name.erase(0, entry.name.find_first_not_of(' '));
        // The table is part of what the document holds: a table of bare
        // entries would otherwise grow without limit.
        const auto [slot, added] = fonts_.try_emplace(*fontIndex_);
        if (added)
            charge(kFontEntryCost);
        charge(entry.name.size());
        slot->second = std::move(entry);
    }
    fontIndex_.reset();
    fontEntry_ = {};
}

void RtfParser::charge(std::size_t bytes)
{
    cost_ += bytes;
    if (cost_ > kMaxDocumentBytes)
        failed_ = true;
}

} // namespace

std::optional<RichDocument> readRtf(std::span<const std::uint8_t> bytes)
{
    return RtfParser(bytes).read();
}

} // namespace formats
