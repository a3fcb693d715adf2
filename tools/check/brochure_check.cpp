#include "tools/check/brochure_check.h"

#include "catalogue/catalogue.h"
#include "catalogue/slideshow.h"
#include "formats/jpeg_reader.h"
#include "formats/rtf/rtf_reader.h"
#include "rtl/data_file.h"
#include "rtl/exceptions.h"
#include "rtl/text.h"
#include "toolkit/application.h"
#include "toolkit/boundary.h"
#include "toolkit/image.h"
#include "toolkit/label.h"
#include "toolkit/list_box.h"
#include "toolkit/panel.h"
#include "toolkit/picture.h"
#include "toolkit/rich_edit.h"
#include "toolkit/rich_text_pictures.h"
#include "tools/check/description_look.h"
#include "tools/check/dropped_content.h"
#include "tools/check/picture_header.h"
#include "tools/check/preview.h"
#include "tools/check/text_encoding.h"
#include "ui/main.h"
#include "ui/pics.h"

#include <QAbstractTextDocumentLayout>
#include <QCoreApplication>
#include <QTextEdit>
#include <QtGlobal>
#include <algorithm>
#include <chrono>
#include <utility>

namespace datacheck {

namespace {

using Severity = Finding::Severity;

// Convert a text once only: the entries of failures_ have already been through here, while file
// and town names have not.
std::string utf8(const std::string &cp1251)
{
    return vcl::cp1251ToUtf8(cp1251);
}

Finding error(const Failure &failure, std::string advice)
{
    return { Severity::Error, failure, std::move(advice) };
}

Finding error(std::string advice)
{
    return { Severity::Error, std::nullopt, std::move(advice) };
}

Finding warning(std::string advice)
{
    return { Severity::Warning, std::nullopt, std::move(advice) };
}

// The frame a file's failure advice names: the coat of arms' for arms,
// else the photo frame.
QSize frameOf(const DataFile &file)
{
    return file.kind == DataFile::Kind::Arms ? BrochureCheck::armsFrame() : BrochureCheck::photoFrame();
}

// Pictures much smaller than their frame show blurred and blocky; far from
// its proportions they show squeezed, since the frames stretch without
// keeping them.
constexpr double kMuchSmaller = 0.5;
constexpr double kFarFromProportions = 1.25;

void warnOfPictureSize(FileReport &report, int width, int height, QSize frame)
{
    if (width <= 0 || height <= 0)
        return;
    if (width < frame.width() * kMuchSmaller || height < frame.height() * kMuchSmaller)
        report.findings.push_back(warning(blurredAdvice(report.file, width, height, frame)));
    const double ratio = static_cast<double>(width) / height;
    const double frameRatio = static_cast<double>(frame.width()) / frame.height();
    if (std::max(ratio / frameRatio, frameRatio / ratio) > kFarFromProportions)
        report.findings.push_back(warning(squeezedAdvice(report.file, width, height, frame)));
}

// A photo that keeps the visitor waiting, from its header: `seconds` is
// what loading and drawing it took here.
void warnOfSlowPhoto(FileReport &report, const PhotoHeader &photo, std::uint64_t fileBytes, double seconds)
{
    const std::uint64_t scanBytes = fileBytes > photo.scanOffset ? fileBytes - photo.scanOffset : 0;
    const bool slowProgressive
        = photo.progressive && std::int64_t { photo.width } * photo.height > kSlowProgressivePixels;
    const bool slowArithmetic = photo.arithmetic && scanBytes > kSlowArithmeticBytes;
    if (slowProgressive || slowArithmetic)
        report.findings.push_back(warning(slowPhotoAdvice(photo, scanBytes, seconds, BrochureCheck::photoFrame())));
}

// One warning says it: a file cut short also ends a data segment early,
// and that counts as corrupt data too.
void warnOfJpegWarnings(FileReport &report, const std::vector<formats::JpegWarning> &warnings)
{
    if (warnings.empty())
        return;
    const auto cut = std::find_if(warnings.begin(), warnings.end(),
        [](const formats::JpegWarning &w) { return w.text.starts_with("Premature end of JPEG file"); });
    const bool cutShort = cut != warnings.end();
    report.findings.push_back(warning(jpegWarningAdvice((cutShort ? *cut : warnings.front()).text, cutShort)));
}

// A sample of the text as the box shows it: the first line with letters
// outside ASCII, where garbling shows.
std::string garbledSample(const std::string &shown, qsizetype skip)
{
    // `skip` counts characters of the converted text, not bytes of the file.
    const QString text = QString::fromStdString(shown).mid(skip);
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        const qsizetype at
            = std::find_if(line.begin(), line.end(), [](QChar c) { return c.unicode() > 0x7F; }) - line.begin();
        // Starts up to four characters before the first letter outside ASCII and takes 24 at most.
        // With that letter at index 10 the sample covers 6 to 29; with it at index 2 it starts at
        // 0. A line without such a letter has `at` equal to its size and is passed over.
        if (at < line.size())
            return line.mid(std::max<qsizetype>(at - 4, 0), 24).trimmed().toStdString();
    }
    return {};
}

// Forces a paint and throws the picture away; what counts are the failures it brings out. Call
// takeFailures after this, as they are not in the list until the events have run.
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
    SheetPage(catalogue::SlideshowTarget &window, const BrochureCheck &check)
        : window_(window)
        , check_(check)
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
        if (!vcl::guarded([&] {
                check_.failWhereAbsent(fileName);
                window_.loadPhoto(fileName);
            }))
            Form2->Image1->Picture().Assign(nullptr);
    }
    void setCaption(const std::string &caption) override { window_.setCaption(caption); }
    void setCounterText(const std::string &text) override { window_.setCounterText(text); }

private:
    catalogue::SlideshowTarget &window_;
    const BrochureCheck &check_;
};

BrochureCheck::BrochureCheck()
{
    vcl::Application->OnException
        = [this](const vcl::Exception &failure) { failures_.push_back(Failure::of(failure)); };
}

BrochureCheck::~BrochureCheck()
{
    // A later exception would otherwise call into a destroyed object. The handler is cleared, not
    // set back to one that was there before.
    vcl::Application->OnException = nullptr;
}

// Read from the live window, here and in photoFrame, so both follow the form's layout and need
// Form2 to exist.
QSize BrochureCheck::armsFrame()
{
    return Form2->Image2->size();
}

QSize BrochureCheck::photoFrame()
{
    return Form2->Image1->size();
}

// Names that differ only in letter case: with the exact name absent, the
// brochure guesses between none of them.
void BrochureCheck::warnOfCaseVariants(FileReport &report) const
{
    const std::vector<std::string> variants = folder_->caseVariants(report.file.name);
    if (variants.empty())
        return;
    std::string list;
    for (const std::string &v : variants)
        list += (list.empty() ? "" : ", ") + utf8(v);
    if (folder_->resolved(report.file.name) == report.file.name)
        report.findings.push_back(warning(caseCollisionAdvice(report.file, list)));
    else if (variants.size() > 1)
        for (Finding &finding : report.findings)
            if (finding.failure && finding.failure->kind == Failure::Kind::CannotOpen)
                finding.advice = caseAmbiguityAdvice(list);
}

// A name the listing shows absent fails as the brochure's load fails on
// it, without listing the folder again.
void BrochureCheck::failWhereAbsent(const std::string &name) const
{
    if (folder_ && !folder_->resolved(name))
        throw vcl::EFOpenError::forFile(name);
}

FileFacts BrochureCheck::factsOf(const DataFile &file) const
{
    FileFacts facts;
    facts.frame = frameOf(file);
    facts.occupant = folder_->occupant(file.name);
    if (facts.occupant != Occupant::File)
        return facts;
    facts.fileBytes = folder_->fileSize(file.name);
    const std::filesystem::path path = dataPath(*folder_->resolved(file.name));
    if (file.kind == DataFile::Kind::Arms) {
        facts.pictureSize = readBitmapSize(path);
    } else if (file.kind == DataFile::Kind::Photo) {
        facts.photo = readPhotoHeader(path);
        if (facts.photo.frameFound)
            facts.pictureSize = std::pair { facts.photo.width, facts.photo.height };
    }
    return facts;
}

std::vector<Failure> BrochureCheck::takeFailures()
{
    return std::exchange(failures_, {});
}

std::vector<FileReport> BrochureCheck::run(
    const std::vector<DataFile> &files, const std::function<void(int, const std::string &)> &progress, bool keepTiles)
{
    folder_.emplace();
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

    for (FileReport &report : reports)
        warnOfCaseVariants(report);
    pageWarnings_.clear();
    for (const FileReport &report : reports)
        if (report.file.kind == DataFile::Kind::Description)
            for (const Finding &finding : report.findings)
                if (finding.severity == Severity::Warning)
                    pageWarnings_[report.file.town].push_back(finding.advice);
    return reports;
}

void BrochureCheck::checkArms(FileReport &report)
{
    const DataFile &file = report.file;
    vcl::TImage *image = Form2->Image2;
    takeFailures();
    if (!vcl::guarded([&] {
            failWhereAbsent(file.name);
            image->Picture().LoadFromFile(file.name);
        })) {
        const FileFacts facts = factsOf(file);
        for (const Failure &failure : takeFailures())
            report.findings.push_back(error(failure, whenLoadFails(file) + " " + meaningOf(failure, file, facts)));
        return;
    }
    grabAndSettle(image);
    for (const Failure &failure : takeFailures())
        report.findings.push_back(error(failure, whenDrawFails(file) + " " + meaningOf(failure, file, factsOf(file))));
    if (image->Picture().Width() == 0 || image->Picture().Height() == 0) {
        report.findings.push_back(error(emptyFileAdvice(file)));
        return;
    }
    warnOfPictureSize(report, image->Picture().Width(), image->Picture().Height(), armsFrame());
}

void BrochureCheck::checkDescription(FileReport &report)
{
    const DataFile &file = report.file;
    vcl::TRichEdit *box = Form2->RichEdit1;
    takeFailures();
    const bool loaded = vcl::guarded([&] {
        failWhereAbsent(file.name);
        box->Lines().LoadFromFile(file.name);
    });
    std::vector<Failure> failures = takeFailures();
    // Read after the box's own load, which holds its copy only meanwhile.
    std::vector<std::uint8_t> bytes;
    if (!failures.empty() && failures.front().kind != Failure::Kind::CannotOpen)
        vcl::guarded([&] { bytes = vcl::readDataFile(file.name); });
    takeFailures(); // the same failure again
    if (!loaded) {
        FileFacts facts = factsOf(file);
        facts.bytes = bytes;
        for (const Failure &failure : failures)
            report.findings.push_back(error(failure, whenLoadFails(file) + " " + meaningOf(failure, file, facts)));
        return;
    }
    vcl::guarded([&] { bytes = vcl::readDataFile(file.name); });
    takeFailures();
    // Laid out in the real box, as the window does before it shows.
    (void)box->editor()->document()->documentLayout()->documentSize();
    grabAndSettle(box);
    for (const Failure &failure : takeFailures())
        report.findings.push_back(error(failure, whenDrawFails(file)));
    if (bytes.empty()) {
        report.findings.push_back(error(emptyFileAdvice(file)));
        return;
    }
    if (richTextShownAsPlain(bytes)) {
        report.findings.push_back(warning(richTextAsPlainAdvice(bytes.front() != '{')));
        return;
    }
    if (std::optional<formats::RichDocument> rich = formats::readRtf(bytes)) {
        warnOfRichLook(report, std::move(*rich), bytes);
        return;
    }
    const TextEncoding encoding = textEncoding(bytes);
    if (const std::string advice = wrongCodePageAdvice(encoding, garbledWords(bytes, encoding)); !advice.empty()) {
        report.findings.push_back(warning(advice));
        return;
    }
    // A UTF-8 byte-order mark shows as three letters of its own.
    const std::string sample = garbledSample(box->Lines().Text(), encoding == TextEncoding::Utf8Bom ? 3 : 0);
    if (const std::string advice = garbledTextAdvice(encoding, sample); !advice.empty())
        report.findings.push_back(warning(advice));
}

// What the visitor will not see of a rich description as its author wrote
// it: text lost against its ground, fonts shown in another face, pictures
// refused, and what the box leaves out.
void BrochureCheck::warnOfRichLook(
    FileReport &report, formats::RichDocument doc, std::span<const std::uint8_t> bytes) const
{
    const vcl::TRichEdit *box = Form2->RichEdit1;
    const BoxLook look { box->Color().rgb() & 0xFFFFFF, box->Font().color.rgb() & 0xFFFFFF, box->Font().toQFont() };
    for (const LowContrast &text : lowContrastText(doc, look))
        report.findings.push_back(warning(lowContrastAdvice(text, look)));
    for (const MissingFont &font : missingFonts(doc, look))
        report.findings.push_back(warning(missingFontAdvice(font)));
    if (const std::optional<CrampedLines> lines = crampedLines(doc, look))
        report.findings.push_back(warning(crampedLinesAdvice(*lines)));
    // Decoded as the box decodes them (in place, the document is this
    // check's own): what fails to decode is refused too.
    (void)vcl::decodeRichPictures(doc);
    if (const std::string advice = refusedPicturesAdvice(doc); !advice.empty())
        report.findings.push_back(warning(advice));
    for (const std::string &advice : droppedContentAdvice(droppedContent(bytes)))
        report.findings.push_back(warning(advice));
}

void BrochureCheck::checkPhotosOfTown(
    int tag, std::vector<FileReport *> &photos, bool keepTiles, const std::function<void(const DataFile &)> &before)
{
    catalogue::TownRecord record;
    vcl::guarded([&] { record = catalogue::townRecord(Form1->ListBox1->Items(), tag); });
    SheetPage page(Form2->slideshow(), *this);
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
        const FileFacts before = factsOf(file);
        const auto start = std::chrono::steady_clock::now();
        // The real steps: open on the first photo, then "next".
        vcl::guarded([&] {
            if (i == 0)
                catalogue::openSlideshow(page, tag, record, catalogue);
            else
                catalogue::nextPhoto(page, catalogue);
        });
        const std::vector<Failure> loadFailures = takeFailures();
        FileFacts facts = before;
        facts.decoderText = collector.errorText();
        for (const Failure &failure : loadFailures)
            report.findings.push_back(error(failure, whenLoadFails(file) + " " + meaningOf(failure, file, facts)));

        // Drawn into the photo frame: decoded and scaled to it.
        const QImage tile = Form2->Panel1->grab().toImage();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        QCoreApplication::processEvents();
        facts.decoderText = collector.errorText();
        const std::vector<Failure> drawFailures = takeFailures();
        for (const Failure &failure : drawFailures)
            report.findings.push_back(error(failure, whenDrawFails(file) + " " + meaningOf(failure, file, facts)));
        warnOfJpegWarnings(report, collector.warnings());
        // How a photo looks matters once it shows at all.
        if (loadFailures.empty() && drawFailures.empty()) {
            warnOfPictureSize(report, image->Picture().Width(), image->Picture().Height(), photoFrame());
            if (facts.photo.orientation > 1)
                report.findings.push_back(warning(orientationAdvice(facts.photo.orientation)));
            warnOfSlowPhoto(report, facts.photo, facts.fileBytes, seconds);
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
    std::vector<std::string> boxes;
    for (const Failure &failure : takeFailures())
        boxes.push_back(failure.boxText);
    if (!boxes.empty())
        markPageFailures(page, utf8(townName(tag)), opened, boxes);
    if (const auto warnings = pageWarnings_.find(tag); warnings != pageWarnings_.end())
        markDescriptionWarnings(page, warnings->second);
    return page;
}

QImage BrochureCheck::contactSheet(const std::vector<FileReport> &reports) const
{
    return drawContactSheet(reports, tiles_, Form2->Panel1->size());
}

} // namespace datacheck
