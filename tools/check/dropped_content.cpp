#include "tools/check/dropped_content.h"

#include "formats/rtf/lexer.h"
#include "formats/rtf/rtf_reader.h"
#include "rtl/text_codec.h"

#include <algorithm>
#include <optional>
#include <string_view>

namespace datacheck {

namespace {

using formats::rtf::Token;

// What a group is, from the first control word in it.
enum class Kind { Other, Skipped, Field, Instruction, Result, Object, ObjectClass, TextBox };

// Where the text of a group goes.
enum class Target { None, Instruction, Result, ObjectClass, TextBox };

struct Frame {
    Kind kind = Kind::Other;
    Target target = Target::None;
    bool dropped = false; // inside something the box leaves out already
    bool named = false; // the first control word is read
    bool starred = false;
    bool counted = false; // a text box the report counts
    int field = -1; // the open field this group belongs to
    int unicodeSkip = 1; // \ucN
};

struct OpenField {
    std::string instruction;
    bool result = false; // the result holds something to show
};

// Destinations the box never shows, whose text is no content: tables of
// fonts and styles, the document's facts, headers and footers, a shape's
// properties, a picture's data.
bool skippedDestination(std::string_view word)
{
    static constexpr std::string_view kSkipped[] = { "fonttbl", "colortbl", "stylesheet", "info", "header", "headerl",
        "headerr", "headerf", "footer", "footerl", "footerr", "footerf", "listtable", "listoverridetable", "sn", "sv",
        "pict", "annotation", "atnid", "atnauthor", "xe", "tc", "ftnsep", "ftnsepc", "aftnsep", "aftnsepc" };
    return std::find(std::begin(kSkipped), std::end(kSkipped), word) != std::end(kSkipped);
}

// Starred destinations the box shows all the same: a shape's picture and a
// footnote (shown after the text).
bool readStarred(std::string_view word)
{
    return word == "shpinst" || word == "shppict" || word == "footnote";
}

class Scanner {
public:
    explicit Scanner(std::span<const std::uint8_t> rtf)
        : lexer_(rtf)
    {
    }

    DroppedContent run()
    {
        for (Token t = lexer_.next(); t.kind != Token::End; t = lexer_.next()) {
            switch (t.kind) {
            case Token::OpenGroup:
                open();
                break;
            case Token::CloseGroup:
                close();
                break;
            case Token::Symbol:
                symbol(*t.byte);
                break;
            case Token::Word:
                word(t.name, t.param);
                break;
            case Token::HexByte:
                nameGroup();
                character(page_->toUnicode(*t.byte), true);
                break;
            case Token::Byte:
                nameGroup();
                if (*t.byte >= 0x20)
                    character(page_->toUnicode(*t.byte), true);
                break;
            default:
                break;
            }
        }
        return std::move(found_);
    }

private:
    Frame &top() { return frames_.back(); }

    void open()
    {
        nameGroup();
        // Deeper than the reader takes, nothing more is read.
        if (frames_.size() > static_cast<std::size_t>(formats::kMaxRtfGroupDepth))
            return;
        Frame frame = frames_.empty() ? Frame {} : top();
        frame.kind = Kind::Other;
        frame.named = frame.starred = frame.counted = false;
        frames_.push_back(frame);
    }

    void close()
    {
        if (frames_.size() <= 1)
            return;
        const Frame frame = top();
        frames_.pop_back();
        if (frame.kind == Kind::Field && frame.field >= 0 && static_cast<std::size_t>(frame.field) < fields_.size()) {
            const OpenField field = fields_[static_cast<std::size_t>(frame.field)];
            fields_.resize(static_cast<std::size_t>(frame.field));
            if (!frame.dropped && !field.result && found_.emptyFieldCount++ < static_cast<int>(DroppedContent::kNamed))
                found_.emptyFields.push_back(openingWords(field.instruction, 8, 80));
        } else if (frame.kind == Kind::TextBox && frame.counted && !openingWords(textBox_).empty()) {
            if (found_.textBoxes++ == 0)
                found_.firstTextBox = openingWords(textBox_);
        }
    }

    // A group's first control word says what it is; text or a group before
    // any makes it a plain group.
    void nameGroup(std::string_view word = {})
    {
        if (frames_.empty() || top().named)
            return;
        Frame &frame = top();
        frame.named = true;
        const bool dropped = frame.dropped;
        if (word == "field") {
            frame.kind = Kind::Field;
            frame.field = static_cast<int>(fields_.size());
            fields_.emplace_back();
        } else if (word == "fldinst" && frame.field >= 0) {
            frame.kind = Kind::Instruction;
            frame.target = Target::Instruction;
        } else if (word == "fldrslt" && frame.field >= 0) {
            frame.kind = Kind::Result;
            frame.target = Target::Result;
        } else if (word == "object") {
            frame.kind = Kind::Object;
            frame.dropped = true;
            objectNamed_ = !dropped && found_.objectCount++ < static_cast<int>(DroppedContent::kNamed);
            if (objectNamed_)
                found_.objects.emplace_back();
        } else if (word == "objclass" && objectNamed_) {
            frame.kind = Kind::ObjectClass;
            frame.target = Target::ObjectClass;
        } else if (word == "shptxt") {
            frame.kind = Kind::TextBox;
            frame.target = Target::TextBox;
            frame.dropped = true;
            frame.counted = !dropped;
            textBox_.clear();
        } else if (skippedDestination(word) || (frame.starred && !readStarred(word))) {
            frame.kind = Kind::Skipped;
            frame.target = Target::None;
            frame.dropped = true;
        }
    }

    void symbol(std::uint8_t c)
    {
        if (c == '*' && !frames_.empty() && !top().named) {
            top().starred = true;
            return;
        }
        nameGroup();
        if (c == '{' || c == '}' || c == '\\')
            character(c, true);
        else if (c == '~')
            character(' ', false);
    }

    void word(std::string_view name, std::optional<int> param)
    {
        const bool first = !frames_.empty() && !top().named;
        nameGroup(name);
        if (frames_.empty())
            return;
        // A picture in a result is something to show.
        if (name == "pict" || name == "shppict")
            markResult();
        if (first && top().kind != Kind::Other)
            return;
        if (name == "ansicpg" && param) {
            if (const vcl::CodePage *page = vcl::CodePage::find(*param))
                page_ = page;
        } else if (name == "uc" && param) {
            top().unicodeSkip = std::clamp(*param, 0, 8);
        } else if (name == "u" && param) {
            character(static_cast<char32_t>(*param < 0 ? *param + 65536 : *param), false);
            pendingSkip_ = top().unicodeSkip;
        } else if (name == "par" || name == "line" || name == "tab" || name == "cell") {
            character(' ', false);
        } else if (name == "emdash" || name == "endash") {
            character(name == "emdash" ? 0x2014 : 0x2013, false);
        } else if (name == "lquote" || name == "rquote" || name == "ldblquote" || name == "rdblquote") {
            character(name[0] == 'l' ? 0x201C : 0x201D, false);
        } else if (name == "bullet") {
            character(0x2022, false);
        }
    }

    // A byte after \uN stands in for it in readers without Unicode.
    void character(char32_t c, bool fallback)
    {
        if (fallback && pendingSkip_ > 0) {
            --pendingSkip_;
            return;
        }
        if (!fallback)
            pendingSkip_ = 0;
        if (frames_.empty())
            return;
        std::string *text = nullptr;
        switch (top().target) {
        case Target::Instruction:
            text = top().field >= 0 ? &fields_[static_cast<std::size_t>(top().field)].instruction : nullptr;
            break;
        case Target::ObjectClass:
            text = found_.objects.empty() ? nullptr : &found_.objects.back();
            break;
        case Target::TextBox:
            text = &textBox_;
            break;
        case Target::Result:
            if (c != ' ' && c != '\t' && c != 0xA0)
                markResult();
            break;
        case Target::None:
            break;
        }
        // Only the opening words are kept.
        if (text && text->size() < kKeptBytes)
            vcl::appendUtf8(*text, c);
    }

    void markResult()
    {
        for (auto frame = frames_.rbegin(); frame != frames_.rend(); ++frame)
            if (frame->kind == Kind::Result && frame->field >= 0
                && static_cast<std::size_t>(frame->field) < fields_.size()) {
                fields_[static_cast<std::size_t>(frame->field)].result = true;
                return;
            }
    }

    static constexpr std::size_t kKeptBytes = 400;

    formats::rtf::Lexer lexer_;
    std::vector<Frame> frames_;
    std::vector<OpenField> fields_;
    const vcl::CodePage *page_ = &vcl::CodePage::windows1252();
    int pendingSkip_ = 0;
    bool objectNamed_ = false; // the open object's class is kept
    std::string textBox_;
    DroppedContent found_;
};

} // namespace

DroppedContent droppedContent(std::span<const std::uint8_t> rtf)
{
    return Scanner(rtf).run();
}

std::string openingWords(const std::string &text, int words, std::size_t maxChars)
{
    std::string out;
    std::size_t chars = 0;
    int count = 0;
    bool inWord = false;
    bool cut = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        const bool blank = c == ' ' || c == '\t' || c == '\r' || c == '\n';
        if (blank) {
            inWord = false;
            continue;
        }
        if (!inWord) {
            if (count == words || chars >= maxChars) {
                cut = true;
                break;
            }
            if (!out.empty())
                out += ' ', ++chars;
            ++count;
            inWord = true;
        }
        out += text[i];
        chars += (c & 0xC0) != 0x80;
    }
    return cut ? out + "..." : out;
}

} // namespace datacheck
