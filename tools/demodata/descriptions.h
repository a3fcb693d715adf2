#pragma once

// The town descriptions of the demo data set. The texts live here as
// UTF-8 and are written in the forms the brochure has to read: rich text
// as WordPad saves it (code-page escapes), rich text as LibreOffice saves
// it (Unicode escapes), and plain code-page 1251 text with each of the
// three line endings.

#include <cstdint>
#include <string>
#include <vector>

namespace demodata {

enum class DescriptionKind {
    RtfCodePage, // \'hh escapes of code page 1251
    RtfUnicode, // \uN\'3f pairs
    PlainCrLf,
    PlainLf,
    PlainCr,
};

// Town tag 1..13; std::out_of_range otherwise.
DescriptionKind descriptionKind(int tag);

// The town's paragraphs as a reader should give them back: UTF-8, without
// the heading and without the colour marks.
std::vector<std::string> descriptionParagraphs(int tag);

// The complete file for the town: `heading` is its name in code page 1251
// as the catalogue stores it. Throws std::logic_error when a text holds a
// character the code page lacks, rather than writing a '?' into it.
std::vector<std::uint8_t> descriptionFile(int tag, const std::string &heading);

} // namespace demodata
