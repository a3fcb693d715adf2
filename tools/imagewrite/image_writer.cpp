/*
 * Encodes a Raster in memory, as a 24-bit BMP built byte by byte or as a JPEG through libjpeg, and
 * stores finished byte vectors on disk. The encoders touch no files; their result is what
 * writeFile takes.
 */
#include "tools/imagewrite/image_writer.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <jpeglib.h>
#include <stdexcept>

namespace imagewrite {

void put16(std::vector<std::uint8_t> &out, std::uint32_t v)
{
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

// Low half first, which with put16 gives little-endian order on any host.
void put32(std::vector<std::uint8_t> &out, std::uint32_t v)
{
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

namespace {

// Compression errors can only come from our own misuse here; end the
// generator with a message rather than unwind through libjpeg.
[[noreturn]] void failCompress(j_common_ptr cinfo)
{
    char text[JMSG_LENGTH_MAX];
    (*cinfo->err->format_message)(cinfo, text);
    std::fprintf(stderr, "JPEG writer: %s\n", text);
    std::abort();
}

} // namespace

std::vector<std::uint8_t> bmp24(const formats::Raster &image)
{
    // BMP rows are padded to a multiple of 4 bytes: a width of 5 needs 15 and takes 16.
    const std::uint32_t rowBytes = (static_cast<std::uint32_t>(image.width) * 3 + 3) & ~3u;
    const std::uint32_t pixelBytes = rowBytes * static_cast<std::uint32_t>(image.height);
    std::vector<std::uint8_t> out;
    out.reserve(54 + pixelBytes);
    out.push_back('B');
    out.push_back('M');
    // The headers take 54 bytes, 14 for the file and 40 for the image, which is also the offset of
    // the pixels below.
    put32(out, 54 + pixelBytes);
    put32(out, 0);
    put32(out, 54);
    put32(out, 40);
    put32(out, static_cast<std::uint32_t>(image.width));
    put32(out, static_cast<std::uint32_t>(image.height));
    put16(out, 1);
    put16(out, 24);
    put32(out, 0); // BI_RGB
    put32(out, pixelBytes);
    put32(out, 3780); // 96 dpi
    put32(out, 3780);
    put32(out, 0);
    put32(out, 0);
    // A positive height in the header means the bottom row comes first.
    for (int y = image.height - 1; y >= 0; --y) {
        for (int x = 0; x < image.width; ++x) {
            const std::uint32_t p = image.pixel(x, y);
            out.push_back(static_cast<std::uint8_t>(p));
            out.push_back(static_cast<std::uint8_t>(p >> 8));
            out.push_back(static_cast<std::uint8_t>(p >> 16));
        }
        for (std::uint32_t pad = static_cast<std::uint32_t>(image.width) * 3; pad < rowBytes; ++pad)
            out.push_back(0);
    }
    return out;
}

std::vector<std::uint8_t> jpeg(const formats::Raster &image, const JpegOptions &options)
{
    jpeg_compress_struct cinfo {};
    jpeg_error_mgr jerr {};
    cinfo.err = jpeg_std_error(&jerr);
    // Must follow jpeg_std_error, which fills in the whole table, and precede
    // jpeg_create_compress, which can already report errors.
    jerr.error_exit = failCompress;
    jpeg_create_compress(&cinfo);

    unsigned char *buffer = nullptr;
    unsigned long size = 0;
    // libjpeg allocates the buffer and may replace it as it grows, so pointer and size are valid
    // only after jpeg_finish_compress; freeing it is left to this function.
    jpeg_mem_dest(&cinfo, &buffer, &size);

    cinfo.image_width = static_cast<JDIMENSION>(image.width);
    cinfo.image_height = static_cast<JDIMENSION>(image.height);
    cinfo.input_components = 4;
    cinfo.in_color_space = JCS_EXT_BGRX; // 0xAARRGGBB little-endian
    // Reads in_color_space, so that must be set first, and resets the parameters, so quality and
    // progression must come after.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, options.quality, TRUE);
    cinfo.write_JFIF_header = options.jfif ? TRUE : FALSE;
    cinfo.density_unit = 1;
    cinfo.X_density = 96;
    cinfo.Y_density = 96;
    if (options.progressive)
        jpeg_simple_progression(&cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        // Points straight into the image without a copy; libjpeg only reads the row, and the cast
        // merely satisfies its non-const type.
        auto *row = reinterpret_cast<JSAMPROW>(
            const_cast<std::uint32_t *>(image.pixels.data() + std::size_t(cinfo.next_scanline) * image.width));
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);

    std::vector<std::uint8_t> out(buffer, buffer + size);
    std::free(buffer);
    return out;
}

void writeFile(const std::string &path, const std::vector<std::uint8_t> &bytes)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // A failed open leaves the stream in a failed state and the write does nothing, so this one
    // test reports that too.
    if (!file)
        throw std::runtime_error("cannot write " + path);
}

} // namespace imagewrite
