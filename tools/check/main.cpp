// orvento-check [FOLDER]: checks that every data file the brochure's
// catalogues name is in FOLDER (default: the current folder) and loads with
// the brochure's own readers. One line per problem on standard output,
// "<file>: <the error box's text>", then a summary; exit code 0 when all is
// well, 1 when anything is wrong, 2 when the folder cannot be checked.

#include "toolkit/rtl/text.h"
#include "tools/check/data_set_check.h"
#include "tools/check/progress_bar.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

constexpr const char *kUsage = "usage: orvento-check [FOLDER]\n"
                               "Checks that the brochure's data files in FOLDER (default: the current folder)\n"
                               "are all there and load as the brochure loads them. Prints one line per\n"
                               "problem and a summary; exits with 0 when all is well, 1 otherwise.\n";

} // namespace

int main(int argc, char **argv)
{
    std::string folder = ".";
    int positional = 0;
    bool optionsEnd = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (!optionsEnd && (arg == "-h" || arg == "--help")) {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (!optionsEnd && arg == "--") {
            optionsEnd = true;
            continue;
        }
        if (!optionsEnd && arg.size() > 1 && arg[0] == '-') {
            std::fprintf(stderr, "orvento-check: unknown option %s\n%s", arg.c_str(), kUsage);
            return 2;
        }
        if (++positional > 1) {
            std::fputs(kUsage, stderr);
            return 2;
        }
        folder = arg;
    }

    // The brochure resolves its file names against its working directory.
    if (::chdir(folder.c_str()) != 0) {
        std::fprintf(stderr, "orvento-check: cannot open the folder %s: %s\n", folder.c_str(), std::strerror(errno));
        return 2;
    }
    std::error_code ec;
    const std::string shownFolder = std::filesystem::current_path(ec).string();

    const std::vector<datacheck::DataFile> files = datacheck::catalogueFiles();
    datacheck::ProgressBar bar(stderr, static_cast<int>(files.size()));
    int problems = 0;
    for (std::size_t i = 0; i < files.size(); ++i) {
        const std::string name = vcl::cp1251ToUtf8(files[i].name);
        bar.show(static_cast<int>(i), name);
        if (const auto problem = datacheck::checkFile(files[i])) {
            ++problems;
            bar.clear();
            std::printf("%s: %s\n", name.c_str(), problem->c_str());
            std::fflush(stdout);
        }
    }
    bar.clear();

    const std::string where = ec ? folder : shownFolder;
    if (problems == 0)
        std::printf("%zu files checked in %s: all present and readable.\n", files.size(), where.c_str());
    else
        std::printf("%zu files checked in %s: %d %s.\n", files.size(), where.c_str(), problems,
            problems == 1 ? "problem" : "problems");
    return problems == 0 ? 0 : 1;
}
