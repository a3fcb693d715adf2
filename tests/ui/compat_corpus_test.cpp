// Every file of the compatibility corpus (tests/data/compat: arms, photos
// and descriptions as common tools write them) opened in the town window in
// place of Yaroslavl's own: no error box, and the control shows the
// picture or the text of the file's reference (its row in manifest.tsv).

#include "tests/support/test_util.h"
#include "tests/ui/brochure_fixture.h"
#include "toolkit/boundary.h"
#include "toolkit/image.h"
#include "toolkit/rich_edit.h"
#include "ui/pics.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>
#include <QTextDocumentFragment>
#include <cmath>
#include <gtest/gtest.h>

namespace {

const QString kCorpus = QStringLiteral(ORVENTO_TEST_DATA "/compat");

struct Entry {
    QString file; // relative to the corpus folder
    QString check; // colour, grey or text
    QString reference;
    double tolerance = 0;
};

std::vector<Entry> manifest()
{
    std::vector<Entry> entries;
    QFile file(kCorpus + QStringLiteral("/manifest.tsv"));
    if (!file.open(QIODevice::ReadOnly))
        return entries;
    const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QStringList f = lines[i].split(u'\t');
        if (f.size() >= 4)
            entries.push_back({ f[0], f[1], f[2], f[3].toDouble() });
    }
    return entries;
}

std::vector<std::uint8_t> bytesOf(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    return { bytes.begin(), bytes.end() };
}

double luma(QRgb c)
{
    return 0.299 * qRed(c) + 0.587 * qGreen(c) + 0.114 * qBlue(c);
}

// The mean difference of a channel (or of the brightness, for grey)
// between what the control shows and the reference stretched to it by
// repeating pixels, as the picture controls stretch.
double meanDifference(const QImage &shown, const QImage &reference, bool grey)
{
    const QImage ref = reference.convertToFormat(QImage::Format_RGB32)
                           .scaled(shown.size(), Qt::IgnoreAspectRatio, Qt::FastTransformation);
    double sum = 0;
    for (int y = 0; y < shown.height(); ++y) {
        for (int x = 0; x < shown.width(); ++x) {
            const QRgb a = shown.pixel(x, y);
            const QRgb b = ref.pixel(x, y);
            if (grey)
                sum += std::abs(luma(a) - luma(b));
            else
                sum += (std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b)))
                    / 3.0;
        }
    }
    return sum / (shown.width() * shown.height());
}

// The paragraphs of the reference HTML, as the box should show them.
QStringList paragraphsOf(const QString &html)
{
    QStringList paragraphs;
    static const QRegularExpression p(
        QStringLiteral("<p[^>]*>(.*?)</p>"), QRegularExpression::DotMatchesEverythingOption);
    for (auto it = p.globalMatch(html); it.hasNext();)
        paragraphs << QTextDocumentFragment::fromHtml(it.next().captured(1)).toPlainText().trimmed();
    return paragraphs;
}

class CompatCorpusTest : public testing::Test {
protected:
    void SetUp() override { brochure::createWindows(); }
};

// Every file in the corpus folders has its row, so none escapes the checks.
TEST_F(CompatCorpusTest, ManifestListsEveryFile)
{
    QStringList listed;
    for (const Entry &e : manifest())
        listed << e.file;
    QStringList present;
    for (const char *folder : { "arms", "photos", "descriptions" })
        for (const QString &name : QDir(kCorpus + u'/' + QLatin1String(folder)).entryList(QDir::Files))
            present << QLatin1String(folder) + u'/' + name;
    listed.sort();
    present.sort();
    EXPECT_FALSE(present.isEmpty());
    EXPECT_EQ(listed, present);
}

TEST_F(CompatCorpusTest, EveryFileShowsInTheTownWindow)
{
    for (const Entry &e : manifest()) {
        SCOPED_TRACE(e.file.toStdString());
        brochure::DemoFolder data;
        const std::vector<std::uint8_t> bytes = bytesOf(kCorpus + u'/' + e.file);
        ASSERT_FALSE(bytes.empty());
        vcl::TControl *control = nullptr;
        if (e.file.startsWith(u"arms/")) {
            data.replace("yaroslavl_gerb.bmp", bytes);
            control = Form2->Image2;
        } else if (e.file.startsWith(u"photos/")) {
            data.replace("spaso_preobrazh.jpg", bytes);
            control = Form2->Image1;
        } else {
            data.replace("yar.txt", bytes);
        }

        testutil::BoxCloser closer;
        QImage shown;
        QString text;
        const bool opened = brochure::withTownWindow([] { vcl::guarded([] { Form2->open(1); }); },
            [&] {
                if (control)
                    shown = testutil::grab(control);
                text = QString::fromStdString(Form2->RichEdit1->Lines().Text());
                testutil::settle(); // a failure while painting comes after
            });
        EXPECT_TRUE(opened);
        if (!closer.boxes.empty()) {
            ADD_FAILURE() << "error box: " << closer.boxes[0].text.toStdString();
            continue;
        }

        if (e.check == u"text") {
            QFile html(kCorpus + u'/' + e.reference);
            ASSERT_TRUE(html.open(QIODevice::ReadOnly));
            const QStringList expected = paragraphsOf(QString::fromUtf8(html.readAll()));
            ASSERT_EQ(expected.size(), 3);
            QStringList lines = text.split(u'\n');
            for (QString &line : lines)
                line = line.trimmed();
            lines.removeAll(QString());
            EXPECT_EQ(lines, expected) << text.toStdString();
        } else {
            const QImage reference(kCorpus + u'/' + e.reference);
            ASSERT_FALSE(reference.isNull());
            ASSERT_FALSE(shown.isNull());
            const double difference = meanDifference(shown, reference, e.check == u"grey");
            EXPECT_LE(difference, e.tolerance);
            std::printf("%-40s %5.2f (at most %g)\n", qPrintable(e.file), difference, e.tolerance);
        }
    }
}

} // namespace
