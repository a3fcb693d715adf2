#include "formats/plain_text_reader.h"

#include "rtl/text_codec.h"

#include <algorithm>
#include <string>
#include <string_view>

namespace formats {

namespace {

void addLine(RichDocument &doc, std::string_view line)
{
    Paragraph &paragraph = doc.paragraphs.emplace_back();
    if (!line.empty())
        paragraph.runs.push_back(TextRun { vcl::cp1251ToUtf8(line), CharFormat {} });
}

} // namespace

std::optional<RichDocument> readPlainText(std::span<const std::uint8_t> bytes)
{
    if (std::find(bytes.begin(), bytes.end(), std::uint8_t { 0 }) != bytes.end())
        return std::nullopt;

    // Measure first, so that a file we are going to refuse costs no memory:
    // a line takes a paragraph, and a run unless it is empty; a code-page
    // byte at most three bytes of UTF-8.
    std::size_t cost = sizeof(Paragraph), textBytes = 0, lines = 1;
    bool empty = true;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const std::uint8_t c = bytes[i];
        if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
                ++i;
            cost += sizeof(Paragraph) + (empty ? 0 : sizeof(TextRun));
            empty = true;
            ++lines;
        } else {
            const std::size_t utf8 = c < 0x80 ? 1 : 3;
            textBytes += utf8;
            cost += kDocumentTextWeight * utf8;
            empty = false;
        }
        if (cost > kMaxDocumentBytes || textBytes > kMaxDocumentTextBytes)
            return std::nullopt;
    }
    if (!empty && cost + sizeof(TextRun) > kMaxDocumentBytes)
        return std::nullopt;

    RichDocument doc;
    doc.paragraphs.reserve(lines);
    const std::string_view text(reinterpret_cast<const char *>(bytes.data()), bytes.size());
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r' && text[i] != '\n')
            continue;
        addLine(doc, text.substr(start, i - start));
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    addLine(doc, text.substr(start));
    return doc;
}

} // namespace formats
