// Loading a picture file into a control: the kind from the extension, the
// file read-only by name, the shown picture replaced only on success.

#include "assets/assets.h"
#include "rtl/exceptions.h"
#include "tests/toolkit/fixtures.h"
#include "toolkit/picture.h"

#include <QImage>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <thread>
#include <unistd.h>

using namespace vcl;

namespace {

// Runs the work and returns the message of the toolkit exception it throws. Success gives
// "(none)", which matches no expected text, so a load that wrongly succeeds fails the comparison
// too. Exceptions of other types pass through to googletest.
std::string failureOf(const std::function<void()> &work)
{
    try {
        work();
    } catch (const Exception &e) {
        return e.Message();
    }
    return "(none)";
}

std::vector<std::uint8_t> bitmap(int w, int h)
{
    return imagewrite::bmp24(fixtures::solid(w, h, 0xFF102030u, 0xFFFFFFFFu));
}

TEST(PictureLoading, KindComesFromTheExtensionWhateverItsCase)
{
    fixtures::DataFolder folder;
    // The two pictures differ in width, 3 against 8, so the width alone shows which one was
    // loaded.
    const auto bmp = bitmap(3, 2);
    const auto jpg = imagewrite::jpeg(fixtures::solid(8, 4, 0xFF336699u, 0xFF336699u));
    struct Row {
        const char *name;
        const std::vector<std::uint8_t> *bytes;
        int width;
    };
    // clang-format off
    const Row rows[] = {
        {"a.bmp", &bmp, 3}, {"b.BMP", &bmp, 3}, {"c.Bmp", &bmp, 3},
        {"d.jpg", &jpg, 8}, {"e.JPG", &jpg, 8}, {"f.jpeg", &jpg, 8}, {"g.JpEg", &jpg, 8},
    };
    // clang-format on
    for (const Row &row : rows) {
        // Written under the very name that is loaded, so only the extension's case is tested here,
        // not the search for a file.
        folder.write(row.name, *row.bytes);
        // A fresh picture for each row, so a load that did nothing cannot pass on the width left
        // by the row before.
        TPicture picture;
        picture.LoadFromFile(row.name);
        EXPECT_EQ(picture.Width(), row.width) << row.name;
    }
}

TEST(PictureLoading, FailuresAndTheirTexts)
{
    fixtures::DataFolder folder;
    folder.write("notes.txt", std::string("text"));
    // At 63 bytes this is longer than the 54 bytes of headers in a plain BMP, so it is refused for
    // its content and not for being short.
    folder.write("bad.bmp", std::string("XX not a bitmap at all, but long enough to have headers........"));
    const auto whole = bitmap(40, 40);
    // The cut leaves the headers whole but not the pixels: 40 rows of 40 * 3 = 120 bytes need
    // 4800.
    folder.write("short.bmp", std::vector<std::uint8_t>(whole.begin(), whole.begin() + 200));
    folder.write("noise.jpg", std::string("not a jpeg"));
    folder.write("empty.jpg", std::string());
    struct Row {
        const char *name;
        const char *text;
    };
    // Only the part after the last dot counts, so archive.tar.gz is reported as .gz, and a name
    // without a dot gives a bare dot.
    const Row rows[] = {
        { "notes.txt", "Unknown picture file extension (.txt)" },
        { "missing.txt", "Unknown picture file extension (.txt)" }, // the kind is checked before the file
        { "README", "Unknown picture file extension (.)" },
        { "archive.tar.gz", "Unknown picture file extension (.gz)" },
        { "missing.bmp", "Cannot open file missing.bmp" },
        { "bad.bmp", "Bitmap image is not valid" },
        { "short.bmp", "Stream read error" },
        { "noise.jpg", "JPEG error #52" },
        { "empty.jpg", "JPEG error #41" },
    };
    for (const Row &row : rows) {
        TPicture picture;
        EXPECT_EQ(failureOf([&] { picture.LoadFromFile(row.name); }), row.text) << row.name;
    }
}

TEST(PictureLoading, FailedLoadKeepsTheFormerPicture)
{
    fixtures::DataFolder folder;
    folder.write("good.bmp", bitmap(5, 7));
    TPicture picture;
    int changes = 0;
    // Set before the good load, so the final count of 1 is that load alone and the three failures
    // add nothing.
    picture.OnChange = [&] { ++changes; };
    picture.LoadFromFile("good.bmp");
    const auto shown = picture.Graphic();
    // None of these files was written, so each load fails before there is any picture data to
    // read.
    for (const char *bad : { "gone.bmp", "x.gif", "gone.jpg" })
        EXPECT_THROW(picture.LoadFromFile(bad), Exception);
    EXPECT_EQ(picture.Graphic(), shown);
    EXPECT_EQ(changes, 1);
}

// A BMP of no bytes loads without an error, unlike the empty JPEG above, which fails with a
// message.
TEST(PictureLoading, EmptyBitmapFileIsAnEmptyPicture)
{
    fixtures::DataFolder folder;
    folder.write("zero.bmp", std::string());
    TPicture picture;
    picture.LoadFromFile("zero.bmp");
    // Stops the test here if there is no graphic, as the next line dereferences it.
    ASSERT_TRUE(picture.Graphic());
    EXPECT_TRUE(picture.Graphic()->Empty());
}

TEST(PictureLoading, NameDiffersOnlyInCaseFromTheFile)
{
    fixtures::DataFolder folder;
    folder.write("kreml_oz.jpg", imagewrite::jpeg(fixtures::solid(6, 6, 0xFF000000u, 0xFF000000u)));
    TPicture picture;
    // On a file system that tells case apart, this name opens only if the lookup ignores case.
    picture.LoadFromFile("Kreml_oz.jpg");
    EXPECT_EQ(picture.Width(), 6);
}

TEST(PictureLoading, JpegIsDecodedOnlyWhenDrawn)
{
    // The header is all a load reads: a JPEG whose data cannot be decoded
    // loads fine and fails only when its pixels are asked for.
    fixtures::DataFolder folder;
    folder.write("late.jpg", fixtures::jpegFailingAtDraw());
    TPicture picture;
    ASSERT_NO_THROW(picture.LoadFromFile("late.jpg"));
    EXPECT_EQ(picture.Width(), 16);
    // Scaling needs the pixels, so the decoding put off by the load happens here and its error
    // surfaces now.
    EXPECT_THROW(picture.Graphic()->scaled(QSize(8, 8)), EJPEG);
}

// A picture shown only scaled lets go of its full-size pixels (or a photo
// of its bytes) when the next one is loaded, so the two are never held at
// once; after a failed load it still shows at the size it was shown at.
// One shown at 1:1 is kept whole.
TEST(PictureLoading, PictureShownScaledLetsGoOfItsPixelsForTheNext)
{
    fixtures::DataFolder folder;
    folder.write("arms.bmp", bitmap(5, 7));
    folder.write("photo.jpg", imagewrite::jpeg(fixtures::solid(8, 8, 0xFF336699u, 0xFF336699u)));
    folder.write("bad.bmp", std::string("BM and nothing a bitmap holds"));
    for (const char *name : { "arms.bmp", "photo.jpg" }) {
        TPicture picture;
        picture.LoadFromFile(name);
        const QImage shown = picture.Graphic()->scaled(QSize(4, 4)).copy();
        ASSERT_FALSE(shown.isNull());
        EXPECT_THROW(picture.LoadFromFile("bad.bmp"), Exception);
        EXPECT_EQ(picture.Graphic()->scaled(QSize(4, 4)), shown) << name;
        EXPECT_TRUE(picture.Graphic()->scaled(QSize(6, 6)).isNull()) << name;
        EXPECT_TRUE(picture.Graphic()->unscaled(false).isNull()) << name;
    }
    TPicture whole;
    whole.LoadFromFile("arms.bmp");
    const QImage atOneToOne = whole.Graphic()->unscaled(false).copy();
    whole.Graphic()->scaled(QSize(4, 4));
    EXPECT_THROW(whole.LoadFromFile("bad.bmp"), Exception);
    EXPECT_EQ(whole.Graphic()->unscaled(false), atOneToOne);
    EXPECT_FALSE(whole.Graphic()->scaled(QSize(6, 6)).isNull());
}

// A bitmap file is decoded as it is read, to the pixels the same bytes give
// from memory.
TEST(PictureLoading, BitmapFileReadInPiecesGivesThePixelsOfTheBytes)
{
    fixtures::DataFolder folder;
    const auto bytes = imagewrite::bmp24(fixtures::solid(700, 600, 0xFF102030u, 0xFFF0E0D0u));
    folder.write("big.bmp", bytes);
    TPicture fromFile;
    fromFile.LoadFromFile("big.bmp");
    TPicture fromMemory;
    fromMemory.LoadFromMemory(bytes, "bmp");
    EXPECT_EQ(fromFile.Graphic()->unscaled(false), fromMemory.Graphic()->unscaled(false));
}

} // namespace

// A built-in picture is read from bytes it does not own and lets go of its
// full-size pixels once scaled or keyed: whatever is asked of it afterwards,
// in any order, gives the pixels a loaded copy of the same file gives.
TEST(PictureLoading, BuiltInPictureDrawsAsALoadedCopyInAnyOrder)
{
    const auto bmp = imagewrite::bmp24(fixtures::solid(40, 30, 0xFF102030u, 0xFFFFFFFFu));
    const auto jpg = imagewrite::jpeg(fixtures::solid(32, 16, 0xFF336699u, 0xFFCC9966u));
    using Step = std::function<QImage(TGraphic &)>;
    const Step keyed = [](TGraphic &g) { return g.unscaled(true).copy(); };
    const Step plain = [](TGraphic &g) { return g.unscaled(false).copy(); };
    const Step small = [](TGraphic &g) { return g.scaled(QSize(13, 11)).copy(); };
    const Step large = [](TGraphic &g) { return g.scaled(QSize(57, 41)).copy(); };
    const std::vector<std::vector<Step>> orders = {
        { keyed, plain, small, keyed },
        { small, large, plain, keyed },
        { large, keyed, small, plain, large },
    };
    for (const auto *bytes : { &bmp, &jpg }) {
        const char *kind = bytes == &bmp ? "bmp" : "jpg";
        for (std::size_t o = 0; o < orders.size(); ++o) {
            const std::shared_ptr<TGraphic> builtIn = makeBuiltInGraphic(*bytes, kind);
            const std::shared_ptr<TGraphic> loaded = makeGraphic(*bytes, kind);
            EXPECT_EQ(builtIn->Width(), loaded->Width()) << kind;
            EXPECT_EQ(builtIn->Height(), loaded->Height()) << kind;
            for (std::size_t s = 0; s < orders[o].size(); ++s)
                EXPECT_EQ(orders[o][s](*builtIn), orders[o][s](*loaded)) << kind << " order " << o << " step " << s;
        }
    }
}

// A built-in bitmap made for its size, or keyed, on another thread draws
// the pixels made on the spot, learns its size from that work, and meets a
// failure where it would have met it unprepared, every time it is asked.
TEST(PictureLoading, BuiltInBitmapPreparedAheadDrawsAndFailsAsOneMadeOnTheSpot)
{
    const auto bmp = imagewrite::bmp24(fixtures::solid(40, 30, 0xFF102030u, 0xFFFFFFFFu));
    const std::shared_ptr<TGraphic> loaded = makeGraphic(bmp, "bmp");
    using Prepare = std::function<void(TGraphic &)>;
    const std::vector<Prepare> preparations = {
        [](TGraphic &g) { g.prepareScaled(QSize(13, 11)); },
        [](TGraphic &g) { g.prepareScaled(QSize(57, 41)); },
        [](TGraphic &g) { g.prepareKeyed(); },
    };
    for (std::size_t p = 0; p < preparations.size(); ++p) {
        const std::shared_ptr<TGraphic> builtIn = makeBuiltInGraphic(bmp, "bmp");
        preparations[p](*builtIn);
        EXPECT_EQ(builtIn->Width(), 40) << p;
        EXPECT_EQ(builtIn->Height(), 30) << p;
        // What is asked for first may differ from what was prepared.
        EXPECT_EQ(builtIn->unscaled(true), loaded->unscaled(true)) << p;
        EXPECT_EQ(builtIn->scaled(QSize(13, 11)), loaded->scaled(QSize(13, 11))) << p;
        EXPECT_EQ(builtIn->scaled(QSize(57, 41)), loaded->scaled(QSize(57, 41))) << p;
        EXPECT_EQ(builtIn->unscaled(false), loaded->unscaled(false)) << p;
    }

    const std::string bad = "BM and nothing a bitmap holds";
    const std::span<const std::uint8_t> badBytes(reinterpret_cast<const std::uint8_t *>(bad.data()), bad.size());
    const std::string expected = failureOf([&] { makeBuiltInGraphic(badBytes, "bmp")->Width(); });
    ASSERT_NE(expected, "(none)");
    for (std::size_t p = 0; p < preparations.size(); ++p) {
        const std::shared_ptr<TGraphic> failing = makeBuiltInGraphic(badBytes, "bmp");
        preparations[p](*failing);
        EXPECT_EQ(failureOf([&] { failing->Width(); }), expected) << p;
        preparations[p](*failing);
        EXPECT_EQ(failureOf([&] { failing->unscaled(true); }), expected) << p;
        preparations[p](*failing);
        EXPECT_EQ(failureOf([&] { failing->scaled(QSize(13, 11)); }), expected) << p;
    }
}

// A photo read and decoded ahead of its load draws what the load alone
// would draw, and the load fails as it would: ahead of a changed file,
// another file, a missing one, one that will not load and one that fails
// only when drawn; drawn at another size than the one made ahead.
TEST(PictureLoading, PhotoReadAheadDrawsAndFailsAsTheLoadAlone)
{
    fixtures::DataFolder folder;
    formats::Raster picture = fixtures::solid(64, 48, 0xFF336699u, 0xFF336699u);
    for (int x = 0; x < 64; ++x)
        picture.pixels[static_cast<std::size_t>(x) * 5 % picture.pixels.size()] = 0xFFFFCC00u;
    const auto first = imagewrite::jpeg(picture);
    const auto second = imagewrite::jpeg(fixtures::solid(40, 30, 0xFFCC3300u, 0xFFCC3300u));
    const QSize size(21, 16);
    struct Row {
        const char *ahead;
        const char *loaded;
        const std::vector<std::uint8_t> *writtenBetween; // into `loaded`, after the read ahead
        QSize drawn;
    };
    const Row rows[] = {
        { "a.jpg", "a.jpg", nullptr, size },
        { "a.jpg", "a.jpg", nullptr, QSize(9, 7) },
        { "a.jpg", "a.jpg", &second, size },
        { "a.jpg", "b.jpg", nullptr, size },
        { "gone.jpg", "gone.jpg", nullptr, size },
        { "gone.jpg", "gone.jpg", &first, size },
        { "noise.jpg", "noise.jpg", nullptr, size },
        { "late.jpg", "late.jpg", nullptr, size },
        { "a.bmp", "a.bmp", nullptr, size },
    };
    const auto outcome = [](TPicture &picture, const char *name, QSize drawn) {
        std::string text = failureOf([&] { picture.LoadFromFile(name); });
        if (text == "(none)")
            text = failureOf([&] { (void)picture.Graphic()->scaled(drawn).copy(); });
        return text;
    };
    for (const Row &row : rows) {
        folder.write("a.jpg", first);
        folder.write("b.jpg", second);
        folder.write("noise.jpg", std::string("not a jpeg"));
        folder.write("late.jpg", fixtures::jpegFailingAtDraw());
        folder.write("a.bmp", bitmap(8, 6));
        std::remove("gone.jpg");
        TPicture ahead;
        ahead.Prefetch(row.ahead, size);
        if (row.writtenBetween) {
            // Mostly after the read ahead; either way the load must draw
            // what it read itself.
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            folder.write(row.loaded, *row.writtenBetween);
        }
        TPicture plain;
        const std::string expected = outcome(plain, row.loaded, row.drawn);
        EXPECT_EQ(outcome(ahead, row.loaded, row.drawn), expected) << row.ahead << " " << row.loaded;
        if (expected == "(none)") {
            EXPECT_EQ(ahead.Graphic()->scaled(row.drawn), plain.Graphic()->scaled(row.drawn))
                << row.ahead << " " << row.loaded;
        }
    }
}

// How many of the pages these bytes lie on are in this process's memory.
int residentPages(std::span<const std::uint8_t> bytes)
{
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const int map = open("/proc/self/pagemap", O_RDONLY);
    int resident = 0;
    const auto begin = reinterpret_cast<std::uintptr_t>(bytes.data()) / page;
    const auto end = (reinterpret_cast<std::uintptr_t>(bytes.data()) + bytes.size() - 1) / page;
    for (std::uintptr_t p = begin; p <= end; ++p) {
        std::uint64_t entry = 0;
        if (pread(map, &entry, sizeof entry, static_cast<off_t>(p * sizeof entry)) == sizeof entry)
            resident += static_cast<int>((entry >> 63) & 1);
    }
    close(map);
    return resident;
}

// The program's own picture bytes leave its resident memory once decoded,
// but for the pages they share at their ends, and come back unchanged
// when the picture is decoded afresh.
TEST(PictureLoading, BuiltInBytesLeaveResidentMemoryOnceDecoded)
{
    const assets::AssetFile file = assets::assetFile(assets::Asset::GradientBackground);
    const std::vector<std::uint8_t> copy(file.bytes.begin(), file.bytes.end());
    ASSERT_GT(residentPages(file.bytes), 100);
    const QSize size(421, 471);
    const QImage drawn = makeBuiltInGraphic(file.bytes, file.extension)->scaled(size).copy();
    EXPECT_LE(residentPages(file.bytes), 2);
    EXPECT_TRUE(std::equal(copy.begin(), copy.end(), file.bytes.begin()));
    EXPECT_EQ(makeBuiltInGraphic(file.bytes, file.extension)->scaled(size), drawn);
    EXPECT_EQ(makeGraphic(copy, file.extension)->scaled(size), drawn);
}
