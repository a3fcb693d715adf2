#pragma once

// Test pictures made with libjpeg's compressor, and the files the tests read.

#include <cstdint>
#include <cstdio>
#include <jpeglib.h>
#include <string>
#include <vector>

namespace jpegtest {

struct EncodeOptions {
    J_COLOR_SPACE input = JCS_RGB; // sample layout: JCS_RGB, JCS_GRAYSCALE or JCS_CMYK
    J_COLOR_SPACE stored = JCS_UNKNOWN; // colour space in the file; the default for `input` when unknown
    bool progressive = false;
    bool arithmetic = false; // arithmetic coding in place of Huffman's
    std::vector<jpeg_scan_info> scans; // an explicit scan script, when not empty
    int quality = 95;
    bool adobeMarker = true; // libjpeg's default for CMYK and YCCK files
};

// Compresses width x height samples (components interleaved, rows top-down).
std::vector<std::uint8_t> encodeJpeg(
    int width, int height, const std::vector<std::uint8_t> &samples, const EncodeOptions &options = {});

// A progressive picture of `components` components at full resolution and
// the given scans over them in turn (AC bands 1 to 63; refinements when
// `refine`), each made of nothing but end-of-band runs: scans that cost the
// decoder a pass over their blocks for a few bytes. No DC scan, no picture
// data: it decodes grey.
std::vector<std::uint8_t> endOfBandScans(int width, int height, int components, int scans, bool refine = false);

// A baseline picture of `components` components at full resolution (four
// make CMYK) in one interleaved scan, every block of which holds nothing
// but its mid-grey DC value: a file of a quarter of a byte a block whose
// decode costs a pass over every block. It decodes grey.
std::vector<std::uint8_t> flatBaseline(int width, int height, int components);

// A smooth colour picture, three bytes (R, G, B) a pixel.
std::vector<std::uint8_t> gradientRgb(int width, int height);
// The same with every sample moved by up to `amplitude` at random (the
// same each time): detail that costs the coder many bytes a block.
std::vector<std::uint8_t> noisyRgb(int width, int height, int amplitude);

// The whole file from tests/data; fails the test when it is missing.
std::vector<std::uint8_t> dataFile(const std::string &relativePath);

// A binary PPM (P6, maxval 255): width, height and RGB bytes.
struct Ppm {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;
};
Ppm parsePpm(const std::vector<std::uint8_t> &bytes);

// Offset of header segment `code` (0xFF code) up to the first scan, or npos.
std::size_t findMarker(const std::vector<std::uint8_t> &bytes, std::uint8_t code);

} // namespace jpegtest
