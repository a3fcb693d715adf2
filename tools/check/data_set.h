#pragma once

// The brochure's data set as its catalogues name it, and the checks that
// need no window: names that differ only in letter case, and how a
// description's bytes are encoded.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace datacheck {

struct DataFile {
    enum class Kind { Description, Arms, Photo };
    std::string name; // code-page 1251, exactly as catalogued
    Kind kind = Kind::Photo;
    int town = 0; // tag 1..13
    int photo = 0; // k, for photos
    int photoCount = 0; // N, for photos
    std::string caption; // cp1251, for photos
};

// Every file the catalogues name, once each, in catalogue order: per town
// its description and arms, then the photos.
std::vector<DataFile> catalogueFiles();

// "description", "coat of arms" or "photo 2 of 10".
std::string kindLabel(const DataFile &file);

// The nominative name of town `tag`, cp1251.
std::string townName(int tag);

// What a line of the report says about one file: an error (the brochure
// shows an error box, or nothing) or a warning (it loads but will look
// wrong). `boxText` is the error box's exact text where there is one.
struct Finding {
    enum class Severity { Error, Warning };
    Severity severity = Severity::Warning;
    std::string boxText; // UTF-8
    std::string advice; // UTF-8: what the visitor sees, what to do
};

// "<file>: error: <box text> <advice>", UTF-8.
std::string reportLine(const DataFile &file, const Finding &finding);

// The other names in the current folder that differ from `name` only in
// letter case, as the brochure's fallback compares them.
std::vector<std::string> caseVariants(const std::string &name);

// How a plain-text description is encoded, where that is not cp1251.
enum class TextEncoding { Cp1251, Utf8, Utf8Bom, Utf16Bom };
TextEncoding textEncoding(std::span<const std::uint8_t> bytes);

// Whether the bytes look meant as rich text ("{\rtf" after a byte-order
// mark or blanks) though the rich-text reader does not take them.
bool richTextShownAsPlain(std::span<const std::uint8_t> bytes);

} // namespace datacheck
