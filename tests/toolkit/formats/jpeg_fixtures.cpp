#include "tests/toolkit/formats/jpeg_fixtures.h"

#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <sstream>

namespace jpegtest {

std::vector<std::uint8_t> encodeJpeg(
    int width, int height, const std::vector<std::uint8_t> &samples, const EncodeOptions &options)
{
    jpeg_compress_struct info {};
    jpeg_error_mgr errors {};
    info.err = jpeg_std_error(&errors); // a fixture that fails to encode ends the test run
    jpeg_create_compress(&info);
    unsigned char *buffer = nullptr;
    unsigned long size = 0;
    // libjpeg allocates the buffer and may replace it as the data grows, so pointer and size are
    // read after jpeg_finish_compress() and the buffer is freed here.
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.in_color_space = options.input;
    info.input_components = options.input == JCS_GRAYSCALE ? 1 : options.input == JCS_CMYK ? 4 : 3;
    // Works from the input colour space, so that is set first. The calls below change its choices
    // and must come after it.
    jpeg_set_defaults(&info);
    if (options.stored != JCS_UNKNOWN)
        jpeg_set_colorspace(&info, options.stored);
    jpeg_set_quality(&info, options.quality, TRUE);
    // Has to follow jpeg_set_colorspace(), which sets this flag again. When adobeMarker is true,
    // libjpeg's own choice stands.
    if (!options.adobeMarker)
        info.write_Adobe_marker = FALSE;
    if (!options.scans.empty()) {
        // libjpeg keeps this pointer, so the scans must outlive the compression. An explicit
        // script takes precedence over `progressive`.
        info.scan_info = options.scans.data();
        info.num_scans = static_cast<int>(options.scans.size());
    } else if (options.progressive) {
        jpeg_simple_progression(&info);
    }
    jpeg_start_compress(&info, TRUE);
    const std::size_t stride = static_cast<std::size_t>(width) * info.input_components;
    // jpeg_write_scanlines() advances next_scanline. `samples` must hold height * stride bytes;
    // its size is not checked.
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(samples.data() + info.next_scanline * stride);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    std::vector<std::uint8_t> bytes(buffer, buffer + size);
    jpeg_destroy_compress(&info);
    free(buffer);
    return bytes;
}

std::vector<std::uint8_t> gradientRgb(int width, int height)
{
    std::vector<std::uint8_t> rgb;
    rgb.reserve(static_cast<std::size_t>(width) * height * 3);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Red runs from 0 to 255 across and green from 0 to 255 down; std::max() avoids
            // dividing by zero when a side is one pixel.
            rgb.push_back(static_cast<std::uint8_t>(x * 255 / std::max(1, width - 1)));
            rgb.push_back(static_cast<std::uint8_t>(y * 255 / std::max(1, height - 1)));
            rgb.push_back(static_cast<std::uint8_t>(128 + (x - y) / 4));
        }
    }
    return rgb;
}

std::vector<std::uint8_t> dataFile(const std::string &relativePath)
{
    const std::string path = std::string(ORVENTO_TEST_DATA) + "/" + relativePath;
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in.good()) << "missing test data " << path;
    return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
}

Ppm parsePpm(const std::vector<std::uint8_t> &bytes)
{
    // Header: "P6", width, height, maxval, separated by white space, then
    // one white-space byte before the samples (no comments in our files).
    std::string text(bytes.begin(), bytes.begin() + std::min<std::size_t>(bytes.size(), 64));
    std::istringstream header(text);
    std::string magic;
    int maxval = 0;
    Ppm ppm;
    header >> magic >> ppm.width >> ppm.height >> maxval;
    EXPECT_EQ(magic, "P6");
    EXPECT_EQ(maxval, 255);
    // tellg() stands just after maxval, and the added 1 skips the single white-space byte. For
    // "P6", "227 149" and "255" on lines of their own, the samples start at 15.
    const auto start = static_cast<std::size_t>(header.tellg()) + 1;
    ppm.rgb.assign(bytes.begin() + static_cast<std::ptrdiff_t>(start), bytes.end());
    EXPECT_EQ(ppm.rgb.size(), static_cast<std::size_t>(ppm.width) * ppm.height * 3);
    return ppm;
}

std::size_t findMarker(const std::vector<std::uint8_t> &bytes, std::uint8_t code)
{
    // Walks the header segments after SOI; stops after the first SOS.
    std::size_t at = 2;
    while (at + 4 <= bytes.size() && bytes[at] == 0xFF) {
        // Tested before the stop below, so the first SOS can itself be found.
        if (bytes[at + 1] == code)
            return at;
        if (bytes[at + 1] == 0xDA)
            break;
        // The stored length counts its own two bytes but not the marker's: a length of 67 moves on
        // by 69.
        at += 2 + (static_cast<std::size_t>(bytes[at + 2]) << 8 | bytes[at + 3]);
    }
    return std::string::npos;
}

} // namespace jpegtest
