// orvento-check [--preview OUTDIR] [FOLDER] | --list: checks that every data
// file the brochure's catalogues name is in FOLDER and will look right,
// running each through the brochure's own windows off screen. One line per
// problem on standard output, then a summary.

#include "catalogue/catalogue.h"
#include "rtl/data_file.h"
#include "rtl/text.h"
#include "toolkit/application.h"
#include "tools/check/brochure_check.h"
#include "tools/check/data_set.h"
#include "tools/check/finding.h"
#include "tools/check/offscreen.h"
#include "tools/check/progress_bar.h"

#include <QImage>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <unistd.h>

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
          "the data folder " ORVENTO_SITE_DATA_DIR ".\n"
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
          "  -h, --help        print this help\n"
          "\n"
          "Exit status: 0 all well, 1 errors, 2 the folder cannot be opened or the\n"
          "command line is wrong, 3 warnings only.\n";
}

struct Options {
    bool list = false;
    std::optional<std::filesystem::path> preview;
    std::optional<std::string> folder;
};

// Parses the command line; returns an exit code when there is nothing to
// check.
std::optional<int> parse(int argc, char **argv, Options &options)
{
    bool optionsEnd = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (!optionsEnd && (arg == "-h" || arg == "--help")) {
            std::fputs(helpText().c_str(), stdout);
            return kAllWell;
        }
        if (!optionsEnd && arg == "--") {
            optionsEnd = true;
        } else if (!optionsEnd && arg == "--list") {
            options.list = true;
        } else if (!optionsEnd && arg == "--preview") {
            if (++i == argc) {
                std::fprintf(stderr, "orvento-check: --preview needs an output folder\n%s", helpText().c_str());
                return kUsage;
            }
            options.preview = std::filesystem::absolute(argv[i]);
        } else if (!optionsEnd && arg.size() > 1 && arg[0] == '-') {
            std::fprintf(stderr, "orvento-check: unknown option %s\n%s", arg.c_str(), helpText().c_str());
            return kUsage;
        } else if (options.folder) {
            std::fputs(helpText().c_str(), stderr);
            return kUsage;
        } else {
            options.folder = arg;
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
        std::printf("%s\n", line.c_str());
    }
}

// The folder the brochure would read: the current one when it holds any
// data file, else the data folder the menu entry starts the brochure in.
std::string defaultFolder()
{
    for (const datacheck::DataFile &file : datacheck::catalogueFiles())
        if (vcl::resolveDataFile(file.name))
            return ".";
    return ORVENTO_SITE_DATA_DIR;
}

bool writePreview(const std::filesystem::path &out, datacheck::BrochureCheck &check,
    const std::vector<datacheck::FileReport> &reports)
{
    std::error_code ec;
    std::filesystem::create_directories(out, ec);
    bool ok = !ec;
    for (int tag = 1; ok && tag <= catalogue::kTownCount; ++tag) {
        char name[32];
        std::snprintf(name, sizeof name, "town-%02d.png", tag);
        ok = check.townPage(tag).save(QString::fromStdString((out / name).string()), "PNG");
    }
    ok = ok && check.contactSheet(reports).save(QString::fromStdString((out / "photos.png").string()), "PNG");
    if (!ok)
        std::fprintf(stderr, "orvento-check: cannot write the preview into %s\n", out.string().c_str());
    return ok;
}

} // namespace

int main(int argc, char **argv)
{
    Options options;
    if (const std::optional<int> code = parse(argc, argv, options))
        return *code;
    if (options.list) {
        printList();
        return kAllWell;
    }

    // The brochure resolves its file names against its working directory.
    const std::string folder = options.folder.value_or(defaultFolder());
    if (::chdir(folder.c_str()) != 0) {
        std::fprintf(stderr, "orvento-check: cannot open the folder %s: %s\n", folder.c_str(), std::strerror(errno));
        return kUsage;
    }
    std::error_code ec;
    const std::string shownFolder = std::filesystem::current_path(ec).string();

    const auto application = datacheck::openBrochureOffscreen(argc, argv);
    datacheck::BrochureCheck check;

    const std::vector<datacheck::DataFile> files = datacheck::catalogueFiles();
    datacheck::ProgressBar bar(stderr, static_cast<int>(files.size()));
    const std::vector<datacheck::FileReport> reports = check.run(
        files, [&](int done, const std::string &name) { bar.show(done, name); }, options.preview.has_value());
    bar.clear();

    int errors = 0;
    int warnings = 0;
    for (const datacheck::FileReport &report : reports) {
        for (const datacheck::Finding &finding : report.findings) {
            (finding.severity == datacheck::Finding::Severity::Error ? errors : warnings) += 1;
            std::printf("%s\n", datacheck::reportLine(report.file, finding).c_str());
        }
    }
    const std::string where = ec ? folder : shownFolder;
    if (errors == 0 && warnings == 0)
        std::printf("%zu files checked in %s: all present and readable.\n", files.size(), where.c_str());
    else
        std::printf("%zu files checked in %s: %d %s, %d %s.\n", files.size(), where.c_str(), errors,
            errors == 1 ? "error" : "errors", warnings, warnings == 1 ? "warning" : "warnings");
    std::fflush(stdout);

    if (options.preview) {
        if (!writePreview(*options.preview, check, reports))
            return kUsage;
        std::printf("Preview: the %d town pages and the photo sheet in %s.\n", catalogue::kTownCount,
            options.preview->string().c_str());
    }
    return errors ? kErrors : warnings ? kWarningsOnly : kAllWell;
}
