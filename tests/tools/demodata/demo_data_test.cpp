// The generated demo data set as the brochure meets it: every catalogued
// name present with exactly its letter case, and every file readable by
// the brochure's own readers.

#include "catalogue/catalogue.h"
#include "formats/bmp_reader.h"
#include "formats/jpeg_reader.h"
#include "formats/rich_text.h"
#include "rtl/exceptions.h"
#include "rtl/text.h"
#include "tools/demodata/arms.h"
#include "tools/demodata/demo_data.h"
#include "tools/demodata/descriptions.h"
#include "tools/demodata/photo_scene.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <set>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using demodata::DataFile;

// Returns the whole file as raw bytes. A file that can't be opened gives an empty vector and no
// error, so a missing file shows up later as a failed comparison or decode.
std::vector<std::uint8_t> readAll(const fs::path &path)
{
    std::ifstream in(path, std::ios::binary);
    return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
}

// A flat list with six items for each town. Tags start at 1, so a town's items begin at 6 * tag -
// 6: tag 1 has its two file names at 0 and 1 and its heading at 3, tag 13 at 72, 73 and 75.
std::vector<std::string> towns()
{
    return catalogue::townCatalogueItems();
}

// A flat list of pairs: the file name at 2 * index, and at 2 * index + 1 the text that photoSpec
// needs along with the index.
std::vector<std::string> photos()
{
    return catalogue::photoCatalogueItems();
}

// Generating the whole set takes about a second on all processors; do it
// once for the tests that need the files on disk.
class DemoDataSet : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The process id keeps test processes running at the same time out of each other's
        // folders. An id can come round again, so anything left under that name is removed before
        // generating; a stray file would break the exact comparison of names.
        folder_ = new fs::path(fs::temp_directory_path() / ("orvento-demodata-" + std::to_string(getpid())));
        fs::remove_all(*folder_);
        report_ = demodata::generate(*folder_);
    }
    static void TearDownTestSuite()
    {
        fs::remove_all(*folder_);
        delete folder_;
        folder_ = nullptr;
    }
    static const fs::path &folder() { return *folder_; }

    static fs::path *folder_;
    static demodata::Report report_;
};

fs::path *DemoDataSet::folder_ = nullptr;
demodata::Report DemoDataSet::report_;

TEST_F(DemoDataSet, HoldsExactlyTheCataloguedNames)
{
    // Straight from the catalogues, not from the generator's own list.
    std::set<std::string> expected;
    const auto t = towns();
    // Two files for each of 13 towns make 26, and the 60 photos below bring the total to 86. The
    // set would shrink if two names were equal, so the size check also proves that the names are
    // unique.
    for (int tag = 1; tag <= 13; ++tag) {
        expected.insert(t[6 * tag - 6]);
        expected.insert(t[6 * tag - 5]);
    }
    const auto p = photos();
    for (std::size_t i = 0; i < p.size(); i += 2)
        expected.insert(p[i]);
    ASSERT_EQ(expected.size(), 86u);

    std::set<std::string> written;
    // Directory order is unspecified; collecting the names in a set makes the comparison
    // independent of it and reports both missing and surplus files.
    for (const fs::directory_entry &entry : fs::directory_iterator(folder()))
        written.insert(entry.path().filename().string());
    EXPECT_EQ(written, expected); // a case-folded "kreml_oz.jpg" would show here
    EXPECT_EQ(report_.files, 86);
    for (const std::string &name : expected)
        EXPECT_GT(fs::file_size(folder() / name), 0u) << name;
}

TEST_F(DemoDataSet, FilesDoNotDependOnTheThreadThatMadeThem)
{
    // One of each kind, made again on this thread, byte for byte.
    const std::vector<DataFile> files = demodata::dataFiles();
    for (const char *name : { "yar.txt", "sp.txt", "gerb_rostov.bmp", "spaso_preobrazh.jpg", "Kreml_oz.jpg" }) {
        SCOPED_TRACE(name);
        // The match is exact in letter case, and the ASSERT after it stops the test before an end
        // iterator could be dereferenced.
        const auto file = std::find_if(files.begin(), files.end(), [&](const DataFile &f) { return f.name == name; });
        ASSERT_NE(file, files.end());
        EXPECT_EQ(demodata::makeFile(*file), readAll(folder() / name));
    }
}

TEST_F(DemoDataSet, PhotosDecodeAtTheirSizesAndAThirdAreCameraSized)
{
    const auto p = photos();
    int large = 0, progressive = 0;
    std::set<std::string> distinct;
    for (int index = 0; index < 60; ++index) {
        const std::string &name = p[static_cast<std::size_t>(2 * index)];
        SCOPED_TRACE(name);
        const std::vector<std::uint8_t> bytes = readAll(folder() / name);
        distinct.emplace(bytes.begin(), bytes.end());
        const demodata::PhotoSpec spec = demodata::photoSpec(index, p[static_cast<std::size_t>(2 * index + 1)]);
        formats::JpegHeader header;
        try {
            header = formats::readJpegHeader(bytes);
        } catch (const vcl::Exception &e) {
            FAIL() << e.Message();
        }
        EXPECT_EQ(header.width, spec.width);
        EXPECT_EQ(header.height, spec.height);
        EXPECT_EQ(header.components, 3);
        EXPECT_EQ(header.progressive, spec.progressive);
        progressive += header.progressive;
        const long long pixels = static_cast<long long>(header.width) * header.height;
        if (pixels >= 2'000'000) {
            ++large;
            EXPECT_LE(pixels, 12'000'000);
            continue; // headers only: full decodes of these belong to the reader's own tests
        }
        EXPECT_GE(pixels, 300'000);
        EXPECT_LE(pixels, 1'000'000);
        const formats::Raster image = formats::decodeJpeg(bytes);
        ASSERT_EQ(image.width, spec.width);
        ASSERT_EQ(image.height, spec.height);
        // A scene, not a flat fill: sky at the top, something else below.
        EXPECT_NE(
            image.pixel(image.width / 2, 2) & 0xF0F0F0, image.pixel(image.width / 2, image.height - 3) & 0xF0F0F0);
    }
    EXPECT_GE(large, 20);
    EXPECT_GT(progressive, 10);
    EXPECT_LT(progressive, 50);
    EXPECT_EQ(distinct.size(), 60u);
}

// Descriptions and arms are cheap: made in memory, town by town.
class TownFiles : public testing::TestWithParam<int> { };

TEST_P(TownFiles, DescriptionLoadsAsTheBoxLoadsIt)
{
    const int tag = GetParam();
    const auto t = towns();
    const std::vector<std::uint8_t> bytes = demodata::descriptionFile(tag, t[6 * tag - 3]);
    const std::string raw(bytes.begin(), bytes.end());
    const demodata::DescriptionKind kind = demodata::descriptionKind(tag);
    const bool rich = kind == demodata::DescriptionKind::RtfCodePage || kind == demodata::DescriptionKind::RtfUnicode;
    // Compared with `rich` rather than just expected, so a plain file that starts like RTF fails
    // too.
    EXPECT_EQ(raw.starts_with("{\\rtf1\\ansi\\ansicpg1251"), rich);
    if (rich) {
        EXPECT_NE(raw.find("\\fcharset204"), std::string::npos);
        EXPECT_NE(raw.find("{\\colortbl"), std::string::npos);
        EXPECT_NE(raw.find(kind == demodata::DescriptionKind::RtfUnicode ? "\\u1" : "\\'"), std::string::npos);
    } else {
        // A CR LF file sets all three flags, so the `!cr` and `!lf` below are what keep it from
        // also counting as an LF or a CR file.
        const bool crlf = raw.find("\r\n") != std::string::npos;
        const bool lf = raw.find('\n') != std::string::npos;
        const bool cr = raw.find('\r') != std::string::npos;
        EXPECT_EQ(crlf, kind == demodata::DescriptionKind::PlainCrLf);
        EXPECT_EQ(lf && !cr, kind == demodata::DescriptionKind::PlainLf);
        EXPECT_EQ(cr && !lf, kind == demodata::DescriptionKind::PlainCr);
    }

    formats::RichDocument document;
    try {
        document = formats::loadDescription(bytes);
    } catch (const vcl::Exception &e) {
        FAIL() << e.Message();
    }
    // Heading, then the paragraphs, every character intact; the blank lines
    // between paragraphs of the plain files are empty paragraphs.
    std::vector<std::string> shown;
    // Formatting splits a paragraph into several runs; they are joined again so that only the text
    // is compared, not where the runs break.
    for (const formats::Paragraph &paragraph : document.paragraphs) {
        std::string line;
        for (const formats::TextRun &run : paragraph.runs)
            line += run.text;
        if (!line.empty())
            shown.push_back(line);
    }
    // The catalogue holds the heading in code page 1251 while the loaded runs are UTF-8, so it is
    // converted before comparing.
    std::vector<std::string> expected { vcl::cp1251ToUtf8(t[6 * tag - 3]) };
    for (const std::string &paragraph : demodata::descriptionParagraphs(tag))
        expected.push_back(paragraph);
    EXPECT_EQ(shown, expected);

    // One run with each format is enough for an RTF file, and a single such run in a plain file is
    // a failure.
    bool bold = false, colouredPhrase = false;
    for (const formats::Paragraph &paragraph : document.paragraphs)
        for (const formats::TextRun &run : paragraph.runs) {
            bold = bold || run.format.bold;
            colouredPhrase = colouredPhrase || run.format.color == 0xFFFF80u;
        }
    EXPECT_EQ(bold, rich);
    EXPECT_EQ(colouredPhrase, rich);
}

TEST_P(TownFiles, ArmsReadBackAsDrawn)
{
    const int tag = GetParam();
    const formats::Raster drawn = demodata::drawArms(tag);
    // The round trip has to be lossless in each layout, so arms written with a palette may use no
    // more colours than it holds: 16 at 4 bits per pixel.
    const std::vector<std::uint8_t> bytes = demodata::writeBitmap(drawn, demodata::armsVariant(tag));
    formats::Raster read;
    try {
        read = formats::readBitmap(bytes);
    } catch (const vcl::Exception &e) {
        FAIL() << e.Message();
    }
    ASSERT_EQ(read.width, demodata::kArmsWidth);
    ASSERT_EQ(read.height, demodata::kArmsHeight);
    // The top byte of a pixel is masked off because only the colour has to survive. ASSERT stops
    // at the first wrong pixel instead of reporting thousands.
    for (std::size_t i = 0; i < read.pixels.size(); ++i)
        ASSERT_EQ(read.pixels[i] & 0xFFFFFF, drawn.pixels[i] & 0xFFFFFF) << "pixel " << i;
}

// The upper end of Range is exclusive, so this runs tags 1 to 13 and names them tag1 to tag13.
INSTANTIATE_TEST_SUITE_P(
    Towns, TownFiles, testing::Range(1, 14), [](const auto &info) { return "tag" + std::to_string(info.param); });

TEST(TownFilesTogether, CoverEveryFormAndDifferFromEachOther)
{
    std::set<decltype(formats::Raster::pixels)> arms;
    std::set<demodata::DescriptionKind> kinds;
    // (bits per pixel, compression, top-down) as the files' headers state them
    std::set<std::tuple<int, int, bool>> layouts;
    for (int tag = 1; tag <= 13; ++tag) {
        const formats::Raster drawn = demodata::drawArms(tag);
        arms.insert(drawn.pixels);
        kinds.insert(demodata::descriptionKind(tag));
        const std::vector<std::uint8_t> b = demodata::writeBitmap(drawn, demodata::armsVariant(tag));
        // The height is a signed little-endian number at offset 22, negative when rows are stored
        // top-down: 9C FF FF FF reads as -100. The last byte is made unsigned before its shift so
        // that it doesn't shift into the sign bit of an int.
        const auto height
            = static_cast<std::int32_t>(b[22] | b[23] << 8 | b[24] << 16 | static_cast<std::uint32_t>(b[25]) << 24);
        layouts.emplace(b[28] | b[29] << 8, b[30], height < 0);
    }
    EXPECT_EQ(arms.size(), 13u);
    EXPECT_EQ(kinds.size(), 5u);
    // Compression 0 is uncompressed and 1 is 8-bit run-length coding. The sets must be equal, so a
    // new layout in the generator has to be added here as well.
    const std::set<std::tuple<int, int, bool>> all { { 24, 0, false }, { 24, 0, true }, { 8, 0, false },
        { 8, 1, false }, { 4, 0, false } };
    EXPECT_EQ(layouts, all);
}

} // namespace
