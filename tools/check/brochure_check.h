#pragma once

// Runs a data set through the brochure's own windows on the offscreen
// platform, the stages a visitor's clicks run: each picture loaded into
// its control and painted there (decoded and scaled to the frame), each
// description loaded into the real description box and laid out. What
// fails is reported with the error box's text, what loads but will look
// wrong with a warning. The same pass can keep what it drew for a preview.

#include "tools/check/data_set.h"

#include <QImage>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace vcl {
class TApplication;
}

namespace datacheck {

// The application object and the brochure's three windows, on Qt's
// offscreen platform: never on a screen, no display needed. Qt's own notes
// on the session (no runtime folder, and such) are kept out of the output.
std::unique_ptr<vcl::TApplication> openBrochureOffscreen(int &argc, char **argv);

// A progressive JPEG is decoded whole, every scan of it, before it shows;
// past this size the visitor waits for the page or the next photo (about a
// second for the largest the brochure takes, long beside the others). A
// baseline one of any size is decoded shrunk to the frame and is quick.
inline constexpr std::int64_t kSlowProgressivePixels = 40'000'000;

struct FileReport {
    DataFile file;
    std::vector<Finding> findings;
};

class BrochureCheck {
public:
    // Needs the brochure's windows (Form1, Form2, Form3) and the
    // application object; takes the application's failure reports while
    // it lives.
    BrochureCheck();
    ~BrochureCheck();
    BrochureCheck(const BrochureCheck &) = delete;
    BrochureCheck &operator=(const BrochureCheck &) = delete;

    // Checks every file against the current folder, in catalogue order;
    // `progress(done, name)` before each. With `keepTiles`, each photo's
    // frame is kept as drawn, for the contact sheet.
    std::vector<FileReport> run(const std::vector<DataFile> &files,
        const std::function<void(int, const std::string &)> &progress, bool keepTiles);

    // The town window of town `tag` as a visitor first sees it; a page that
    // would not open carries a banner with the error box's text.
    QImage townPage(int tag);

    // All photos as kept by run(), each as stretched into the photo frame
    // under its caption and counter, problems marked on their tiles.
    QImage contactSheet(const std::vector<FileReport> &reports) const;

    // The frame sizes, from the town window's controls.
    static QSize armsFrame();
    static QSize photoFrame();

private:
    class SheetPage;
    std::vector<std::string> takeFailures();
    void checkArms(FileReport &report);
    void checkDescription(FileReport &report);
    void checkPhotosOfTown(int tag, std::vector<FileReport *> &photos, bool keepTiles,
        const std::function<void(const DataFile &)> &before);

    std::vector<std::string> failures_; // error box texts, UTF-8
    std::map<std::string, QImage> tiles_; // by file name
};

} // namespace datacheck
