// The public BMP suite: good images load and match their PNG renderings, bad
// ones fail with one of our failure classes, questionable ones do either.
// Qt decodes the reference PNGs only; the reader itself has no Qt in it.

#include "formats/bmp_reader.h"
#include "rtl/exceptions.h"
#include "tests/support/system_texts.h"

#include <QImage>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <string>

namespace fs = std::filesystem;

namespace {

const fs::path kSuite = fs::path(ORVENTO_TEST_DATA) / "bmpsuite";

std::vector<std::uint8_t> fileBytes(const fs::path &path)
{
    std::ifstream in(path, std::ios::binary);
    return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
}

std::vector<fs::path> images(const char *folder)
{
    std::vector<fs::path> out;
    for (const auto &entry : fs::directory_iterator(kSuite / folder))
        if (entry.path().extension() == ".bmp")
            out.push_back(entry.path());
    std::sort(out.begin(), out.end());
    return out;
}

// Empty when the load failed with one of our classes; any other exception
// escapes and fails the test.
std::optional<formats::Raster> tryLoad(const fs::path &path, std::string &failure)
{
    try {
        return formats::readBitmap(fileBytes(path));
    } catch (const vcl::EInvalidGraphic &e) {
        failure = "EInvalidGraphic: " + e.Message();
    } catch (const vcl::EReadError &e) {
        failure = "EReadError: " + e.Message();
    } catch (const vcl::EOSError &e) {
        failure = "EOSError: " + e.Message();
    }
    return std::nullopt;
}

// Pixel-for-pixel comparison with a PNG rendering.
void expectMatches(const formats::Raster &r, const fs::path &png)
{
    const QImage ref = QImage(QString::fromStdString(png.string())).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(ref.isNull()) << png;
    ASSERT_EQ(r.width, ref.width());
    ASSERT_EQ(r.height, ref.height());
    int wrong = 0;
    for (int y = 0; y < r.height; ++y)
        for (int x = 0; x < r.width; ++x)
            if (r.pixel(x, y) != ref.pixel(x, y) && ++wrong <= 3)
                ADD_FAILURE() << png.filename() << " at " << x << "," << y << std::hex << ": " << r.pixel(x, y)
                              << " want " << ref.pixel(x, y);
    EXPECT_EQ(wrong, 0) << png.filename();
}

// Good images that have no rendering of their own draw the same picture as
// another one that does.
const std::map<std::string, std::string> kSameAs = {
    { "pal4rle", "pal4" },
    { "pal8-0", "pal8" },
    { "pal8os2", "pal8" },
    { "pal8rle", "pal8" },
    { "pal8topdown", "pal8" },
    { "pal8v4", "pal8" },
    { "pal8v5", "pal8" },
    { "rgb16-565pal", "rgb16-565" },
    { "rgb16bfdef", "rgb16" },
    { "rgb24pal", "rgb24" },
    { "rgb32", "rgb24" },
    { "rgb32bf", "rgb24" },
    { "rgb32bfdef", "rgb24" },
};

TEST(BmpSuite, GoodImagesLoadAndMatchTheirRenderings)
{
    const auto good = images("g");
    ASSERT_EQ(good.size(), 27u);
    int compared = 0;
    for (const fs::path &path : good) {
        SCOPED_TRACE(path.filename().string());
        std::string failure;
        const auto r = tryLoad(path, failure);
        ASSERT_TRUE(r) << failure;
        EXPECT_FALSE(r->empty());
        const std::string stem = path.stem().string();
        fs::path png = kSuite / "ref" / (stem + ".png");
        if (!fs::exists(png)) {
            const auto same = kSameAs.find(stem);
            if (same == kSameAs.end())
                continue;
            png = kSuite / "ref" / (same->second + ".png");
        }
        expectMatches(*r, png);
        ++compared;
    }
    EXPECT_EQ(compared, 25);
}

// The bad images that still load, each for a reason the reader holds to.
const std::set<std::string> kBadButLoads = {
    "baddens1", // absurd pixels-per-metre: we never use the density
    "baddens2", // the same, the other way round
    "pal8badindex", // indices past the palette show black
    "badfilesize", // the size field claims more than the file holds; every pixel is there
};

TEST(BmpSuite, BadImagesFailWithOurClasses)
{
    for (const fs::path &path : images("b")) {
        SCOPED_TRACE(path.filename().string());
        std::string failure;
        const auto r = tryLoad(path, failure);
        if (kBadButLoads.count(path.stem().string())) {
            ASSERT_TRUE(r) << failure;
            EXPECT_EQ(r->width, 127);
            EXPECT_EQ(r->height, 64);
        } else {
            EXPECT_FALSE(r) << "loaded";
            std::printf("%-22s %s\n", path.filename().string().c_str(), failure.c_str());
        }
    }
}

TEST(BmpSuite, KnownFailureTexts)
{
    const std::map<std::string, std::string> expected = {
        { "badbitcount", "EInvalidGraphic: Bitmap image is not valid" },
        { "badrle", "EInvalidGraphic: Bitmap image is not valid" },
        { "rletopdown", "EInvalidGraphic: Bitmap image is not valid" },
        { "shortfile", "EReadError: Stream read error" },
        { "reallybig", "EOSError: " + kOutOfMemoryMessage },
    };
    for (const auto &[name, text] : expected) {
        std::string failure;
        EXPECT_FALSE(tryLoad(kSuite / "b" / (name + ".bmp"), failure)) << name;
        EXPECT_EQ(failure, text) << name;
    }
}

// Unusual layouts we read that draw a picture the suite renders elsewhere:
// OS/2 2.x headers, a short OS/2 palette, a gap before the pixels, masks in
// 52-byte and V5 headers, a palette in a 24-bit file, an ICC profile.
TEST(BmpSuite, QuestionableImagesWeReadShowTheirPicture)
{
    const std::map<std::string, std::string> sameAs = {
        { "pal8os2v2", "pal8" },
        { "pal8os2v2-16", "pal8" },
        { "pal8os2sp", "pal8" },
        { "pal8offs", "pal8" },
        { "rgb32h52", "rgb24" },
        { "rgb32-xbgr", "rgb24" },
        { "rgb24largepal", "rgb24" },
        { "rgb24prof", "rgb24" },
    };
    for (const auto &[name, ref] : sameAs) {
        SCOPED_TRACE(name);
        std::string failure;
        const auto r = tryLoad(kSuite / "q" / (name + ".bmp"), failure);
        ASSERT_TRUE(r) << failure;
        expectMatches(*r, kSuite / "ref" / (ref + ".png"));
    }
}

TEST(BmpSuite, QuestionableImagesLoadOrFailWithOurClasses)
{
    int loaded = 0;
    for (const fs::path &path : images("q")) {
        SCOPED_TRACE(path.filename().string());
        std::string failure;
        const auto r = tryLoad(path, failure);
        if (r) {
            ++loaded;
            EXPECT_EQ(r->pixels.size(), static_cast<std::size_t>(r->width) * r->height);
        }
        std::printf("%-22s %s\n", path.filename().string().c_str(), r ? "loads" : failure.c_str());
    }
    EXPECT_GT(loaded, 0);
}

} // namespace
