// orvento-check on copies of the demo data set: a complete set passes, and
// damaged sets list exactly their damaged files with the texts the
// brochure's error box shows, in catalogue order.

#include "toolkit/formats/jpeg_reader.h"

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

const fs::path kDemoData = fs::path(ORVENTO_BUILD_DIR) / "demo-data";

struct CheckRun {
    int exitCode = -1;
    std::vector<std::string> lines; // standard output
    std::string errors; // standard error
};

std::string readAll(const fs::path &path)
{
    std::ifstream in(path, std::ios::binary);
    return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
}

std::vector<std::uint8_t> readBytes(const fs::path &path)
{
    const std::string text = readAll(path);
    return { text.begin(), text.end() };
}

void writeBytes(const fs::path &path, const std::vector<std::uint8_t> &bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

class CheckerTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fs::is_directory(kDemoData)) << "build the demo-data target first";
        folder_ = fs::temp_directory_path()
            / ("orvento-check-" + std::to_string(::getpid()) + "-"
                + testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder_);
        fs::copy(kDemoData, folder_, fs::copy_options::recursive);
    }
    void TearDown() override { fs::remove_all(folder_); }

    // Runs the checker from `cwd` with `args` (already quoted for the shell).
    CheckRun check(const fs::path &cwd, const std::string &args = {}) const
    {
        const fs::path errors = folder_.string() + ".stderr";
        const std::string command
            = "cd '" + cwd.string() + "' && '" ORVENTO_CHECK_BINARY "' " + args + " 2>'" + errors.string() + "'";
        CheckRun run;
        FILE *out = ::popen(command.c_str(), "r");
        if (!out)
            return run;
        std::string text;
        std::array<char, 4096> buffer {};
        while (const std::size_t n = std::fread(buffer.data(), 1, buffer.size(), out))
            text.append(buffer.data(), n);
        const int status = ::pclose(out);
        run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        std::istringstream lines(text);
        for (std::string line; std::getline(lines, line);)
            run.lines.push_back(line);
        run.errors = readAll(errors);
        fs::remove(errors);
        return run;
    }

    fs::path folder_;
};

TEST_F(CheckerTest, CompleteDemoSetPassesFromTheCurrentFolder)
{
    // No argument: the current folder, as the brochure reads it.
    const CheckRun run = check(folder_);
    EXPECT_EQ(run.exitCode, 0);
    ASSERT_EQ(run.lines.size(), 1u);
    EXPECT_EQ(run.lines[0], "86 files checked in " + fs::canonical(folder_).string() + ": all present and readable.");
    EXPECT_EQ(run.errors, ""); // no progress bar when standard error is no terminal
}

TEST_F(CheckerTest, MissingFileTruncatedBitmapAndBrokenJpegAreListedExactly)
{
    fs::remove(folder_ / "yar.txt");

    std::vector<std::uint8_t> arms = readBytes(folder_ / "gerb_rostov.bmp");
    arms.resize(arms.size() / 2);
    writeBytes(folder_ / "gerb_rostov.bmp", arms);

    // The first scan asks for a Huffman table the file never defines: the
    // header reads fine, only a full decode meets the fault.
    std::vector<std::uint8_t> photo = readBytes(folder_ / "Uspen.jpg");
    std::size_t sos = 0;
    while (sos + 1 < photo.size() && !(photo[sos] == 0xFF && photo[sos + 1] == 0xDA))
        ++sos;
    ASSERT_LT(sos + 6, photo.size());
    photo[sos + 6] = 0x33; // first component: DC and AC tables 3
    writeBytes(folder_ / "Uspen.jpg", photo);
    ASSERT_NO_THROW(formats::readJpegHeader(photo));

    const CheckRun run = check(folder_.parent_path(), "'" + folder_.filename().string() + "'");
    EXPECT_EQ(run.exitCode, 1);
    const std::vector<std::string> expected = {
        "yar.txt: Cannot open file yar.txt.",
        "gerb_rostov.bmp: Stream read error.",
        "Uspen.jpg: JPEG error #49.",
        "86 files checked in " + fs::canonical(folder_).string() + ": 3 problems.",
    };
    EXPECT_EQ(run.lines, expected);
}

TEST_F(CheckerTest, NamesMatchWithoutCaseUnlessTwoFilesDifferOnlyInCase)
{
    // The brochure finds "Uspen.jpg" as "USPEN.JPG" ...
    fs::rename(folder_ / "Uspen.jpg", folder_ / "USPEN.JPG");
    CheckRun run = check(folder_);
    EXPECT_EQ(run.exitCode, 0);
    ASSERT_EQ(run.lines.size(), 1u);

    // ... but does not guess between two such files.
    fs::copy_file(folder_ / "USPEN.JPG", folder_ / "uspen.jpg");
    run = check(folder_);
    EXPECT_EQ(run.exitCode, 1);
    ASSERT_EQ(run.lines.size(), 2u);
    EXPECT_EQ(run.lines[0], "Uspen.jpg: Cannot open file Uspen.jpg.");
}

TEST_F(CheckerTest, EmptyFilesAreProblemsThoughTheBrochureShowsThemBlank)
{
    writeBytes(folder_ / "ugl.txt", {});
    writeBytes(folder_ / "U-gerb.bmp", {});
    const CheckRun run = check(folder_);
    EXPECT_EQ(run.exitCode, 1);
    ASSERT_EQ(run.lines.size(), 3u);
    EXPECT_EQ(run.lines[0], "ugl.txt: The file is empty: the brochure would show nothing.");
    EXPECT_EQ(run.lines[1], "U-gerb.bmp: The file is empty: the brochure would show nothing.");
}

TEST_F(CheckerTest, OnATerminalTheProgressBarGoesToStandardErrorOnly)
{
    // `script` gives the checker a terminal, which is what we read; its
    // standard output goes to a file.
    const fs::path out = folder_.string() + ".out";
    const std::string command = "script -qec \"'" ORVENTO_CHECK_BINARY "' '" + folder_.string() + "' >'" + out.string()
        + "'\" /dev/null </dev/null 2>/dev/null";
    std::string terminal;
    FILE *session = ::popen(command.c_str(), "r");
    ASSERT_NE(session, nullptr);
    std::array<char, 4096> buffer {};
    while (const std::size_t n = std::fread(buffer.data(), 1, buffer.size(), session))
        terminal.append(buffer.data(), n);
    const int status = ::pclose(session);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);

    EXPECT_NE(terminal.find("] 85/86 "), std::string::npos) << terminal;
    // The bar leaves a clean line behind it.
    ASSERT_NE(terminal.rfind('\r'), std::string::npos);
    EXPECT_EQ(terminal.substr(terminal.rfind('\r')), "\r\033[K") << terminal;
    EXPECT_EQ(readAll(out), "86 files checked in " + fs::canonical(folder_).string() + ": all present and readable.\n");
    fs::remove(out);
}

TEST_F(CheckerTest, AFolderThatCannotBeOpenedIsAUsageFailure)
{
    const CheckRun run = check(folder_, "no-such-folder");
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(run.lines.empty());
    EXPECT_NE(run.errors.find("cannot open the folder no-such-folder"), std::string::npos) << run.errors;
}

} // namespace
