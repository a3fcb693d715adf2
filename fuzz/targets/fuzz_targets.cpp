#include "fuzz/targets/fuzz_targets.h"

#include "formats/bmp_reader.h"
#include "formats/icon_reader.h"
#include "formats/jpeg_reader.h"
#include "formats/metafile/metafile_reader.h"
#include "formats/plain_text_reader.h"
#include "formats/rich_text.h"
#include "formats/rtf/rtf_reader.h"
#include "formats/scale.h"
#include "rtl/exceptions.h"

#include <cstdio>
#include <cstdlib>
#include <typeinfo>

namespace fuzz {

void broken(const char *what)
{
    std::fprintf(stderr, "fuzz target: %s\n", what);
    std::abort();
}

namespace {

// A picture a reader hands back must be whole: its pixels exactly fill it,
// within the size the readers promise never to exceed.
void checkRaster(const formats::Raster &raster)
{
    if (raster.width < 0 || raster.height < 0)
        broken("negative picture size");
    if (static_cast<std::int64_t>(raster.width) * raster.height > formats::kMaxPixels)
        broken("picture above the pixel limit");
    if (raster.pixels.size() != static_cast<std::size_t>(raster.width) * raster.height)
        broken("pixel count does not match the picture size");
}

// What a picture control does with a picture on its first paint: scale it
// once to the control, the arms frame or the photo frame.
void paint(const formats::Raster &raster)
{
    checkRaster(raster);
    if (raster.empty())
        return;
    for (const auto &[width, height] : kFrames) {
        const formats::Raster scaled = formats::scaleRaster(raster, width, height);
        if (scaled.width != width || scaled.height != height
            || scaled.pixels.size() != static_cast<std::size_t>(width) * height)
            broken("scaled picture has the wrong size");
    }
}

void checkDocument(const formats::RichDocument &document)
{
    if (document.paragraphs.empty())
        broken("a document without paragraphs");
    std::size_t bytes = 0;
    for (const formats::Paragraph &paragraph : document.paragraphs)
        for (const formats::TextRun &run : paragraph.runs)
            bytes += run.text.size();
    if (bytes > formats::kMaxDocumentTextBytes)
        broken("document text above the text limit");
    std::size_t cells = 0, grid = 0;
    for (const formats::Table &table : document.tables) {
        grid += table.rows.size() * table.columnEdgesTwips.size();
        for (const formats::TableRow &row : table.rows) {
            if (row.cells.size() > formats::kMaxRowCells)
                broken("a table row above the cell limit");
            cells += row.cells.size();
        }
    }
    if (cells > formats::kMaxTableCells || grid > formats::kMaxTableGrid)
        broken("tables above the cell or grid limit");
    if (document.pictures.size() > formats::kMaxPictures)
        broken("pictures above the picture limit");
    for (const formats::Picture &picture : document.pictures)
        if (picture.data.size() > formats::kMaxPictureDataBytes || picture.widthTwips > formats::kMaxPictureTwips
            || picture.heightTwips > formats::kMaxPictureTwips)
            broken("a picture above its data or size limit");
    (void)document.plainText();
}

} // namespace

std::string runBitmap(Bytes bytes)
{
    return guarded<vcl::EInvalidGraphic, vcl::EReadError, vcl::EOSError>([&] { paint(formats::readBitmap(bytes)); });
}

// As a JPEG picture does: the header when the file loads; when the photo
// control first paints it, the decode scaled beside it to the control's size.
// The full-size decode (a picture drawn 1:1) runs too, on pictures small
// enough not to double the work of the large ones.
std::string runJpeg(Bytes bytes)
{
    return guarded<vcl::EJPEG, vcl::EOSError>([&] {
        const formats::JpegHeader header = formats::readJpegHeader(bytes);
        if (header.width <= 0 || header.height <= 0)
            broken("a JPEG header without a size");
        if (std::int64_t { header.width } * header.height > jpegDecodePixelLimit)
            return;
        const formats::Raster scaled = formats::decodeJpegScaled(bytes, 285, 225);
        if (scaled.width != 285 || scaled.height != 225 || scaled.pixels.size() != std::size_t { 285 } * 225)
            broken("scaled photo has the wrong size");
        if (std::int64_t { header.width } * header.height <= 1'000'000) {
            const formats::Raster full = formats::decodeJpeg(bytes);
            if (full.width != header.width || full.height != header.height)
                broken("decoded size differs from the header's");
            checkRaster(full);
        }
    });
}

std::string runIcon(Bytes bytes)
{
    return guarded<vcl::EInvalidGraphic, vcl::EReadError, vcl::EOSError>([&] {
        for (const formats::Raster &image : formats::readIconImages(bytes))
            checkRaster(image);
        paint(formats::readIcon(bytes));
    });
}

std::string runRichText(Bytes bytes)
{
    guarded<>([&] {
        if (const auto document = formats::readRtf(bytes))
            checkDocument(*document);
    });
    return guarded<vcl::EOutOfResources>([&] { checkDocument(formats::loadDescription(bytes)); });
}

std::string runPlainText(Bytes bytes)
{
    return guarded<>([&] {
        if (const auto document = formats::readPlainText(bytes))
            checkDocument(*document);
    });
}

// The reader's model only: playing it needs a painter, which lives above the
// readers.
std::string runMetafile(Bytes bytes)
{
    return guarded<vcl::EInvalidGraphic, vcl::EReadError, vcl::EOSError>([&] {
        const formats::Metafile picture = formats::readMetafile(bytes);
        if (picture.width < 0 || picture.height < 0
            || std::int64_t { picture.width } * picture.height > formats::kMaxPixels)
            broken("metafile picture size out of bounds");
        if (picture.commands.size() > formats::kMaxMetafileRecords)
            broken("more commands than the record limit");
    });
}

} // namespace fuzz
