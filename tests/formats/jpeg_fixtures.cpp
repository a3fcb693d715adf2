#include "tests/formats/jpeg_fixtures.h"

#include <algorithm>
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
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.in_color_space = options.input;
    info.input_components = options.input == JCS_GRAYSCALE ? 1 : options.input == JCS_CMYK ? 4 : 3;
    jpeg_set_defaults(&info);
    if (options.stored != JCS_UNKNOWN)
        jpeg_set_colorspace(&info, options.stored);
    jpeg_set_quality(&info, options.quality, TRUE);
    if (!options.adobeMarker)
        info.write_Adobe_marker = FALSE;
    info.arith_code = options.arithmetic ? TRUE : FALSE;
    if (!options.scans.empty()) {
        info.scan_info = options.scans.data();
        info.num_scans = static_cast<int>(options.scans.size());
    } else if (options.progressive) {
        jpeg_simple_progression(&info);
    }
    jpeg_start_compress(&info, TRUE);
    const std::size_t stride = static_cast<std::size_t>(width) * info.input_components;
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
            rgb.push_back(static_cast<std::uint8_t>(x * 255 / std::max(1, width - 1)));
            rgb.push_back(static_cast<std::uint8_t>(y * 255 / std::max(1, height - 1)));
            rgb.push_back(static_cast<std::uint8_t>(128 + (x - y) / 4));
        }
    }
    return rgb;
}

std::vector<std::uint8_t> noisyRgb(int width, int height, int amplitude)
{
    std::vector<std::uint8_t> rgb = gradientRgb(width, height);
    std::uint32_t state = 12345;
    for (std::uint8_t &sample : rgb) {
        state = state * 1103515245u + 12345u;
        const int moved = sample + static_cast<int>(state >> 16) % (2 * amplitude + 1) - amplitude;
        sample = static_cast<std::uint8_t>(std::clamp(moved, 0, 255));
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
        if (bytes[at + 1] == code)
            return at;
        if (bytes[at + 1] == 0xDA)
            break;
        at += 2 + (static_cast<std::size_t>(bytes[at + 2]) << 8 | bytes[at + 3]);
    }
    return std::string::npos;
}

namespace {

// Appends one marker segment: 0xFF, `marker`, the length, the payload.
void appendSegment(std::vector<std::uint8_t> &file, std::uint8_t marker, const std::vector<std::uint8_t> &payload)
{
    const std::size_t length = payload.size() + 2;
    file.insert(file.end(), { 0xFF, marker, std::uint8_t(length >> 8), std::uint8_t(length) });
    file.insert(file.end(), payload.begin(), payload.end());
}

// The frame header of `marker` (0xC0 baseline, 0xC2 progressive): every
// component at full resolution on quantisation table 0.
std::vector<std::uint8_t> fullResolutionFrame(int width, int height, int components)
{
    std::vector<std::uint8_t> frame { 8, std::uint8_t(height >> 8), std::uint8_t(height), std::uint8_t(width >> 8),
        std::uint8_t(width), std::uint8_t(components) };
    for (int c = 0; c < components; ++c)
        frame.insert(frame.end(), { std::uint8_t(c + 1), 0x11, 0 });
    return frame;
}

} // namespace

std::vector<std::uint8_t> flatBaseline(int width, int height, int components)
{
    std::vector<std::uint8_t> file { 0xFF, 0xD8 };
    std::vector<std::uint8_t> quantisation(65, 1);
    quantisation[0] = 0;
    appendSegment(file, 0xDB, quantisation);
    appendSegment(file, 0xC0, fullResolutionFrame(width, height, components));
    // DC table 0 and AC table 0, each of one code, the one bit 0: a DC
    // difference of nothing, and the end of the block.
    for (std::uint8_t tableClass : { 0x00, 0x10 }) {
        std::vector<std::uint8_t> table(17, 0);
        table[0] = tableClass;
        table[1] = 1;
        table.push_back(0x00);
        appendSegment(file, 0xC4, table);
    }
    std::vector<std::uint8_t> scan { std::uint8_t(components) };
    for (int c = 0; c < components; ++c)
        scan.insert(scan.end(), { std::uint8_t(c + 1), 0x00 });
    scan.insert(scan.end(), { 0, 63, 0 });
    appendSegment(file, 0xDA, scan);
    // Two zero bits a block.
    const std::int64_t blocks = std::int64_t { (width + 7) / 8 } * ((height + 7) / 8) * components;
    file.insert(file.end(), static_cast<std::size_t>((blocks + 3) / 4), 0x00);
    file.insert(file.end(), { 0xFF, 0xD9 });
    return file;
}

std::vector<std::uint8_t> endOfBandScans(int width, int height, int components, int scans, bool refine)
{
    std::vector<std::uint8_t> file { 0xFF, 0xD8 };
    auto segment
        = [&](std::uint8_t marker, const std::vector<std::uint8_t> &payload) { appendSegment(file, marker, payload); };
    std::vector<std::uint8_t> quantisation(65, 1);
    quantisation[0] = 0;
    segment(0xDB, quantisation);
    segment(0xC2, fullResolutionFrame(width, height, components));
    // AC table 0: its only code, the one bit 0, is a run of 2^14 blocks
    // plus 14 bits; all ones make the longest run, 32767 blocks.
    std::vector<std::uint8_t> table(17, 0);
    table[0] = 0x10;
    table[1] = 1;
    table.push_back(0xE0);
    segment(0xC4, table);
    const std::int64_t blocks = std::int64_t { (width + 7) / 8 } * ((height + 7) / 8);
    std::vector<std::uint8_t> runs;
    std::uint32_t bits = 0;
    int count = 0;
    auto put = [&](int bit) {
        bits = bits << 1 | std::uint32_t(bit);
        if (++count == 8) {
            runs.push_back(std::uint8_t(bits));
            if (runs.back() == 0xFF)
                runs.push_back(0); // stuffed
            bits = 0;
            count = 0;
        }
    };
    for (std::int64_t left = blocks; left > 0; left -= 32767) {
        put(0);
        for (int i = 0; i < 14; ++i)
            put(1);
    }
    while (count != 0)
        put(1);
    for (int s = 0; s < scans; ++s) {
        segment(0xDA, { 1, std::uint8_t(s % components + 1), 0x00, 1, 63, std::uint8_t(refine ? 0x10 : 0x00) });
        file.insert(file.end(), runs.begin(), runs.end());
    }
    file.insert(file.end(), { 0xFF, 0xD9 });
    return file;
}

} // namespace jpegtest
