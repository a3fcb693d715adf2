// Metafiles played onto pictures: shapes, text and bitmaps land on the
// pixels they name, the rest stays transparent; loading by name.

#include "rtl/exceptions.h"
#include "tests/formats/metafile_writer.h"
#include "tests/support/test_util.h"
#include "toolkit/form.h"
#include "toolkit/image.h"
#include "toolkit/metafile.h"
#include "toolkit/picture.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <bit>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

using namespace mftest;

namespace {

struct Probe {
    int x;
    int y;
    QRgb argb;
};

QImage render(const Bytes &bytes)
{
    vcl::TMetafile metafile(bytes);
    QImage image = metafile.unscaled(false).copy();
    // Set ORVENTO_METAFILE_PNG to a folder to look at what was drawn.
    if (const char *dir = std::getenv("ORVENTO_METAFILE_PNG")) {
        const auto *test = testing::UnitTest::GetInstance()->current_test_info();
        image.save(QDir(dir).filePath(QString("%1.png").arg(test->name())));
    }
    return image;
}

void expectPixels(const QImage &image, std::initializer_list<Probe> probes)
{
    for (const Probe &p : probes)
        EXPECT_EQ(image.pixel(p.x, p.y), p.argb)
            << "at " << p.x << "," << p.y << ": " << std::hex << image.pixel(p.x, p.y) << " instead of " << p.argb;
}

int countDark(const QImage &image, QRect area)
{
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (qAlpha(image.pixel(x, y)) > 128 && qGray(image.pixel(x, y)) < 100)
                ++n;
    return n;
}

constexpr QRgb kClear = 0x00000000;
constexpr QRgb kRed = 0xFFFF0000;
constexpr QRgb kBlue = 0xFF0000FF;
constexpr QRgb kGreen = 0xFF00FF00;

Emf shapes()
{
    Emf emf(64, 48);
    emf.brush(1, 0, 0xFF0000).select(1).nullPen().rectangle(4, 4, 24, 24);
    emf.brush(2, 0, 0x0000FF).select(2).ellipse(32, 4, 60, 24);
    emf.pen(3, 0, 3, 0x00FF00).select(3).poly16(87, { { 4, 36 }, { 30, 36 }, { 30, 44 } });
    return emf;
}

TEST(MetafilePicture, EnhancedShapesLandOnTheirPixels)
{
    const QImage image = render(shapes().bytes());
    ASSERT_EQ(image.size(), QSize(64, 48));
    EXPECT_EQ(image.format(), QImage::Format_ARGB32);
    expectPixels(image,
        {
            { 14, 14, kRed },
            { 5, 5, kRed },
            { 2, 2, kClear },
            { 26, 14, kClear }, // rectangle
            { 46, 14, kBlue },
            { 33, 5, kClear },
            { 59, 23, kClear }, // ellipse, not its corners
            { 15, 36, kGreen },
            { 30, 40, kGreen },
            { 15, 40, kClear }, // open polyline
            { 62, 46, kClear },
        });
}

TEST(MetafilePicture, PolyPolygonHolesFollowTheFillRule)
{
    // Two squares drawn the same way round, one inside the other: the
    // alternate rule leaves a hole, the winding rule fills it; a third
    // square off to the side is filled either way.
    auto make = [](std::uint32_t mode) {
        Emf emf(64, 32);
        emf.brush(1, 0, 0xFF0000).select(1).nullPen().record(19, { mode });
        emf.record(91,
            { 0, 0, 0, 0, 3, 12, 4, 4, 4, //
                0 | 0 << 16, 30 | 0 << 16, 30 | 30 << 16, 0 | 30 << 16, //
                10 | 10 << 16, 20 | 10 << 16, 20 | 20 << 16, 10 | 20 << 16, //
                40 | 4 << 16, 60 | 4 << 16, 60 | 24 << 16, 40 | 24 << 16 });
        return render(emf.bytes());
    };
    const QImage alternate = make(1);
    const QImage winding = make(2);
    expectPixels(alternate, { { 5, 5, kRed }, { 15, 15, kClear }, { 50, 14, kRed }, { 35, 14, kClear } });
    expectPixels(winding, { { 5, 5, kRed }, { 15, 15, kRed }, { 50, 14, kRed }, { 35, 14, kClear } });
}

TEST(MetafilePicture, PathsAreFilledOrStroked)
{
    auto triangle = [](Emf &emf, int dx) {
        emf.record(59, {});
        emf.poly16(86, { { dx, 2 }, { dx + 28, 2 }, { dx + 14, 30 } });
        emf.record(60, {});
    };
    Emf emf(64, 32);
    emf.brush(1, 0, 0xFF0000).select(1).pen(2, 0, 2, 0x0000FF).select(2);
    triangle(emf, 2);
    emf.record(62, { 0, 0, 0, 0 }); // FillPath: red, no outline
    triangle(emf, 34);
    emf.record(64, { 0, 0, 0, 0 }); // StrokePath: blue outline, hollow
    const QImage image = render(emf.bytes());
    expectPixels(
        image, { { 16, 10, kRed }, { 16, 2, kRed }, { 48, 10, kClear }, { 48, 2, kBlue }, { 32, 28, kClear } });
}

// Counts full-size decodes, which showing the picture stretched must not need.
class CountingMetafile : public vcl::TMetafile {
public:
    using TMetafile::TMetafile;
    int decodes = 0;

protected:
    std::shared_ptr<const formats::Raster> decode() override
    {
        ++decodes;
        return TMetafile::decode();
    }
};

TEST(MetafilePicture, StretchedPicturesAreDrawnAtTheirSize)
{
    CountingMetafile metafile(shapes().bytes());
    const QImage twice = metafile.scaled(QSize(128, 96));
    ASSERT_EQ(twice.size(), QSize(128, 96));
    EXPECT_EQ(metafile.decodes, 0);
    expectPixels(twice, { { 9, 9, kRed }, { 47, 47, kRed }, { 6, 6, kClear }, { 92, 28, kBlue }, { 30, 72, kGreen } });
    // Squeezed in one direction only, the shapes follow.
    const QImage narrow = metafile.scaled(QSize(32, 48));
    expectPixels(narrow, { { 7, 14, kRed }, { 13, 14, kClear }, { 23, 14, kBlue } });
    EXPECT_EQ(metafile.decodes, 0);
    EXPECT_EQ(metafile.unscaled(false).pixel(14, 14), kRed);
    EXPECT_EQ(metafile.decodes, 1);
}

// A line of a million points in a picture of one pixel, drawn stretched to
// 400 x 300: the default pen is then 400 device pixels wide, and the work
// must follow what is drawn, not the point count. `point(i)` gives the
// i-th point in logical units, which `unitsPerPixel` of map to one pixel.
Bytes millionPointLine(const std::function<std::pair<std::int32_t, std::int32_t>(int)> &point, float unitsPerPixel = 1)
{
    constexpr int kPoints = 1'000'000;
    Emf emf(1, 1);
    if (unitsPerPixel != 1) {
        const auto scale = std::bit_cast<std::uint32_t>(1 / unitsPerPixel);
        emf.record(35, { scale, 0, 0, scale, 0, 0 }); // SetWorldTransform
    }
    Bytes p(16, 0); // bounds
    put32(p, kPoints);
    for (int i = 0; i < kPoints; ++i) {
        const auto [x, y] = point(i);
        put32(p, static_cast<std::uint32_t>(x));
        put32(p, static_cast<std::uint32_t>(y));
    }
    emf.raw(4, p); // POLYLINE, 32-bit points
    return emf.bytes();
}

const QSize kStretched(400, 300);

// Pixels whose alpha differs by more than half.
int alphaDifferences(const QImage &a, const QImage &b)
{
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            n += std::abs(qAlpha(a.pixel(x, y)) - qAlpha(b.pixel(x, y))) > 128;
    return n;
}

TEST(MetafilePicture, MillionPointLinesDrawnStretchedShowWhatTheyCover)
{
    vcl::TMetafile diagonal(millionPointLine([](int i) { return std::pair(i == 0 ? 0 : 1, i == 0 ? 0 : 1); }));
    const QImage expected = diagonal.scaled(kStretched).copy();
    ASSERT_EQ(expected.size(), kStretched);
    EXPECT_EQ(qAlpha(expected.pixel(200, 150)), 255);
    EXPECT_EQ(qAlpha(expected.pixel(399, 0)), 0) << "the corners off the diagonal stay clear";
    EXPECT_EQ(qAlpha(expected.pixel(0, 299)), 0);

    // Back and forth along the diagonal: one segment drawn over and over.
    vcl::TMetafile zigzag(millionPointLine([](int i) { return std::pair(i % 2, i % 2); }));
    EXPECT_EQ(zigzag.scaled(kStretched), expected);

    // Along the diagonal in a million steps far smaller than a pixel.
    vcl::TMetafile dense(millionPointLine([](int i) { return std::pair(i, i); }, 999'999));
    const QImage denseImage = dense.scaled(kStretched);
    EXPECT_LT(alphaDifferences(denseImage, expected), kStretched.width() * kStretched.height() / 100);
    EXPECT_EQ(qAlpha(denseImage.pixel(200, 150)), 255);
    EXPECT_EQ(qAlpha(denseImage.pixel(399, 0)), 0);
}

// A million jumps across thousands of pixels, after a first segment
// through the picture: stretched, every jump is a band 400 pixels wide and
// as long as the picture, far past what the picture's size allows.
Bytes overBudgetLine()
{
    return millionPointLine([](int i) {
        return i < 2 ? std::pair(i, i)
                     : std::pair(i % 2 ? 30'000 : -30'000, static_cast<int>(std::int64_t { i } * 7919 % 20'000));
    });
}

TEST(MetafilePicture, AStretchedLineBeyondTheBudgetFailsAsOutOfMemory)
{
    vcl::TMetafile wide(overBudgetLine());
    const std::string outOfMemory = vcl::EOSError::outOfMemory().Message();
    for (int attempt = 0; attempt < 2; ++attempt) {
        std::string failure;
        try {
            wide.scaled(kStretched);
        } catch (const vcl::Exception &e) {
            failure = e.Message();
        }
        EXPECT_EQ(failure, outOfMemory);
    }
    // At its own size the picture is drawn as before.
    EXPECT_EQ(wide.unscaled(false).size(), QSize(1, 1));
    EXPECT_GT(qAlpha(wide.unscaled(false).pixel(0, 0)), 0);
}

// A few dozen points, after a first segment through the picture, thousands
// of pixels to either side of it: stretched, each jump is a band of the
// wide pen millions of pixels long, which the painter fills end to end
// although only its crossing of the picture shows.
TEST(MetafilePicture, AStretchedPenFarOutsideThePictureFailsAsOutOfMemory)
{
    Emf emf(1, 1);
    Bytes p(16, 0); // bounds
    constexpr int kPoints = 40;
    put32(p, kPoints);
    for (int i = 0; i < kPoints; ++i) {
        const std::int32_t x = i < 2 ? i : (i % 2 ? 3000 : -3000);
        put32(p, static_cast<std::uint32_t>(x));
        put32(p, static_cast<std::uint32_t>(i < 2 ? i : i % 3));
    }
    emf.raw(4, p); // POLYLINE, 32-bit points
    vcl::TMetafile far(emf.bytes());
    std::string failure;
    try {
        far.scaled(kStretched);
    } catch (const vcl::Exception &e) {
        failure = e.Message();
    }
    EXPECT_EQ(failure, vcl::EOSError::outOfMemory().Message());
    EXPECT_GT(qAlpha(far.unscaled(false).pixel(0, 0)), 0);
}

TEST(MetafilePicture, AControlShowingItStretchedReportsTheFailureOnceAndStaysBlank)
{
    auto form = std::make_unique<vcl::TForm>();
    form->SetClientSize(420, 320);
    form->SetColor(vcl::clr::Teal);
    auto *image = new vcl::TImage(form.get());
    image->SetBounds(10, 10, kStretched.width(), kStretched.height());
    image->Picture().LoadFromMemory(overBudgetLine(), "emf");
    image->SetStretch(true);
    testutil::BoxCloser closer;
    const QImage shown = testutil::grab(form.get());
    testutil::waitUntil([&] { return !closer.boxes.empty(); }, 2000);
    testutil::settle();
    ASSERT_EQ(closer.boxes.size(), 1u);
    EXPECT_EQ(closer.boxes[0].text.toStdString(), "System Error.  Code: 12.\nCannot allocate memory.");
    constexpr QRgb kTeal = 0xFF008080u;
    EXPECT_EQ(shown.pixel(210, 160), kTeal);
    EXPECT_EQ(shown.pixel(12, 12), kTeal);
}

TEST(MetafilePicture, TextIsDrawnInItsColourAndAlignment)
{
    Emf emf(120, 40);
    emf.font(1, -24, 700, false, u"DejaVu Sans").select(1);
    emf.record(18, { 1 }).record(22, { 6 }); // transparent, centred on the point
    emf.text(60, 8, u"Ж");
    const QImage image = render(emf.bytes());
    EXPECT_GT(countDark(image, QRect(45, 8, 30, 26)), 80) << "a black glyph around the point";
    EXPECT_EQ(countDark(image, QRect(0, 0, 40, 40)), 0) << "centred: nothing on the left";
    EXPECT_EQ(countDark(image, QRect(80, 0, 40, 40)), 0) << "centred: nothing on the right";
    EXPECT_EQ(qAlpha(image.pixel(60, 2)), 0) << "above the top-aligned text stays clear";
}

TEST(MetafilePicture, OpaqueTextFillsItsBackground)
{
    Emf emf(120, 40);
    emf.font(1, -20, 400, false, u"DejaVu Sans").select(1);
    emf.record(25, { colorRef(0xFFFF00) }); // yellow background, mode opaque by default
    emf.text(4, 4, u"ab");
    const QImage image = render(emf.bytes());
    EXPECT_EQ(image.pixel(5, 6), 0xFFFFFF00u);
    EXPECT_EQ(qAlpha(image.pixel(100, 30)), 0);
}

TEST(MetafilePicture, StretchedBitmap)
{
    Emf emf(40, 40);
    emf.stretchDib(0, 0, 40, 20, 2, 2, { 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF });
    const QImage image = render(emf.bytes());
    expectPixels(
        image, { { 5, 2, kRed }, { 35, 2, kGreen }, { 5, 17, kBlue }, { 35, 17, 0xFFFFFFFF }, { 20, 30, kClear } });
}

TEST(MetafilePicture, PlaceableWindowsMetafile)
{
    Wmf wmf(960, 720, 1440); // 64 x 48 pixels
    wmf.brush(0, 0xFF0000).select(0).pen(5, 0, 0).select(1).rectangle(60, 60, 360, 360);
    wmf.stretchDib(480, 0, 480, 360, 1, 1, { 0x0000FF });
    wmf.font(-300, 700, false, "DejaVu Sans").select(2);
    wmf.text(0, 420, "\xC6\xC6\xC6"); // ЖЖЖ
    const QImage image = render(wmf.bytes());
    ASSERT_EQ(image.size(), QSize(64, 48));
    expectPixels(image, { { 14, 14, kRed }, { 2, 2, kClear }, { 50, 10, kBlue }, { 28, 10, kClear } });
    EXPECT_GT(countDark(image, QRect(0, 28, 64, 20)), 50);
}

TEST(MetafilePicture, AnotherProgramsEnhancedMetafile)
{
    // Drawn in fig2dev: a red box outlined in black, a blue ellipse, a thick
    // green polyline, a black spline and a line of text.
    QFile file(METAFILE_FIXTURES "/fig2dev_shapes.emf");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray data = file.readAll();
    const QImage image = render(Bytes(data.begin(), data.end()));
    ASSERT_EQ(image.size(), QSize(349, 229));
    expectPixels(image,
        { { 79, 53, kRed }, { 247, 53, kBlue }, { 80, 149, kGreen }, { 151, 200, kGreen }, { 3, 3, kClear },
            { 100, 200, kClear } });
    EXPECT_GE(countDark(image, QRect(6, 50, 3, 6)), 6) << "the box's black outline";
    EXPECT_GT(countDark(image, QRect(175, 170, 100, 30)), 100) << "the text";
}

TEST(MetafilePicture, ThePictureControlShowsTheFormThroughItsClearParts)
{
    auto form = std::make_unique<vcl::TForm>();
    form->SetClientSize(200, 120);
    form->SetColor(vcl::clr::Teal);
    auto *image = new vcl::TImage(form.get());
    image->SetBounds(10, 10, 128, 96);
    image->Picture().LoadFromMemory(shapes().bytes(), "emf");
    image->SetStretch(true);
    const QImage shown = testutil::grab(form.get());
    constexpr QRgb kTeal = 0xFF008080u;
    EXPECT_EQ(shown.pixel(10 + 28, 10 + 28), kRed);
    EXPECT_EQ(shown.pixel(10 + 92, 10 + 28), kBlue);
    EXPECT_EQ(shown.pixel(10 + 2, 10 + 2), kTeal);
    EXPECT_EQ(shown.pixel(10 + 120, 10 + 90), kTeal);
}

TEST(MetafilePicture, LoadedByNameWhateverTheCase)
{
    QTemporaryDir dir;
    const QString previous = QDir::currentPath();
    QDir::setCurrent(dir.path());
    auto write = [](const char *name, const Bytes &bytes) {
        QFile f(name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(reinterpret_cast<const char *>(bytes.data()), static_cast<qint64>(bytes.size()));
    };
    write("x.emf", shapes().bytes());
    Wmf wmf(960, 720, 1440);
    wmf.brush(0, 0x0000FF).select(0).rectangle(0, 0, 960, 720);
    write("x.WMF", wmf.bytes());
    write("bad.emf", Bytes { 'n', 'o', 'p', 'e' });

    vcl::TPicture picture;
    picture.LoadFromFile("x.emf");
    EXPECT_EQ(picture.Width(), 64);
    EXPECT_EQ(picture.Height(), 48);
    EXPECT_EQ(picture.Graphic()->unscaled(false).pixel(14, 14), kRed);

    picture.LoadFromFile("x.WMF");
    EXPECT_EQ(picture.Width(), 64);
    EXPECT_EQ(picture.Graphic()->unscaled(false).pixel(30, 30), kBlue);

    std::string failure;
    try {
        picture.LoadFromFile("bad.emf");
    } catch (const vcl::Exception &e) {
        failure = e.Message();
    }
    EXPECT_EQ(failure, "Metafile is not valid");
    EXPECT_EQ(picture.Graphic()->unscaled(false).pixel(30, 30), kBlue) << "the former picture stays";
    QDir::setCurrent(previous);
}

} // namespace
