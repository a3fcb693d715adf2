#pragma once

// Runs a data set through the brochure's own windows on the offscreen
// platform, the stages a visitor's clicks run: each picture loaded into
// its control and painted there (decoded and scaled to the frame), each
// description loaded into the real description box and laid out. What
// fails is reported with the error box's text, what loads but will look
// wrong with a warning. The same pass can keep what it drew for a preview.

#include "formats/rich_text.h"
#include "tools/check/advice.h"
#include "tools/check/data_set.h"
#include "tools/check/finding.h"
#include "tools/check/folder_listing.h"

#include <QImage>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace datacheck {

// A progressive JPEG is decoded whole, every scan of it, before it shows;
// past this size the visitor waits for the page or the next photo (about a
// second for the largest the brochure takes, long beside the others). A
// baseline one of any size is decoded shrunk to the frame and is quick.
inline constexpr std::int64_t kSlowProgressivePixels = 40'000'000;

// Arithmetic-coded data decode at about 8 MB a second on a current PC,
// shrunk to the frame or not, some ten times slower than the usual
// (Huffman) coding of the same photo: past this much each showing takes a
// tenth of a second more, several on a slower PC. (The brochure refuses
// data that would take much longer.)
inline constexpr std::uint64_t kSlowArithmeticBytes = 1ull << 20;

class BrochureCheck {
public:
    // Needs the brochure's windows (Form1, Form2, Form3) and the
    // application object; takes the application's failure reports while
    // it lives.
    BrochureCheck();
    ~BrochureCheck();
    BrochureCheck(const BrochureCheck &) = delete;
    BrochureCheck &operator=(const BrochureCheck &) = delete;

    // Checks every file against the current folder, listed once, in
    // catalogue order; `progress(done, name)` before each. With `keepTiles`, each photo's
    // frame is kept as drawn, for the contact sheet.
    std::vector<FileReport> run(const std::vector<DataFile> &files,
        const std::function<void(int, const std::string &)> &progress, bool keepTiles);

    // The town window of town `tag` as a visitor first sees it; a page that
    // would not open carries a banner with the error box's text, and one
    // whose description the last run() warned of lists the warnings.
    QImage townPage(int tag);

    // All photos as kept by run(), each as stretched into the photo frame
    // under its caption and counter, problems marked on their tiles.
    QImage contactSheet(const std::vector<FileReport> &reports) const;

    // The frame sizes, from the town window's controls.
    static QSize armsFrame();
    static QSize photoFrame();

private:
    class SheetPage;
    std::vector<Failure> takeFailures();
    void failWhereAbsent(const std::string &name) const;
    FileFacts factsOf(const DataFile &file) const;
    void warnOfCaseVariants(FileReport &report) const;
    void checkArms(FileReport &report);
    void checkDescription(FileReport &report);
    void warnOfRichLook(FileReport &report, formats::RichDocument doc, std::span<const std::uint8_t> bytes) const;
    void checkPhotosOfTown(int tag, std::vector<FileReport *> &photos, bool keepTiles,
        const std::function<void(const DataFile &)> &before);

    std::vector<Failure> failures_; // as reported, in order
    std::optional<FolderListing> folder_; // the current folder, listed as run() begins
    std::map<std::string, QImage> tiles_; // by file name
    std::map<int, std::vector<std::string>> pageWarnings_; // a description's warnings, by town
};

} // namespace datacheck
