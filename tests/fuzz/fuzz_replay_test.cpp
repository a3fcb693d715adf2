// Every file of the fuzz corpus (public test images, our own seeds, the
// hand-made hostile files and every minimised finding) through every fuzz
// target: none may crash, and the hostile files meet the failures the user
// must see.
#include "formats/jpeg_reader.h"
#include "formats/rtf/rtf_reader.h"
#include "fuzz/targets/fuzz_targets.h"
#include "rtl/exceptions.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

namespace fuzz {
void PrintTo(const Target &target, std::ostream *out)
{
    *out << target.name;
}
} // namespace fuzz

namespace {

namespace fs = std::filesystem;

const fs::path kCorpus = FUZZ_CORPUS;

std::vector<std::uint8_t> readAll(const fs::path &path)
{
    std::ifstream in(path, std::ios::binary);
    return { std::istreambuf_iterator<char>(in), {} };
}

std::vector<fs::path> corpusFiles()
{
    std::vector<fs::path> files;
    for (const auto &entry : fs::recursive_directory_iterator(kCorpus))
        if (entry.is_regular_file() && entry.path().filename() != "README.md")
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

class EveryCorpusFile : public testing::TestWithParam<fuzz::Target> { };

TEST_P(EveryCorpusFile, RunsThroughTheTargetWithoutCrashing)
{
    const std::vector<fs::path> files = corpusFiles();
    ASSERT_GT(files.size(), 100u) << "corpus missing at " << kCorpus;
    double slowestMs = 0;
    fs::path slowest;
    int failures = 0;
    for (const fs::path &file : files) {
        SCOPED_TRACE(file.string());
        const std::vector<std::uint8_t> bytes = readAll(file);
        const auto start = std::chrono::steady_clock::now();
        // A crash, sanitizer report or stray exception ends the whole test
        // binary here; the entry functions check the results themselves.
        const std::string text = GetParam().run(bytes);
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        failures += !text.empty();
        if (ms > slowestMs) {
            slowestMs = ms;
            slowest = file;
        }
    }
    // Figures for docs/robustness.md, not asserted (timings belong in
    // measurements, not in tests).
    std::printf("[figures] target %s: %zu files, %d failed cleanly, slowest %.1f ms (%s)\n", GetParam().name,
        files.size(), failures, slowestMs, slowest.lexically_relative(kCorpus).c_str());
}

INSTANTIATE_TEST_SUITE_P(FuzzReplay, EveryCorpusFile, testing::ValuesIn(fuzz::kTargets),
    [](const testing::TestParamInfo<fuzz::Target> &info) { return std::string(info.param.name); });

// The out-of-memory failure as the user reads it.
const std::string kSystemError = "System Error.  Code: 12.\r\nCannot allocate memory";

struct Expected {
    const char *target;
    const char *file; // under the target's corpus folder
    std::string text; // "" = loads
};

void PrintTo(const Expected &expected, std::ostream *out)
{
    *out << expected.target << "/" << expected.file;
}

class HostileFile : public testing::TestWithParam<Expected> { };

TEST_P(HostileFile, MeetsItsFailure)
{
    const Expected &expected = GetParam();
    const fs::path path = kCorpus / expected.target / expected.file;
    ASSERT_TRUE(fs::exists(path)) << path;
    const auto target = std::find_if(std::begin(fuzz::kTargets), std::end(fuzz::kTargets),
        [&](const fuzz::Target &t) { return expected.target == std::string(t.name); });
    ASSERT_NE(target, std::end(fuzz::kTargets));
    EXPECT_EQ(target->run(readAll(path)), expected.text);
}

// clang-format off
const Expected kHostile[] = {
    // Pictures too large to hold fail from their headers, before any pixel
    // memory is taken; one just under the limit loads.
    { "bitmap", "bomb-dimensions-100000x100000.bmp", kSystemError },
    { "bitmap", "bomb-dimensions-1x2e9-1bpp.bmp", kSystemError },
    { "bitmap", "bomb-rle8-10000x9999-tiny.bmp", "" },
    { "bitmap", "zero-bytes.bmp", "" },
    { "bitmap", "not-bm.bmp", "Bitmap image is not valid" },
    { "bitmap", "truncated-header.bmp", "Stream read error" },
    { "jpeg", "bomb-dimensions-65000x65000.jpg", kSystemError },
    { "jpeg", "bomb-baseline-10000x9999-truncated.jpg", "" },
    // A progressive file keeps all its coefficients, and storing them counts
    // against the scan work budget: at the pixel limit, the 4:2:0 store with
    // one scan fits it, with a photo's ten scans it does not, and the 4:4:4
    // store does not by itself.
    { "jpeg", "bomb-progressive-10000x9999-420-one-scan.jpg", "" },
    { "jpeg", "bomb-progressive-10000x9999-420.jpg", "JPEG error #19" },
    { "jpeg", "bomb-progressive-10000x9999-444-one-scan.jpg", "JPEG error #19" },
    { "jpeg", "bomb-progressive-10000x9999-444.jpg", "JPEG error #19" },
    // libjpeg-turbo's message codes in the classic numbering: the codes up to
    // the struct-size message keep their number, later ones move one down.
    { "jpeg", "code15-precision-12bit.jpg", "JPEG error #15" },
    { "jpeg", "libjpeg-turbo-monkey12.jpg", "JPEG error #15" },
    { "jpeg", "code19-progressive-1100-scans.jpg", "JPEG error #19" },
    // Scans of end-of-band runs, each a pass over every block for a few
    // bytes: refused from the scan headers past the decode work budget.
    { "jpeg", "scans-eob-32-512x384.jpg", "" },
    { "jpeg", "bomb-scans-eob-33-512x384.jpg", "JPEG error #19" },
    { "jpeg", "bomb-scans-refine-7-512x384.jpg", "JPEG error #19" },
    { "jpeg", "bomb-scans-eob-1000-9800x9800.jpg", "JPEG error #19" },
    { "jpeg", "code41-empty-file.jpg", "JPEG error #41" },
    { "jpeg", "code52-not-a-jpeg.jpg", "JPEG error #52" },
    { "jpeg", "libjpeg-turbo-testimgari.jpg", "" },
    { "icon", "bomb-count-65535-entries.ico", "Icon image is not valid" },
    { "icon", "entry-offset-past-end.ico", "Icon image is not valid" },
    // Rich text past the reader's limits falls back to plain text.
    { "richtext", "bomb-nesting-100000.rtf", "" },
    { "richtext", "bomb-bin-huge.rtf", "" },
    { "richtext", "bomb-numeric-parameters.rtf", "" },
    { "richtext", "bomb-table-indexes.rtf", "" },
    { "richtext", "bomb-merged-cells.rtf", "" },
    { "richtext", "bomb-list-table.rtf", "" },
    { "richtext", "bomb-bin-pictures.rtf", "" },
    { "richtext", "bomb-nested-tables.rtf", "" },
    { "richtext", "binary-with-nul.bin", "Failed to Load Stream" },
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(
    FuzzReplay, HostileFile, testing::ValuesIn(kHostile), [](const testing::TestParamInfo<Expected> &info) {
        std::string name = std::string(info.param.target) + "_" + info.param.file;
        std::replace_if(
            name.begin(), name.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
        return name;
    });

// Nesting past the depth limit is refused by the rich-text reader itself
// (the fallback above then shows it as plain text).
TEST(FuzzReplay, DeepNestingIsNotRichText)
{
    for (const char *file : { "bomb-nesting-100000.rtf", "bomb-nesting-unclosed-100000.rtf" })
        EXPECT_FALSE(formats::readRtf(readAll(kCorpus / "richtext" / file))) << file;
}

// Decoded at full size, the pixels count against the decoder's memory budget,
// so a progressive file near the limit cannot add its coefficient buffers
// (300 MB) on top of its pixels (400 MB).
TEST(FuzzReplay, FullSizeDecodeCountsItsPixelsAgainstTheDecoderBudget)
{
    try {
        formats::decodeJpeg(readAll(kCorpus / "jpeg" / "bomb-progressive-10000x9999-420-one-scan.jpg"));
        FAIL() << "decoded";
    } catch (const vcl::EJPEG &failure) {
        EXPECT_EQ(failure.Message(), "JPEG error #48");
    }
}

} // namespace
