// orvento-check [--preview OUTDIR] [FOLDER] | --list: checks that every data
// file the brochure's catalogues name is in FOLDER and will look right,
// running each through the brochure's own windows off screen. One line per
// problem on standard output, then a summary.

#include "catalogue/catalogue.h"
#include "rtl/data_file.h"
#include "rtl/text.h"
#include "toolkit/application.h"
#include "tools/check/brochure_check.h"
#include "tools/check/console.h"
#include "tools/check/data_set.h"
#include "tools/check/finding.h"
#include "tools/check/offscreen.h"
#include "tools/check/progress_bar.h"

#include <QImage>
#include <QImageWriter>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr int kAllWell = 0;
constexpr int kErrors = 1;
constexpr int kUsage = 2;
constexpr int kWarningsOnly = 3;

// The help, with the counts of files and town pages from the catalogue.
std::string helpText()
{
    char lastPage[32];
    std::snprintf(lastPage, sizeof lastPage, "town-%02d.png", catalogue::kTownCount);
    const std::string files = std::to_string(datacheck::catalogueFiles().size());
    return "usage: orvento-check [--preview OUTDIR] [FOLDER]\n"
           "       orvento-check --list\n"
           "Checks that the brochure's "
        + files
        + " data files in FOLDER are all there and will look\n"
          "right, running each through the brochure's own windows off screen: pictures\n"
          "decoded and scaled to their frames, descriptions laid out in the real box.\n"
          "Without FOLDER: the current folder when it holds any of the data files, else\n"
        + datacheck::console::kFallbackFolderHelp
        + ".\n"
          "Prints one line per problem: the file, error or warning, the error box's exact\n"
          "text where there is one, what the visitor would see and what to do; then a\n"
          "summary.\n"
          "\n"
          "  --preview OUTDIR  also draw each town's page as a visitor first sees it\n"
          "                    (OUTDIR/town-01.png .. "
        + lastPage
        + ") and a contact sheet of\n"
          "                    all photos in their frame, problems marked (photos.png)\n"
          "  --list            print the "
        + files
        + " file names with kind, town and caption\n"
          "  -h, --help, /?    print this help\n"
          "\n"
          "Exit status: 0 all well, 1 errors, 2 the folder cannot be opened or the\n"
          "command line is wrong, 3 warnings only.\n";
}

struct Options {
    bool list = false;
    std::optional<std::filesystem::path> preview;
    std::optional<std::filesystem::path> folder;
};

// Parses the command line; returns an exit code when there is nothing to
// check.
std::optional<int> parse(const std::vector<std::string> &args, Options &options)
{
    using datacheck::console::pathOf;
    using datacheck::console::write;
    bool optionsEnd = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string &arg = args[i];
        if (!optionsEnd && (arg == "-h" || arg == "--help" || arg == "/?")) {
            write(stdout, helpText());
            return kAllWell;
        }
        if (!optionsEnd && arg == "--") {
            optionsEnd = true;
        } else if (!optionsEnd && arg == "--list") {
            options.list = true;
        } else if (!optionsEnd && arg == "--preview") {
            if (++i == args.size()) {
                write(stderr, "orvento-check: --preview needs an output folder\n" + helpText());
                return kUsage;
            }
            options.preview = std::filesystem::absolute(pathOf(args[i]));
        } else if (!optionsEnd && arg.size() > 1 && arg[0] == '-') {
            write(stderr, "orvento-check: unknown option " + arg + "\n" + helpText());
            return kUsage;
        } else if (options.folder) {
            write(stderr, helpText());
            return kUsage;
        } else {
            options.folder = pathOf(arg);
        }
    }
    return std::nullopt;
}

// The width a terminal gives UTF-8 text: one column per code point.
std::size_t columns(const std::string &utf8)
{
    std::size_t n = 0;
    for (const char c : utf8)
        n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
}

std::string padded(const std::string &utf8, std::size_t width)
{
    return utf8 + std::string(width > columns(utf8) ? width - columns(utf8) : 0, ' ');
}

void printList()
{
    for (const datacheck::DataFile &file : datacheck::catalogueFiles()) {
        const std::string kind = datacheck::kindLabel(file);
        std::string line = padded(vcl::cp1251ToUtf8(file.name), 30) + padded(kind, 15)
            + padded(vcl::cp1251ToUtf8(datacheck::townName(file.town)), 22) + vcl::cp1251ToUtf8(file.caption);
        while (!line.empty() && line.back() == ' ')
            line.pop_back();
        datacheck::console::write(stdout, line + "\n");
    }
}

// The folder the brochure would read: the current one when it holds any
// data file, else the one the brochure is set up to start in.
std::filesystem::path defaultFolder()
{
    for (const datacheck::DataFile &file : datacheck::catalogueFiles())
        if (vcl::resolveDataFile(file.name))
            return ".";
    return datacheck::console::fallbackFolder();
}

// Zlib's fastest level (Qt maps PNG qualities 80 to 89 to it): the photo
// sheet is photographs, which the slower levels shrink by little more for
// several times the work.
constexpr int kPngQuality = 85;

bool savePng(const QImage &image, const QString &path)
{
    QImageWriter writer(path, "png");
    writer.setQuality(kPngQuality);
    return writer.write(image);
}

// The files the preview writes, a step of the progress bar each: the town
// pages, then the photo sheet.
constexpr int kPreviewSteps = catalogue::kTownCount + 1;

// Draws and writes the preview into `out`; `progress(step, what)` before
// each file is drawn and before it is written, `step` the files done.
bool writePreview(const std::filesystem::path &out, datacheck::BrochureCheck &check,
    const std::vector<datacheck::FileReport> &reports, const std::function<void(int, const std::string &)> &progress)
{
    using datacheck::console::textOf;
    const auto file = [&](const char *name) { return QString::fromStdString(textOf(out / name)); };
    std::error_code ec;
    std::filesystem::create_directories(out, ec);
    bool ok = !ec;
    for (int tag = 1; ok && tag <= catalogue::kTownCount; ++tag) {
        char name[32];
        std::snprintf(name, sizeof name, "town-%02d.png", tag);
        progress(tag - 1, std::string("drawing ") + name);
        const QImage page = check.townPage(tag);
        progress(tag - 1, std::string("writing ") + name);
        ok = savePng(page, file(name));
    }
    if (ok) {
        progress(catalogue::kTownCount, "drawing photos.png");
        const QImage sheet = check.contactSheet(reports);
        progress(catalogue::kTownCount, "writing photos.png");
        ok = savePng(sheet, file("photos.png"));
    }
    return ok;
}

} // namespace

int main(int argc, char **argv)
{
    namespace console = datacheck::console;
    // Last to go, so that whatever ends the program is read first.
    struct HeldConsole {
        ~HeldConsole() { console::holdOwnConsole(); }
    } held;
    Options options;
    if (const std::optional<int> code = parse(console::arguments(argc, argv), options))
        return *code;
    if (options.list) {
        printList();
        return kAllWell;
    }

    // The brochure resolves its file names against its working directory.
    const std::filesystem::path folder = options.folder.value_or(defaultFolder());
    if (const std::optional<std::string> reason = console::enterFolder(folder)) {
        console::write(
            stderr, "orvento-check: cannot open the folder " + console::textOf(folder) + ": " + *reason + "\n");
        return kUsage;
    }
    std::error_code ec;
    const std::filesystem::path current = std::filesystem::current_path(ec);
    const std::string where = console::textOf(ec ? folder : current);

    const auto application = datacheck::openBrochureOffscreen(argc, argv);
    datacheck::BrochureCheck check;

    const std::vector<datacheck::DataFile> files = datacheck::catalogueFiles();
    const int checkSteps = static_cast<int>(files.size());
    datacheck::ProgressBar bar(stderr, checkSteps + (options.preview ? kPreviewSteps : 0));
    const std::vector<datacheck::FileReport> reports = check.run(
        files, [&](int done, const std::string &name) { bar.show(done, name); }, options.preview.has_value());
    bar.clear();

    int errors = 0;
    int warnings = 0;
    std::string out;
    for (const datacheck::FileReport &report : reports) {
        for (const datacheck::Finding &finding : report.findings) {
            (finding.severity == datacheck::Finding::Severity::Error ? errors : warnings) += 1;
            out += datacheck::reportLine(report.file, finding) + "\n";
        }
    }
    out += std::to_string(files.size()) + " files checked in " + where;
    if (errors == 0 && warnings == 0)
        out += ": all present and readable.\n";
    else
        out += ": " + std::to_string(errors) + (errors == 1 ? " error, " : " errors, ") + std::to_string(warnings)
            + (warnings == 1 ? " warning.\n" : " warnings.\n");
    console::write(stdout, out);
    std::fflush(stdout);

    if (options.preview) {
        const bool written = writePreview(*options.preview, check, reports,
            [&](int step, const std::string &what) { bar.show(checkSteps + step, what); });
        bar.clear();
        if (!written) {
            console::write(
                stderr, "orvento-check: cannot write the preview into " + console::textOf(*options.preview) + "\n");
            return kUsage;
        }
        console::write(stdout,
            "Preview: the " + std::to_string(catalogue::kTownCount) + " town pages and the photo sheet in "
                + console::textOf(*options.preview) + ".\n");
    }
    return errors ? kErrors : warnings ? kWarningsOnly : kAllWell;
}
