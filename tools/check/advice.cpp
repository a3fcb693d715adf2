#include "tools/check/advice.h"

#include "formats/plain_text_reader.h"
#include "formats/raster.h"
#include "rtl/data_file.h"
#include "rtl/text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace datacheck {

namespace {

std::string utf8(const std::string &cp1251)
{
    return vcl::cp1251ToUtf8(cp1251);
}

std::string sizeText(int width, int height)
{
    return std::to_string(width) + " x " + std::to_string(height);
}

// The kind of file, as a sentence names it.
std::string kindWord(const DataFile &file)
{
    return file.kind == DataFile::Kind::Photo ? "photo" : kindLabel(file);
}

std::string megabytes(std::uint64_t bytes)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.1f MB", static_cast<double>(bytes) / (1024 * 1024));
    return text;
}

std::string frameText(QSize frame)
{
    return "the frame shows it at " + sizeText(frame.width(), frame.height());
}

// How a sentence names what stands under a data file's name.
std::string occupantWords(Occupant occupant)
{
    switch (occupant) {
    case Occupant::Folder:
        return "a folder";
    case Occupant::Pipe:
        return "a named pipe (FIFO)";
    case Occupant::Device:
        return "a device";
    case Occupant::Socket:
        return "a socket";
    case Occupant::BrokenLink:
        return "a symbolic link to nothing";
    case Occupant::Other:
        return "something other than a file";
    case Occupant::Nothing:
    case Occupant::File:
        break;
    }
    return {};
}

std::string cannotOpenMeaning(Occupant occupant)
{
    if (occupant == Occupant::Nothing)
        return "Put the file in the folder, named exactly so.";
    if (occupant == Occupant::File)
        return "The file is there, but it cannot be opened for reading (its permissions forbid it, or another "
               "program holds it locked): make it readable to everyone.";
    return "Under this name the folder holds " + occupantWords(occupant)
        + ", not a file: put the file itself there under this name.";
}

// The memory failure: the file past the size the brochure reads, a picture
// past the pixels it holds, or the system out of memory.
std::string systemErrorMeaning(const DataFile &file, const FileFacts &facts)
{
    const bool description = file.kind == DataFile::Kind::Description;
    const std::string smaller = description
        ? "shorten the text (a description of some thousand lines takes well under 1 MB)"
        : "save it smaller; " + frameText(facts.frame);
    if (facts.fileBytes > vcl::kMaxDataFileBytes)
        return "The file is " + megabytes(facts.fileBytes) + ", more than the " + megabytes(vcl::kMaxDataFileBytes)
            + " the brochure reads of any data file: " + smaller + ".";
    if (description)
        return "There was not memory enough to load the description: " + smaller + ".";
    if (facts.pictureSize) {
        const auto [width, height] = *facts.pictureSize;
        const std::int64_t pixels = std::int64_t { width } * height;
        if (width > 0 && height > 0 && pixels > formats::kMaxPixels)
            return "The picture is " + sizeText(width, height) + " pixels (" + std::to_string(pixels / 1'000'000)
                + " megapixels), more than the " + std::to_string(formats::kMaxPixels / 1'000'000)
                + " megapixels the brochure holds: " + smaller + ".";
    }
    return "The picture is too large to hold in memory: " + smaller + ".";
}

// The description that reads as neither: text saved as UTF-16, or a text
// past the document bound of the box.
std::string loadStreamMeaning(std::span<const std::uint8_t> bytes)
{
    const std::string save = "save it as plain text in the Windows Cyrillic code page (cp1251), or as RTF.";
    if (std::find(bytes.begin(), bytes.end(), 0) != bytes.end()) {
        const TextEncoding encoding = textEncoding(bytes);
        const bool utf16 = encoding == TextEncoding::Utf16Bom || encoding == TextEncoding::Utf16;
        const std::string meant = utf16 ? garbledWords(bytes, encoding).meant : std::string();
        return "The description reads neither as rich text nor as plain text (it holds zero bytes, as text saved as "
               "UTF-16 or \"Unicode\" does"
            + (meant.empty() ? std::string() : "; read as UTF-16 it says \"" + meant + "\"") + "): " + save;
    }
    if (!bytes.empty() && !formats::readPlainText(bytes)) {
        // As the reader measures it: a code-page letter is up to three
        // bytes of the box's text.
        std::size_t text = 0;
        for (const std::uint8_t c : bytes)
            text += c == '\r' || c == '\n' ? 0 : c < 0x80 ? 1 : 3;
        if (text > formats::kMaxDocumentTextBytes)
            return "The description is too large for the box: its text (" + megabytes(bytes.size())
                + ") would take more than the " + megabytes(formats::kMaxDocumentTextBytes)
                + " of text the box holds. Shorten it.";
        const auto lines = std::count(bytes.begin(), bytes.end(), '\n') + 1;
        return "The description is too large for the box: its " + std::to_string(lines) + " lines ("
            + megabytes(bytes.size()) + ") would take more than the " + megabytes(formats::kMaxDocumentBytes)
            + " the box keeps for a description. Shorten it, or join its short lines into paragraphs.";
    }
    return "The description reads neither as rich text nor as plain text: " + save;
}

// The coding that decodes quickly, for a photo that has another.
std::string plainCoding(const PhotoHeader &photo)
{
    if (photo.progressive)
        return photo.arithmetic ? "a baseline JPEG without arithmetic coding" : "a baseline JPEG";
    return "a JPEG without arithmetic coding";
}

// What a JPEG failure means: the decoder's message, then what to do.
std::string jpegMeaning(int code, const FileFacts &facts)
{
    std::string meaning = "JPEG error #" + std::to_string(code) + " is the decoder's message";
    if (!facts.decoderText.empty())
        meaning += " \"" + facts.decoderText + "\"";
    const PhotoHeader &photo = facts.photo;
    const std::string baseline = photo.progressive || photo.arithmetic
        ? "save it smaller (" + frameText(facts.frame) + "), or as " + plainCoding(photo)
        : "save it smaller; " + frameText(facts.frame);
    if (code == 52)
        return meaning
            + ": the file does not begin as a JPEG image does; it is another kind of file named .jpg, or "
              "damaged. Save the photo again as JPEG.";
    if (code == 41)
        return meaning + ": the file holds no image data. Supply the real photo.";
    if (code == 19)
        return meaning + ": the brochure refuses the photo from its headers, since its "
            + (photo.arithmetic ? "arithmetic-coded data" : "scans")
            + " would keep the visitor waiting too long: " + baseline + ".";
    if (code == 48)
        return meaning + ": decoding the photo needs more memory than the brochure gives the decoder: " + baseline
            + ".";
    return meaning
        + ": the file is damaged or of a kind the brochure cannot show. Save the photo again as a "
          "baseline JPEG.";
}

} // namespace

std::string whenLoadFails(const DataFile &file)
{
    const std::string town = utf8(townName(file.town));
    if (file.kind == DataFile::Kind::Photo && file.photo > 1)
        return "Stepping to photo " + std::to_string(file.photo) + " of " + std::to_string(file.photoCount) + " of "
            + town + " shows this error box, and the former photo stays.";
    return "Pressing " + town + " shows this error box, and the town's page does not open.";
}

std::string whenDrawFails(const DataFile &file)
{
    const std::string town = utf8(townName(file.town));
    if (file.kind == DataFile::Kind::Photo && file.photo > 1)
        return "Stepping to photo " + std::to_string(file.photo) + " of " + std::to_string(file.photoCount) + " of "
            + town + " shows this error box, and the photo area stays blank.";
    return "The page of " + town + " opens, then this error box appears and the " + kindWord(file) + " stays blank.";
}

std::string meaningOf(const Failure &failure, const DataFile &file, const FileFacts &facts)
{
    switch (failure.kind) {
    case Failure::Kind::CannotOpen:
        return cannotOpenMeaning(facts.occupant);
    case Failure::Kind::InvalidBitmap:
        return "The file is not a Windows bitmap, or is damaged: save the coat of arms again as a BMP file.";
    case Failure::Kind::ReadError:
        return "The file is shorter than its own header says, as when a copy is cut short: copy it again.";
    case Failure::Kind::LoadStream:
        return loadStreamMeaning(facts.bytes);
    case Failure::Kind::SystemError:
        return systemErrorMeaning(file, facts);
    case Failure::Kind::Jpeg:
        return jpegMeaning(failure.jpegMessageCode, facts);
    case Failure::Kind::Other:
        break;
    }
    return "Supply the file again.";
}

std::string emptyFileAdvice(const DataFile &file)
{
    if (file.kind == DataFile::Kind::Description)
        return "The file is empty: the visitor sees an empty description. Supply the real text.";
    return "The file is empty: the visitor sees a blank " + kindWord(file) + ". Supply the real picture.";
}

std::string blurredAdvice(const DataFile &file, int width, int height, QSize frame)
{
    return "The " + kindWord(file) + " is " + sizeText(width, height) + " pixels, stretched to "
        + sizeText(frame.width(), frame.height()) + " in its frame: the visitor sees it blurred and blocky. "
        + "Supply it at least " + sizeText(frame.width(), frame.height()) + ".";
}

std::string squeezedAdvice(const DataFile &file, int width, int height, QSize frame)
{
    const double ratio = static_cast<double>(width) / height;
    const double frameRatio = static_cast<double>(frame.width()) / frame.height();
    char proportions[64];
    std::snprintf(proportions, sizeof proportions, " (%.2f:1) into a frame of %d x %d (%.2f:1)", ratio, frame.width(),
        frame.height(), frameRatio);
    return "The " + kindWord(file) + " is stretched from " + sizeText(width, height) + proportions
        + " without keeping its proportions: the visitor sees it squeezed "
        + (ratio > frameRatio ? "from the sides" : "from top and bottom")
        + ". Crop it to about the frame's proportions.";
}

std::string slowPhotoAdvice(const PhotoHeader &photo, std::uint64_t scanBytes, double seconds, QSize frame)
{
    char took[96];
    std::snprintf(took, sizeof took, "showing it took %.1f s here, and the visitor waits as long each time", seconds);
    std::string kind = photo.progressive ? "a progressive" : "a baseline";
    if (photo.arithmetic)
        kind += ", arithmetic-coded";
    std::string why;
    if (photo.progressive)
        why = "the brochure decodes all of it before it shows";
    if (photo.arithmetic)
        why += std::string(why.empty() ? "" : ", and ") + "its " + megabytes(scanBytes)
            + " of arithmetic-coded data decode several times slower than the usual coding";
    return "The photo is " + kind + " JPEG of " + sizeText(photo.width, photo.height) + " pixels: " + why + "; " + took
        + ". Save it smaller (the frame shows " + sizeText(frame.width(), frame.height()) + "), or as "
        + plainCoding(photo) + ".";
}

std::string orientationAdvice(int orientation)
{
    static const char *const kShown[] = {
        "",
        "",
        "mirrored left to right",
        "upside down",
        "upside down and mirrored",
        "on its side and mirrored",
        "on its side, turned a quarter to the left",
        "on its side and mirrored",
        "on its side, turned a quarter to the right",
    };
    const char *shown = orientation >= 2 && orientation <= 8 ? kShown[orientation] : "turned";
    return "The photo records an EXIF orientation (" + std::to_string(orientation)
        + "), as a camera or phone does that saves a picture as the sensor took it and leaves the turning to the "
          "viewer; the brochure shows it as stored, and the visitor sees it "
        + shown
        + ". Rotate it in a picture editor until it looks right, and save it without the orientation tag (or "
          "with the pixels as they show).";
}

std::string jpegWarningAdvice(const std::string &warning, bool cutShort)
{
    return "The JPEG decoder warns \"" + warning + "\": "
        + (cutShort ? "the file is cut short, and the visitor sees the photo unfinished: grey from where its "
                      "data end, or coarse all over in a progressive JPEG. Copy it again."
                    : "the data are damaged, and the visitor sees the photo partly grey or smeared from the "
                      "damage on. Export the photo again.");
}

std::string richTextAsPlainAdvice(bool leadingBytes)
{
    return std::string("The description looks like rich text, but the box cannot read it as such (")
        + (leadingBytes ? "something comes before \"{\\rtf\" at its start: a byte-order mark or blanks"
                        : "it nests groups too deep or is too large for the box")
        + "), so it is shown as plain text: the visitor sees the RTF codes (\"{\\rtf1...\"). Save it again as "
          "RTF from a word processor.";
}

std::string garbledTextAdvice(TextEncoding encoding, const std::string &sample)
{
    const std::string shows = sample.empty() ? "" : " (\"" + sample + "\")";
    const std::string fix = " Save it again as plain text in the Windows Cyrillic code page (cp1251), or as RTF.";
    switch (encoding) {
    case TextEncoding::Utf8:
        return "The description is saved as UTF-8, not in the Windows Cyrillic code page (cp1251): the visitor sees "
               "garbled letters"
            + shows + "." + fix;
    case TextEncoding::Utf8Bom:
        return "The description begins with a UTF-8 byte-order mark, saved as UTF-8 rather than in cp1251: the "
               "visitor sees \"п»ї\" before the text and garbled letters"
            + shows + "." + fix;
    case TextEncoding::Utf16Bom:
        return "The description is saved as UTF-16 (\"Unicode\"), not in cp1251: the visitor sees garbled letters"
            + shows + "." + fix;
    case TextEncoding::Cp1251:
    case TextEncoding::Utf16: // wrongCodePageAdvice
    case TextEncoding::Koi8r:
    case TextEncoding::Cp866:
    case TextEncoding::MacCyrillic:
        break;
    }
    return {};
}

std::string wrongCodePageAdvice(TextEncoding encoding, const GarbledWords &words)
{
    std::string saved;
    switch (encoding) {
    case TextEncoding::Koi8r:
        saved = "in KOI8-R";
        break;
    case TextEncoding::Cp866:
        saved = "in the DOS Cyrillic code page (cp866)";
        break;
    case TextEncoding::MacCyrillic:
        saved = "in Mac Cyrillic";
        break;
    case TextEncoding::Utf16:
        saved = "as UTF-16 (\"Unicode\") without a byte-order mark";
        break;
    case TextEncoding::Cp1251:
    case TextEncoding::Utf8: // garbledTextAdvice
    case TextEncoding::Utf8Bom:
    case TextEncoding::Utf16Bom:
        return {};
    }
    const std::string shown
        = words.shown.empty() ? "" : " (\"" + words.shown + "\" where it says \"" + words.meant + "\")";
    return "The description is saved " + saved
        + ", not in the Windows Cyrillic code page (cp1251): the visitor sees garbled letters" + shown
        + ". Save it again as plain text in the Windows Cyrillic code page (cp1251), or as RTF.";
}

namespace {

std::string hexColour(std::uint32_t rgb)
{
    char text[8];
    std::snprintf(text, sizeof text, "#%06x", static_cast<unsigned>(rgb & 0xFFFFFF));
    return text;
}

// "1 field", "2 fields".
std::string counted(std::size_t n, const std::string &one, const std::string &many)
{
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// The items, "; ..." after them where there are more than `total` shows.
std::string itemList(const std::vector<std::string> &items, std::size_t total)
{
    std::string list;
    for (std::size_t i = 0; i < items.size(); ++i)
        list += (i ? "; " : "") + (items[i].empty() ? std::string("unnamed") : items[i]);
    return total > items.size() ? list + "; ..." : list;
}

} // namespace

std::string lowContrastAdvice(const LowContrast &text, const BoxLook &look)
{
    using Ground = LowContrast::Ground;
    const std::string colour = hexColour(text.background);
    const std::string ground = text.ground == Ground::Highlight ? "its highlight (" + colour + ")"
        : text.ground == Ground::Cell                           ? "its table cell's shading (" + colour + ")"
                                                                : "the box's background (" + colour + ")";
    char ratio[32];
    std::snprintf(ratio, sizeof ratio, "%.1f:1", std::floor(text.ratio * 10) / 10);
    char least[16];
    std::snprintf(least, sizeof least, "%.0f:1", kMinContrast);
    const std::string where = "\"" + text.words + "\""
        + (text.runs > 1 ? ", and " + counted(static_cast<std::size_t>(text.runs - 1), "more place", "more places")
                         : "");
    const std::string fix = text.ground == Ground::Highlight
        ? "Remove the highlight or the text's colour in the word processor, or choose colours far apart."
        : "Remove the text's colour in the word processor, so that it takes the box's own (" + hexColour(look.text)
            + "), or give it a light one.";
    return "Text in " + hexColour(text.text) + " on " + ground + " (" + where + ") has a contrast of " + ratio
        + ", under the " + least + " text needs to be read: the visitor can hardly see it. " + fix;
}

std::string missingFontAdvice(const MissingFont &font)
{
    return "The description's text in the font " + font.family + " (\"" + font.words + "\") is shown in " + font.shownIn
        + ": the font is not on this machine, and the font configuration names no face in its place. Choose a "
          "common font (Times New Roman, Arial, Courier New, which show in their own or a metric-compatible "
          "face), or install the font wherever the brochure runs.";
}

std::string crampedLinesAdvice(const CrampedLines &lines)
{
    char spacing[48];
    if (lines.multiple)
        std::snprintf(spacing, sizeof spacing, "%.2f lines", lines.spacingTwips / 240.0);
    else
        std::snprintf(spacing, sizeof spacing, "exactly %.1f pt", std::abs(lines.spacingTwips) / 20.0);
    char size[16];
    std::snprintf(size, sizeof size, "%.1f pt", lines.textTwips / 20.0);
    const std::string where = "\"" + lines.words + "\""
        + (lines.paragraphs > 1 ? ", and "
                    + counted(static_cast<std::size_t>(lines.paragraphs - 1), "more paragraph", "more paragraphs")
                                : "");
    return std::string("The description's line spacing is ") + spacing + " (" + where + "), far under its " + size
        + " text: the visitor sees the lines drawn over one another. Set the paragraphs' line spacing to single "
          "(or at least the text's size) in the word processor.";
}

std::string refusedPicturesAdvice(const formats::RichDocument &doc)
{
    if (doc.refusedPictures.empty())
        return {};
    static const char *const kFormats[] = { "a PNG", "a JPEG", "a bitmap", "a WMF metafile", "an EMF metafile" };
    // The first few distinct reasons, "..." for any more.
    std::vector<std::string> reasons;
    bool more = false;
    for (const formats::RefusedPicture &refused : doc.refusedPictures) {
        const bool known = refused.picture && *refused.picture < doc.pictures.size();
        const std::string reason = known
            ? std::string(kFormats[static_cast<int>(doc.pictures[*refused.picture].format)]) + ": " + refused.reason
            : refused.reason;
        if (std::find(reasons.begin(), reasons.end(), reason) != reasons.end())
            continue;
        if (reasons.size() == DroppedContent::kNamed)
            more = true;
        else
            reasons.push_back(reason);
    }
    const std::size_t n = doc.refusedPictures.size();
    return "The description holds " + counted(n, "picture", "pictures") + " the box cannot show ("
        + itemList(reasons, reasons.size() + more) + "): the visitor sees an empty space in "
        + (n == 1 ? "its" : "their") + " place. Save the picture again as PNG or JPEG and insert it anew.";
}

std::vector<std::string> droppedContentAdvice(const DroppedContent &dropped)
{
    std::vector<std::string> advice;
    const auto first = [](const std::string &words) { return words.empty() ? "" : " (\"" + words + "\")"; };
    if (dropped.emptyFieldCount > 0) {
        const auto n = static_cast<std::size_t>(dropped.emptyFieldCount);
        advice.push_back("The description holds " + counted(n, "field", "fields") + " saved without "
            + (n == 1 ? "its" : "their") + " result (" + itemList(dropped.emptyFields, n)
            + "): the box shows what a field showed when it was saved, so the visitor sees nothing in "
            + (n == 1 ? "its" : "their")
            + " place. Update the fields in the word processor (or turn them into plain text) and save again.");
    }
    if (dropped.objectCount > 0) {
        const auto n = static_cast<std::size_t>(dropped.objectCount);
        advice.push_back("The description holds " + counted(n, "embedded object", "embedded objects") + " ("
            + itemList(dropped.objects, n) + ") the box does not show: the visitor sees nothing in "
            + (n == 1 ? "its" : "their") + " place. Paste what it shows as a picture (PNG or JPEG) instead.");
    }
    if (dropped.textBoxes > 0)
        advice.push_back("The description holds "
            + counted(static_cast<std::size_t>(dropped.textBoxes), "text box", "text boxes")
            + first(dropped.firstTextBox) + " whose text the box does not show. Put the text into the text itself.");
    return advice;
}

std::string caseCollisionAdvice(const DataFile &file, const std::string &others)
{
    return "The folder also holds " + others + ", whose name differs only in letter case: the brochure uses "
        + utf8(file.name) + ", but copied to a USB stick or a Windows machine the two collide. Remove the other.";
}

std::string caseAmbiguityAdvice(const std::string &others)
{
    return "Two files differ from this name only in letter case (" + others
        + "): the brochure takes neither. Keep one of them, named exactly so.";
}

} // namespace datacheck
