#pragma once

// The report's words: what the visitor meets with a file, and what the
// preparer should do about it. The checks decide; these only say it.

#include "formats/rich_text.h"
#include "tools/check/data_set.h"
#include "tools/check/description_look.h"
#include "tools/check/dropped_content.h"
#include "tools/check/finding.h"
#include "tools/check/folder_listing.h"
#include "tools/check/picture_header.h"
#include "tools/check/text_encoding.h"

#include <QSize>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace datacheck {

// What a visitor meets when the file fails as it loads.
std::string whenLoadFails(const DataFile &file);

// What a visitor meets when the picture fails as it is first drawn.
std::string whenDrawFails(const DataFile &file);

// What the checks know of a file beside its failure.
struct FileFacts {
    QSize frame; // where it shows
    std::span<const std::uint8_t> bytes; // a description's
    std::string decoderText; // the JPEG decoder's words for the failure
    Occupant occupant = Occupant::File; // what stands under its name
    std::uint64_t fileBytes = 0;
    std::optional<std::pair<int, int>> pictureSize; // from its header, where read
    PhotoHeader photo; // a photo's
};

// What the failure means for the file, and what to do.
std::string meaningOf(const Failure &failure, const DataFile &file, const FileFacts &facts);

// A file of no bytes, or a picture of no pixels.
std::string emptyFileAdvice(const DataFile &file);

// A picture of `width` x `height` much smaller than its frame, and one far
// from the frame's proportions.
std::string blurredAdvice(const DataFile &file, int width, int height, QSize frame);
std::string squeezedAdvice(const DataFile &file, int width, int height, QSize frame);

// A photo that keeps the visitor waiting: progressive and large, or
// arithmetic-coded with much data; `seconds` is what showing it took here.
std::string slowPhotoAdvice(const PhotoHeader &photo, std::uint64_t scanBytes, double seconds, QSize frame);

// A photo whose EXIF orientation (2..8) asks a viewer to turn it.
std::string orientationAdvice(int orientation);

// A JPEG the decoder warns of, with its first warning (or the one that
// says the file is cut short).
std::string jpegWarningAdvice(const std::string &warning, bool cutShort);

// A description meant as rich text that is shown as plain text:
// `leadingBytes` when something comes before "{\rtf".
std::string richTextAsPlainAdvice(bool leadingBytes);

// A plain-text description that is not cp1251 and shows garbled; `sample`
// is a piece of what the box shows. Empty for cp1251.
std::string garbledTextAdvice(TextEncoding encoding, const std::string &sample);

// A plain-text description in another Cyrillic code page than cp1251, or
// in UTF-16 without a byte-order mark: `words` as shown and as meant.
std::string wrongCodePageAdvice(TextEncoding encoding, const GarbledWords &words);

// A rich description's text the visitor can hardly see against its ground;
// `look` is the box's own.
std::string lowContrastAdvice(const LowContrast &text, const BoxLook &look);

// A font the machine lacks, and the face shown instead.
std::string missingFontAdvice(const MissingFont &font);

// Lines drawn over one another for their line spacing.
std::string crampedLinesAdvice(const CrampedLines &lines);

// The pictures of `doc` the readers refused; empty when there are none.
std::string refusedPicturesAdvice(const formats::RichDocument &doc);

// What the box leaves out of a rich description: one advice a kind.
std::vector<std::string> droppedContentAdvice(const DroppedContent &dropped);

// The folder also holds `others` (UTF-8, comma-separated), whose names
// differ from the file's only in letter case: beside the exact name, and
// in place of it.
std::string caseCollisionAdvice(const DataFile &file, const std::string &others);
std::string caseAmbiguityAdvice(const std::string &others);

} // namespace datacheck
