#include "tools/check/brochure_check.h"

#include "app/startup.h"
#include "catalogue/catalogue.h"
#include "catalogue/slideshow.h"
#include "toolkit/application.h"
#include "toolkit/boundary.h"
#include "formats/jpeg_reader.h"
#include "formats/rtf/rtf_reader.h"
#include "toolkit/image.h"
#include "toolkit/label.h"
#include "toolkit/list_box.h"
#include "toolkit/panel.h"
#include "toolkit/picture.h"
#include "toolkit/rich_edit.h"
#include "rtl/data_file.h"
#include "rtl/exceptions.h"
#include "rtl/text.h"
#include "ui/main.h"
#include "ui/pics.h"

#include <QAbstractTextDocumentLayout>
#include <QCoreApplication>
#include <QPainter>
#include <QTextEdit>
#include <QtGlobal>
#include <algorithm>
#include <cmath>
#include <cstdio>

namespace datacheck {

namespace {

using Severity = Finding::Severity;

std::string utf8(const std::string &cp1251)
{
    return vcl::cp1251ToUtf8(cp1251);
}

std::string sizeText(int width, int height)
{
    return std::to_string(width) + " x " + std::to_string(height);
}

// The kind of file, as a sentence names it.
std::string kindWord(const DataFile &file)
{
    return file.kind == DataFile::Kind::Photo ? "photo" : kindLabel(file);
}

// What a visitor meets when the file fails as it loads.
std::string whenLoadFails(const DataFile &file)
{
    const std::string town = utf8(townName(file.town));
    if (file.kind == DataFile::Kind::Photo && file.photo > 1)
        return "Stepping to photo " + std::to_string(file.photo) + " of " + std::to_string(file.photoCount) + " of "
            + town + " shows this error box, and the former photo stays.";
    return "Pressing " + town + " shows this error box, and the town's page does not open.";
}

// What a visitor meets when the picture fails as it is first drawn.
std::string whenDrawFails(const DataFile &file)
{
    const std::string town = utf8(townName(file.town));
    if (file.kind == DataFile::Kind::Photo && file.photo > 1)
        return "Stepping to photo " + std::to_string(file.photo) + " of " + std::to_string(file.photoCount) + " of "
            + town + " shows this error box, and the photo area stays blank.";
    return "The page of " + town + " opens, then this error box appears and the " + kindWord(file) + " stays blank.";
}

// What an error box's text means for this file, and what to do.
// `bytes` are the description's, `decoderText` the JPEG decoder's words.
std::string meaningOf(const std::string &boxText, const DataFile &file, std::span<const std::uint8_t> bytes = {},
    const std::string &decoderText = {})
{
    if (boxText.starts_with("Cannot open file"))
        return "Put the file in the folder, named exactly so.";
    if (boxText.starts_with("Bitmap image is not valid"))
        return "The file is not a Windows bitmap, or is damaged: save the coat of arms again as a BMP file.";
    if (boxText.starts_with("Stream read error"))
        return "The file is shorter than its own header says, as when a copy is cut short: copy it again.";
    if (boxText.starts_with("Failed to Load Stream")) {
        const bool zeroBytes = std::find(bytes.begin(), bytes.end(), 0) != bytes.end();
        return std::string("The description reads neither as rich text nor as plain text")
            + (zeroBytes ? " (it holds zero bytes, as text saved as UTF-16 or \"Unicode\" does)" : "")
            + ": save it as plain text in the Windows Cyrillic code page (cp1251), or as RTF.";
    }
    if (boxText.starts_with("System Error"))
        return "The picture is too large to hold in memory: save it smaller; the frame shows it at "
            + sizeText(file.kind == DataFile::Kind::Arms ? BrochureCheck::armsFrame().width()
                                                         : BrochureCheck::photoFrame().width(),
                file.kind == DataFile::Kind::Arms ? BrochureCheck::armsFrame().height()
                                                  : BrochureCheck::photoFrame().height())
            + ".";
    int code = 0;
    if (std::sscanf(boxText.c_str(), "JPEG error #%d", &code) == 1) {
        std::string meaning = "JPEG error #" + std::to_string(code) + " is the decoder's message";
        if (!decoderText.empty())
            meaning += " \"" + decoderText + "\"";
        if (code == 52)
            return meaning
                + ": the file does not begin as a JPEG image does; it is another kind of file named .jpg, or "
                  "damaged. Save the photo again as JPEG.";
        if (code == 41)
            return meaning + ": the file holds no image data. Supply the real photo.";
        return meaning
            + ": the file is damaged or of a kind the brochure cannot show. Save the photo again as a "
              "baseline JPEG.";
    }
    return "Supply the file again.";
}

Finding error(const std::string &boxText, std::string advice)
{
    return { Severity::Error, boxText, std::move(advice) };
}

Finding warning(std::string advice)
{
    return { Severity::Warning, {}, std::move(advice) };
}

// Pictures much smaller than their frame show blurred and blocky; far from
// its proportions they show squeezed, since the frames stretch without
// keeping them.
constexpr double kMuchSmaller = 0.5;
constexpr double kFarFromProportions = 1.25;

void checkPictureSize(FileReport &report, int width, int height, QSize frame)
{
    if (width <= 0 || height <= 0)
        return;
    const std::string what = kindWord(report.file);
    if (width < frame.width() * kMuchSmaller || height < frame.height() * kMuchSmaller)
        report.findings.push_back(warning("The " + what + " is " + sizeText(width, height) + " pixels, stretched to "
            + sizeText(frame.width(), frame.height()) + " in its frame: the visitor sees it blurred and blocky. "
            + "Supply it at least " + sizeText(frame.width(), frame.height()) + "."));
    const double ratio = static_cast<double>(width) / height;
    const double frameRatio = static_cast<double>(frame.width()) / frame.height();
    if (std::max(ratio / frameRatio, frameRatio / ratio) > kFarFromProportions) {
        char proportions[64];
        std::snprintf(proportions, sizeof proportions, " (%.2f:1) into a frame of %d x %d (%.2f:1)", ratio,
            frame.width(), frame.height(), frameRatio);
        report.findings.push_back(warning("The " + what + " is stretched from " + sizeText(width, height) + proportions
            + " without keeping its proportions: the visitor sees it squeezed "
            + (ratio > frameRatio ? "from the sides" : "from top and bottom")
            + ". Crop it to about the frame's proportions."));
    }
}

void checkProgressiveSize(FileReport &report, const vcl::TPicture &picture, QSize frame)
{
    const auto *jpeg = dynamic_cast<const vcl::TJPEGImage *>(picture.Graphic().get());
    if (!jpeg || !jpeg->progressive() || std::int64_t { jpeg->Width() } * jpeg->Height() <= kSlowProgressivePixels)
        return;
    report.findings.push_back(warning("The photo is a progressive JPEG of " + sizeText(jpeg->Width(), jpeg->Height())
        + " pixels: the brochure decodes all of it before it shows, and the visitor waits for it. Save it smaller "
          "(the frame shows "
        + sizeText(frame.width(), frame.height()) + "), or as a baseline JPEG."));
}

// A sample of the text as the box shows it: the first line with letters
// outside ASCII, where garbling shows.
std::string garbledSample(const std::string &shown, qsizetype skip)
{
    const QString text = QString::fromStdString(shown).mid(skip);
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        const qsizetype at
            = std::find_if(line.begin(), line.end(), [](QChar c) { return c.unicode() > 0x7F; }) - line.begin();
        if (at < line.size())
            return line.mid(std::max<qsizetype>(at - 4, 0), 24).trimmed().toStdString();
    }
    return {};
}

void grabAndSettle(QWidget *widget)
{
    (void)widget->grab();
    // Failures met while painting are reported after the paint.
    QCoreApplication::processEvents();
}

} // namespace

// The slideshow's own steps on the town window, except that a photo which
// fails to load leaves the photo area blank instead of stopping the steps,
// so that every photo gets its tile.
class BrochureCheck::SheetPage : public catalogue::SlideshowTarget {
public:
    explicit SheetPage(catalogue::SlideshowTarget &window)
        : window_(window)
    {
    }

    int current() const override { return window_.current(); }
    void setCurrent(int k) override { window_.setCurrent(k); }
    int count() const override { return window_.count(); }
    void setCount(int n) override { window_.setCount(n); }
    int first() const override { return window_.first(); }
    void setFirst(int f) override { window_.setFirst(f); }
    void setPreviousOn(bool on) override { window_.setPreviousOn(on); }
    void setNextOn(bool on) override { window_.setNextOn(on); }
    void loadPhoto(const std::string &fileName) override
    {
        if (!vcl::guarded([&] { window_.loadPhoto(fileName); }))
            Form2->Image1->Picture().Assign(nullptr);
    }
    void setCaption(const std::string &caption) override { window_.setCaption(caption); }
    void setCounterText(const std::string &text) override { window_.setCounterText(text); }

private:
    catalogue::SlideshowTarget &window_;
};

std::unique_ptr<vcl::TApplication> openBrochureOffscreen(int &argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &message) {
        if (type == QtCriticalMsg || type == QtFatalMsg)
            std::fprintf(stderr, "orvento-check: %s\n", qPrintable(message));
    });
    auto application = std::make_unique<vcl::TApplication>(argc, argv);
    application->Initialize();
    createBrochureWindows();
    return application;
}

BrochureCheck::BrochureCheck()
{
    vcl::Application->OnException
        = [this](const vcl::Exception &failure) { failures_.push_back(utf8(vcl::errorBoxText(failure.Message()))); };
}

BrochureCheck::~BrochureCheck()
{
    vcl::Application->OnException = nullptr;
}

QSize BrochureCheck::armsFrame()
{
    return Form2->Image2->size();
}

QSize BrochureCheck::photoFrame()
{
    return Form2->Image1->size();
}

std::vector<std::string> BrochureCheck::takeFailures()
{
    return std::exchange(failures_, {});
}

std::vector<FileReport> BrochureCheck::run(
    const std::vector<DataFile> &files, const std::function<void(int, const std::string &)> &progress, bool keepTiles)
{
    std::vector<FileReport> reports;
    for (const DataFile &file : files)
        reports.push_back({ file, {} });

    int done = 0;
    std::map<int, std::vector<FileReport *>> photosByTown;
    for (FileReport &report : reports) {
        const DataFile &file = report.file;
        if (file.kind == DataFile::Kind::Photo) {
            photosByTown[file.town].push_back(&report);
            continue;
        }
        progress(done++, utf8(file.name));
        if (file.kind == DataFile::Kind::Arms)
            checkArms(report);
        else
            checkDescription(report);
    }
    for (auto &[tag, photos] : photosByTown)
        checkPhotosOfTown(tag, photos, keepTiles, [&](const DataFile &file) { progress(done++, utf8(file.name)); });

    // Names that differ only in letter case: with the exact name absent,
    // the brochure guesses between none of them.
    for (FileReport &report : reports) {
        const std::vector<std::string> variants = caseVariants(report.file.name);
        if (variants.empty())
            continue;
        std::string list;
        for (const std::string &v : variants)
            list += (list.empty() ? "" : ", ") + utf8(v);
        const bool exact = vcl::resolveDataFile(report.file.name) == report.file.name;
        if (exact)
            report.findings.push_back(warning("The folder also holds " + list
                + ", whose name differs only in letter case: the brochure uses " + utf8(report.file.name)
                + ", but copied to a USB stick or a Windows machine the two collide. Remove the other."));
        else if (variants.size() > 1)
            for (Finding &finding : report.findings)
                if (finding.boxText.starts_with("Cannot open file"))
                    finding.advice = "Two files differ from this name only in letter case (" + list
                        + "): the brochure takes neither. Keep one of them, named exactly so.";
    }
    return reports;
}

void BrochureCheck::checkArms(FileReport &report)
{
    const DataFile &file = report.file;
    vcl::TImage *image = Form2->Image2;
    takeFailures();
    if (!vcl::guarded([&] { image->Picture().LoadFromFile(file.name); })) {
        for (const std::string &box : takeFailures())
            report.findings.push_back(error(box, whenLoadFails(file) + " " + meaningOf(box, file)));
        return;
    }
    grabAndSettle(image);
    for (const std::string &box : takeFailures())
        report.findings.push_back(error(box, whenDrawFails(file) + " " + meaningOf(box, file)));
    if (image->Picture().Width() == 0 || image->Picture().Height() == 0) {
        report.findings.push_back(
            error({}, "The file is empty: the visitor sees a blank coat of arms. Supply the real picture."));
        return;
    }
    checkPictureSize(report, image->Picture().Width(), image->Picture().Height(), armsFrame());
}

void BrochureCheck::checkDescription(FileReport &report)
{
    const DataFile &file = report.file;
    vcl::TRichEdit *box = Form2->RichEdit1;
    takeFailures();
    std::vector<std::uint8_t> bytes;
    vcl::guarded([&] { bytes = vcl::readDataFile(file.name); });
    takeFailures(); // the box's own load reports the same
    if (!vcl::guarded([&] { box->Lines().LoadFromFile(file.name); })) {
        for (const std::string &text : takeFailures())
            report.findings.push_back(error(text, whenLoadFails(file) + " " + meaningOf(text, file, bytes)));
        return;
    }
    // Laid out in the real box, as the window does before it shows.
    (void)box->editor()->document()->documentLayout()->documentSize();
    grabAndSettle(box);
    for (const std::string &text : takeFailures())
        report.findings.push_back(error(text, whenDrawFails(file)));
    if (bytes.empty()) {
        report.findings.push_back(
            error({}, "The file is empty: the visitor sees an empty description. Supply the real text."));
        return;
    }
    if (richTextShownAsPlain(bytes)) {
        const bool leading = bytes.front() != '{';
        report.findings.push_back(warning(std::string("The description looks like rich text, but the box cannot read "
                                                      "it as such (")
            + (leading ? "something comes before \"{\\rtf\" at its start: a byte-order mark or blanks"
                       : "it nests groups too deep or is too large for the box")
            + "), so it is shown as plain text: the visitor sees the RTF codes (\"{\\rtf1...\"). Save it again as "
              "RTF from a word processor."));
        return;
    }
    if (formats::readRtf(bytes))
        return;
    // A UTF-8 byte-order mark shows as three letters of its own.
    const TextEncoding encoding = textEncoding(bytes);
    const std::string sample = garbledSample(box->Lines().Text(), encoding == TextEncoding::Utf8Bom ? 3 : 0);
    const std::string shows = sample.empty() ? "" : " (\"" + sample + "\")";
    const std::string fix = " Save it again as plain text in the Windows Cyrillic code page (cp1251), or as RTF.";
    switch (encoding) {
    case TextEncoding::Utf8:
        report.findings.push_back(warning(
            "The description is saved as UTF-8, not in the Windows Cyrillic code page (cp1251): the visitor sees "
            "garbled letters"
            + shows + "." + fix));
        break;
    case TextEncoding::Utf8Bom:
        report.findings.push_back(warning("The description begins with a UTF-8 byte-order mark, saved as UTF-8 rather "
                                          "than in cp1251: the visitor sees \"п»ї\" before the text and garbled "
                                          "letters"
            + shows + "." + fix));
        break;
    case TextEncoding::Utf16Bom:
        report.findings.push_back(
            warning("The description is saved as UTF-16 (\"Unicode\"), not in cp1251: the visitor sees garbled letters"
                + shows + "." + fix));
        break;
    case TextEncoding::Cp1251:
        break;
    }
}

void BrochureCheck::checkPhotosOfTown(
    int tag, std::vector<FileReport *> &photos, bool keepTiles, const std::function<void(const DataFile &)> &before)
{
    catalogue::TownRecord record;
    vcl::guarded([&] { record = catalogue::townRecord(Form1->ListBox1->Items(), tag); });
    SheetPage page(Form2->slideshow());
    const vcl::TStringList &catalogue = Form2->ListBox14->Items();
    vcl::TImage *image = Form2->Image1;
    for (std::size_t i = 0; i < photos.size(); ++i) {
        FileReport &report = *photos[i];
        const DataFile &file = report.file;
        before(file);
        takeFailures();
        // Warnings come from the header, read at load, and from the decode
        // at the first paint.
        formats::JpegWarningCollector collector;
        // The real steps: open on the first photo, then "next".
        vcl::guarded([&] {
            if (i == 0)
                catalogue::openSlideshow(page, tag, record, catalogue);
            else
                catalogue::nextPhoto(page, catalogue);
        });
        const std::vector<std::string> loadFailures = takeFailures();
        for (const std::string &box : loadFailures)
            report.findings.push_back(
                error(box, whenLoadFails(file) + " " + meaningOf(box, file, {}, collector.errorText())));

        // Drawn into the photo frame: decoded and scaled to it.
        const QImage tile = Form2->Panel1->grab().toImage();
        QCoreApplication::processEvents();
        for (const std::string &box : takeFailures())
            report.findings.push_back(
                error(box, whenDrawFails(file) + " " + meaningOf(box, file, {}, collector.errorText())));
        // One warning says it: a file cut short also ends a data segment
        // early, and that counts as corrupt data too.
        const std::vector<formats::JpegWarning> &warnings = collector.warnings();
        const auto cut = std::find_if(warnings.begin(), warnings.end(),
            [](const formats::JpegWarning &w) { return w.text.starts_with("Premature end of JPEG file"); });
        if (!warnings.empty()) {
            const formats::JpegWarning &w = cut != warnings.end() ? *cut : warnings.front();
            const bool cutShort = cut != warnings.end();
            report.findings.push_back(warning("The JPEG decoder warns \"" + w.text + "\": "
                + (cutShort ? "the file is cut short, and the visitor sees the photo unfinished: grey from where its "
                              "data end, or coarse all over in a progressive JPEG. Copy it again."
                            : "the data are damaged, and the visitor sees the photo partly grey or smeared from the "
                              "damage on. Export the photo again.")));
        }
        if (loadFailures.empty()) {
            checkPictureSize(report, image->Picture().Width(), image->Picture().Height(), photoFrame());
            checkProgressiveSize(report, image->Picture(), photoFrame());
        }
        if (keepTiles)
            tiles_[file.name] = tile;
    }
}

QImage BrochureCheck::townPage(int tag)
{
    takeFailures();
    const bool opened = vcl::guarded([&] { Form2->fill(tag); });
    // Shown and active, as the visitor first sees it: the description box
    // has the keyboard and its text cursor shows.
    Form2->show();
    Form2->activateWindow();
    for (int i = 0; i < 100 && !Form2->isActiveWindow(); ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QImage page(Form2->size(), QImage::Format_RGB32);
    Form2->render(&page);
    QCoreApplication::processEvents();
    Form2->hide();
    std::vector<std::string> failures = takeFailures();
    if (failures.empty())
        return page;
    QPainter painter(&page);
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(13);
    font.setBold(true);
    painter.setFont(font);
    const std::string town = utf8(townName(tag));
    std::string text = town
        + (opened ? ": the page opens with the error box "
                  : ": this page does not open; the visitor gets the error box ");
    for (std::size_t i = 0; i < failures.size(); ++i)
        text += (i ? ", \"" : "\"") + failures[i] + "\"";
    if (!opened)
        text += " (behind it: what the window held before)";
    const QRect band(0, page.height() / 2 - 30, page.width(), 60);
    painter.fillRect(band, QColor(200, 0, 0, 220));
    painter.setPen(Qt::white);
    painter.drawText(band.adjusted(10, 0, -10, 0), Qt::AlignCenter | Qt::TextWordWrap, QString::fromStdString(text));
    return page;
}

QImage BrochureCheck::contactSheet(const std::vector<FileReport> &reports) const
{
    constexpr int kColumns = 10;
    constexpr int kGap = 8;
    constexpr int kBand = 34; // file name and first problem above each tile
    const QSize tileSize = Form2->Panel1->size();
    std::vector<const FileReport *> photos;
    for (const FileReport &report : reports)
        if (report.file.kind == DataFile::Kind::Photo)
            photos.push_back(&report);
    const int rows = (static_cast<int>(photos.size()) + kColumns - 1) / kColumns;
    const int cellWidth = tileSize.width() + kGap;
    const int cellHeight = tileSize.height() + kBand + kGap;
    QImage sheet(kGap + kColumns * cellWidth, kGap + rows * cellHeight, QImage::Format_RGB32);
    sheet.fill(QColor(64, 64, 64));
    QPainter painter(&sheet);
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(11);
    for (std::size_t i = 0; i < photos.size(); ++i) {
        const FileReport &report = *photos[i];
        const int x = kGap + static_cast<int>(i % kColumns) * cellWidth;
        const int y = kGap + static_cast<int>(i / kColumns) * cellHeight;
        const auto worst = std::min_element(report.findings.begin(), report.findings.end(),
            [](const Finding &a, const Finding &b) { return a.severity < b.severity; });
        const bool problem = worst != report.findings.end();
        const QColor mark = !problem             ? QColor(64, 64, 64)
            : worst->severity == Severity::Error ? QColor(220, 0, 0)
                                                 : QColor(255, 150, 0);
        const QRect tileRect(x, y + kBand, tileSize.width(), tileSize.height());
        if (const auto tile = tiles_.find(report.file.name); tile != tiles_.end())
            painter.drawImage(tileRect.topLeft(), tile->second);
        if (problem) {
            painter.setPen(QPen(mark, 4));
            painter.drawRect(tileRect.adjusted(-2, -2, 1, 1));
        }
        font.setBold(true);
        painter.setFont(font);
        painter.setPen(problem ? mark : QColor(230, 230, 230));
        painter.drawText(QRect(x, y, tileSize.width(), 15), Qt::AlignLeft | Qt::AlignVCenter,
            QString::fromStdString(utf8(report.file.name)));
        if (problem) {
            font.setBold(false);
            painter.setFont(font);
            const std::string what = (worst->severity == Severity::Error ? "error: " : "warning: ")
                + (worst->boxText.empty() ? worst->advice : worst->boxText)
                + (report.findings.size() > 1 ? " (+" + std::to_string(report.findings.size() - 1) + " more)" : "");
            painter.drawText(QRect(x, y + 15, tileSize.width(), kBand - 17), Qt::AlignLeft | Qt::AlignVCenter,
                painter.fontMetrics().elidedText(QString::fromStdString(what), Qt::ElideRight, tileSize.width()));
        }
    }
    return sheet;
}

} // namespace datacheck
