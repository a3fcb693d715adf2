// orvento-check on copies of the demo data set, run as its users run it: a
// complete set passes; each fault, made in a fresh copy, is listed as its
// error or warning with the exit code it calls for; --list and the data
// files page match the catalogue; --preview draws the pages and the sheet.

#include "catalogue/catalogue.h"
#include "formats/jpeg_reader.h"
#include "formats/raster.h"
#include "rtl/text.h"
#include "tests/formats/jpeg_fixtures.h"
#include "tools/imagewrite/image_writer.h"

#include <QImage>
#include <QString>
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The tests read this folder but change only copies of it, so a fault made in one test cannot leak
// into another or into the build tree.
const fs::path kDemoData = fs::path(ORVENTO_BUILD_DIR) / "demo-data";

// What one run of the checker left behind. exitCode is -1 when the shell could not be started or
// did not exit normally, so it cannot be mistaken for one of the checker's own codes.
struct CheckRun {
    int exitCode = -1;
    std::vector<std::string> lines; // standard output
    std::string errors; // standard error
};

std::string readAll(const fs::path &path)
{
    // Binary mode keeps line ends and zero bytes as they stand. A file that cannot be opened reads
    // as an empty string rather than an error, so a caller notices only through the content it
    // compares.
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
    // The stream is a temporary, closed and flushed at the end of this statement, so the checker
    // started afterwards sees the whole file. An empty vector leaves a file of zero length, which
    // the "empty files" case relies on.
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void writeText(const fs::path &path, const std::string &text)
{
    writeBytes(path, { text.begin(), text.end() });
}

// Output of a shell command, and its exit code.
std::pair<int, std::string> shell(const std::string &command)
{
    std::string text;
    // popen hands the command to sh and captures standard output alone; a caller that wants
    // standard error has to redirect it within the command.
    FILE *out = ::popen(command.c_str(), "r");
    if (!out)
        return { -1, text };
    std::array<char, 4096> buffer {};
    while (const std::size_t n = std::fread(buffer.data(), 1, buffer.size(), out))
        text.append(buffer.data(), n);
    // pclose waits for the command and returns a wait status, not the exit code itself, hence the
    // WIFEXITED and WEXITSTATUS step. A command ended by a signal gives -1.
    const int status = ::pclose(out);
    return { WIFEXITED(status) ? WEXITSTATUS(status) : -1, text };
}

std::vector<std::string> splitLines(const std::string &text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    // getline drops the line feed and yields no extra line after a final one: "a\nb\n" gives two
    // lines, and empty output gives none.
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// Whether `line` matches `pattern`, where '*' stands for any text.
bool matches(const std::string &line, const std::string &pattern)
{
    // `at` is the first position of the line not yet matched, and `start` is where the next piece
    // of the pattern begins.
    std::size_t at = 0;
    std::size_t start = 0;
    bool first = true;
    while (true) {
        const std::size_t star = pattern.find('*', start);
        const std::string piece = pattern.substr(start, star == std::string::npos ? std::string::npos : star - start);
        // The text before the first '*' is anchored at the start of the line. A line shorter than
        // the piece compares unequal and fails here.
        if (first) {
            if (line.compare(0, piece.size(), piece) != 0)
                return false;
            at = piece.size();
        } else if (star == std::string::npos) {
            // The piece after the last '*' is anchored at the end. The length test keeps it from
            // overlapping text already matched: for "ab*bc" and the line "abc", `at` is 2 and 3 >=
            // 4 fails.
            return line.size() >= at + piece.size()
                && line.compare(line.size() - piece.size(), piece.size(), piece) == 0;
        } else {
            // A piece between two stars takes its leftmost place, which leaves the most text for
            // the pieces after it, so no backtracking is needed.
            const std::size_t found = line.find(piece, at);
            if (found == std::string::npos)
                return false;
            at = found + piece.size();
        }
        // Only a pattern without any '*' gets here with no star found; then the line must end
        // where the piece does, which makes it an exact comparison.
        if (star == std::string::npos)
            return at == line.size();
        start = star + 1;
        first = false;
    }
}

// A picture in a single colour, for the cases where only the dimensions matter. Widening before
// the multiplication keeps the pixel count out of int arithmetic.
formats::Raster flat(int width, int height)
{
    formats::Raster raster;
    raster.width = width;
    raster.height = height;
    raster.pixels.assign(static_cast<std::size_t>(width) * height, 0xFF336699u);
    return raster;
}

// Turns a demo description into UTF-8, so that the encoding cases can save the town's real text in
// the wrong encoding.
std::string cp1251FileAsUtf8(const fs::path &path)
{
    return vcl::cp1251ToUtf8(readAll(path));
}

// Gives a test its own scratch folder, base_, with a complete copy of the demo set in folder_. The
// runs' standard error and the other outputs also go under base_, beside the data copy, so they do
// not become part of the folder being checked.
class CheckerTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fs::is_directory(kDemoData)) << "build the demo-data target first";
        // The process id and the test's name together keep tests apart when several run at once in
        // separate processes.
        base_ = fs::temp_directory_path()
            / ("orvento-check-" + std::to_string(::getpid()) + "-"
                + testing::UnitTest::GetInstance()->current_test_info()->name());
        // Process ids are reused, so a folder left by an earlier run that was cut off may still
        // stand here.
        fs::remove_all(base_);
        fs::create_directories(base_);
        folder_ = freshCopy("data");
    }
    void TearDown() override { fs::remove_all(base_); }

    // A fresh copy of the demo set, in the test's own scratch folder.
    fs::path freshCopy(const std::string &name) const
    {
        const fs::path folder = base_ / name;
        // Removing the former copy first lets a name be used again without the previous fault
        // surviving; it also matters because fs::copy, without an overwrite option, fails on files
        // that already exist.
        fs::remove_all(folder);
        fs::copy(kDemoData, folder, fs::copy_options::recursive);
        return folder;
    }

    // Runs the checker from `cwd` with `args` (already quoted for the shell).
    CheckRun check(const fs::path &cwd, const std::string &args = {}) const
    {
        // Standard error goes to a file because popen returns only standard output, and the tests
        // need the two apart.
        const fs::path errors = base_ / "stderr";
        // The redirection belongs to the checker, not to cd. If cd fails, && keeps the checker
        // from starting and the code is the one the shell reports.
        const auto [code, out]
            = shell("cd '" + cwd.string() + "' && '" ORVENTO_CHECK_BINARY "' " + args + " 2>'" + errors.string() + "'");
        CheckRun run;
        run.exitCode = code;
        run.lines = splitLines(out);
        run.errors = readAll(errors);
        return run;
    }

    fs::path base_;
    fs::path folder_;
};

TEST_F(CheckerTest, CompleteDemoSetPassesFromTheCurrentFolder)
{
    // No argument: the current folder, as the brochure reads it.
    const CheckRun run = check(folder_);
    EXPECT_EQ(run.exitCode, 0);
    // A clean set prints its summary and nothing else, so even one problem line fails here before
    // the wording is compared.
    ASSERT_EQ(run.lines.size(), 1u);
    // canonical() resolves symbolic links as the expected summary does; the temporary folder may
    // be reached through one.
    EXPECT_EQ(run.lines[0], "86 files checked in " + fs::canonical(folder_).string() + ": all present and readable.");
    EXPECT_EQ(run.errors, ""); // no progress bar when standard error is no terminal, no notes from Qt
}

// Where the first marker 0xFF `code` of a JPEG stands (bytes.size() if none).
std::size_t markerAt(const std::vector<std::uint8_t> &bytes, std::uint8_t code)
{
    // A plain search for the byte pair that does not step through the segments. Testing at + 1
    // against the size, rather than size - 1, keeps an empty vector from wrapping around to a huge
    // bound.
    std::size_t at = 0;
    while (at + 1 < bytes.size() && !(bytes[at] == 0xFF && bytes[at + 1] == code))
        ++at;
    return at + 1 < bytes.size() ? at : bytes.size();
}

// The first scan of `photo` asks for a Huffman table the file never
// defines: the header reads fine, only the decode at the first paint fails.
void undefineHuffmanTable(const fs::path &photo)
{
    std::vector<std::uint8_t> bytes = readBytes(photo);
    const std::size_t sos = markerAt(bytes, 0xDA);
    // Covers both a missing marker, for which markerAt returns the size, and a header cut off too
    // early. A failed assertion leaves only this helper, not the calling test.
    ASSERT_LT(sos + 6, bytes.size());
    // After the two marker bytes come two of length, one for the component count and one for the
    // component's id, so the table selector stands at offset 6: the high four bits pick the DC
    // table, the low four the AC table.
    bytes[sos + 6] = 0x33; // first component: DC and AC tables 3
    writeBytes(photo, bytes);
    // Proves that the header still parses, so that the case really tests a failure in decoding and
    // not one in loading.
    ASSERT_NO_THROW(formats::readJpegHeader(bytes));
}

// `photo` with an EXIF segment recording `orientation`, after its start.
void giveOrientation(const fs::path &photo, int orientation)
{
    std::vector<std::uint8_t> bytes = readBytes(photo);
    const std::vector<std::uint8_t> segment = { 0xFF, 0xE1, 0, 34, 'E', 'x', 'i', 'f', 0, 0, 'M', 'M', 0, 42, 0, 0, 0,
        8, 0, 1, 0x01, 0x12, 0, 3, 0, 0, 0, 1, 0, static_cast<std::uint8_t>(orientation), 0, 0, 0, 0, 0, 0 };
    bytes.insert(bytes.begin() + 2, segment.begin(), segment.end());
    writeBytes(photo, bytes);
}

// An arithmetic-coded baseline JPEG of random pixels: as much data as
// such a photo has, and as slow to decode.
std::vector<std::uint8_t> arithmeticNoise(int width, int height)
{
    std::minstd_rand random(23);
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(width) * height * 3);
    for (std::uint8_t &sample : rgb)
        sample = static_cast<std::uint8_t>(random() & 0xFF);
    jpegtest::EncodeOptions options;
    options.arithmetic = true;
    options.quality = 90;
    return jpegtest::encodeJpeg(width, height, rgb, options);
}

// A file of `size` bytes that takes no room: a hole.
void sparseFile(const fs::path &path, std::uintmax_t size)
{
    fs::remove(path);
    std::ofstream(path, std::ios::binary).flush();
    fs::resize_file(path, size);
}

// Something other than a file under the name of `path`.
void replaceBy(const fs::path &path, const std::function<void(const fs::path &)> &make)
{
    fs::remove(path);
    make(path);
}

// One row of the table: `make` damages a fresh copy, and `lines` holds the problem lines expected,
// without the summary. An empty `lines` means that the change must go unreported.
struct FaultCase {
    const char *fault;
    std::function<void(const fs::path &folder)> make;
    std::vector<std::string> lines; // problem lines, '*' for any text
    int exitCode;
};

TEST_F(CheckerTest, EachFaultIsListedAsItsErrorOrWarning)
{
    const std::string bomFix = " Save it again as plain text in the Windows Cyrillic code page (cp1251), or as RTF.";
    const std::vector<FaultCase> cases = {
        { "missing description", [](const fs::path &d) { fs::remove(d / "yar.txt"); },
            { "yar.txt: error: Cannot open file yar.txt. Pressing Ярославль shows this error box, and the town's page "
              "does not open. Put the file in the folder, named exactly so." },
            1 },
        { "a folder named as the description",
            [](const fs::path &d) { replaceBy(d / "yar.txt", [](const fs::path &p) { fs::create_directory(p); }); },
            { "yar.txt: error: Cannot open file yar.txt. Pressing Ярославль shows this error box, and the town's page "
              "does not open. Under this name the folder holds a folder, not a file: put the file itself there under "
              "this name." },
            1 },
        { "a pipe named as the arms",
            [](const fs::path &d) {
                replaceBy(d / "U-gerb.bmp", [](const fs::path &p) { ::mkfifo(p.c_str(), 0644); });
            },
            { "U-gerb.bmp: error: Cannot open file U-gerb.bmp. Pressing Углич shows this error box, and the town's "
              "page does not open. Under this name the folder holds a named pipe (FIFO), not a file: put the file "
              "itself there under this name." },
            1 },
        { "a link to a device named as a photo",
            [](const fs::path &d) {
                replaceBy(d / "Uspen.jpg", [](const fs::path &p) { fs::create_symlink("/dev/zero", p); });
            },
            { "Uspen.jpg: error: Cannot open file Uspen.jpg. Stepping to photo 2 of 5 of Ростов shows this error box, "
              "and the former photo stays. Under this name the folder holds a device, not a file: put the file "
              "itself there under this name." },
            1 },
        { "a link to nothing named as a photo",
            [](const fs::path &d) {
                replaceBy(d / "Uspen.jpg", [](const fs::path &p) { fs::create_symlink("gone.jpg", p); });
            },
            { "Uspen.jpg: error: Cannot open file Uspen.jpg. Stepping to photo 2 of 5 of Ростов shows this error box, "
              "and the former photo stays. Under this name the folder holds a symbolic link to nothing, not a file: "
              "put the file itself there under this name." },
            1 },
        { "a description over the data file bound", [](const fs::path &d) { sparseFile(d / "kos.txt", 600u << 20); },
            { "kos.txt: error: System Error.  Code: 12. Cannot allocate memory. Pressing Кострома shows this error "
              "box, "
              "and the town's page does not open. The file is 600.0 MB, more than the * MB the brochure reads of "
              "any data file: shorten the text (a description of some thousand lines takes well under 1 MB)." },
            1 },
        { "arms over the data file bound", [](const fs::path &d) { sparseFile(d / "gus_gerb.bmp", 513u << 20); },
            { "gus_gerb.bmp: error: System Error.  Code: 12. Cannot allocate memory. Pressing Гусь-Хрустальный shows "
              "this error box, and the town's page does not open. The file is 513.0 MB, more than the * MB the "
              "brochure reads of any data file: save it smaller; the frame shows it at 114 x 125." },
            1 },
        { "arms over the pixel bound",
            [](const fs::path &d) {
                std::vector<std::uint8_t> arms = imagewrite::bmp24(flat(20, 22));
                const std::int32_t size = 20000;
                std::memcpy(arms.data() + 18, &size, 4);
                std::memcpy(arms.data() + 22, &size, 4);
                writeBytes(d / "gerb_vladimir.bmp", arms);
            },
            { "gerb_vladimir.bmp: error: System Error.  Code: 12. Cannot allocate memory. Pressing Владимир shows this "
              "error box, and the town's page does not open. The picture is 20000 x 20000 pixels (400 megapixels), "
              "more than the 100 megapixels the brochure holds: save it smaller; the frame shows it at 114 x 125." },
            1 },
        { "a description over the box's text bound",
            [](const fs::path &d) {
                // 70 MB of lines: more text than the box holds.
                std::string text;
                for (int i = 0; i < 1'000'000; ++i)
                    text += "\xC0\xE1\xE2 text of a line that runs on for seventy bytes or so, to the end.\r\n";
                writeText(d / "suz.txt", text);
            },
            { "suz.txt: error: Failed to Load Stream. Pressing Суздаль shows this error box, and the town's page does "
              "not open. The description is too large for the box: its text (* MB) would take more than the 64.0 MB "
              "of text the box holds. Shorten it." },
            1 },
        { "a description over the box's document bound",
            [](const fs::path &d) {
                // Little text, but so many lines that their bookkeeping
                // passes the bound.
                std::string text;
                for (int i = 0; i < 1'200'000; ++i)
                    text += "x\r\n";
                writeText(d / "suz.txt", text);
            },
            { "suz.txt: error: Failed to Load Stream. Pressing Суздаль shows this error box, and the town's page does "
              "not open. The description is too large for the box: its 1200001 lines (* MB) would take more than the "
              "320.0 MB the box keeps for a description. Shorten it, or join its short lines into paragraphs." },
            1 },
        { "a photo past the pixel bound",
            [](const fs::path &d) {
                fs::copy_file(fs::path(ORVENTO_SOURCE_DIR) / "fuzz/corpus/jpeg/bomb-dimensions-65000x65000.jpg",
                    d / "Kreml_oz.jpg", fs::copy_options::overwrite_existing);
            },
            { "Kreml_oz.jpg: error: System Error.  Code: 12. Cannot allocate memory. Pressing * shows this error box, "
              "and the town's page does not open. The picture is 65000 x 65000 pixels (4225 megapixels), more than "
              "the 100 megapixels the brochure holds: save it smaller; the frame shows it at 285 x 225." },
            1 },
        { "a photo past the decoder's scan budget",
            [](const fs::path &d) {
                fs::copy_file(fs::path(ORVENTO_SOURCE_DIR) / "fuzz/corpus/jpeg/bomb-progressive-10000x9999-420.jpg",
                    d / "press.jpg", fs::copy_options::overwrite_existing);
            },
            { "press.jpg: error: JPEG error #19. Stepping to photo 2 of 2 of Александров shows this error box, and the "
              "photo area stays blank. JPEG error #19 is the decoder's message \"*\": the brochure refuses the photo "
              "from its headers, since its scans would keep the visitor waiting too long: save it smaller (the frame "
              "shows it at 285 x 225), or as a baseline JPEG." },
            1 },
        { "bitmap cut short",
            [](const fs::path &d) {
                std::vector<std::uint8_t> arms = readBytes(d / "gerb_rostov.bmp");
                arms.resize(arms.size() / 2);
                writeBytes(d / "gerb_rostov.bmp", arms);
            },
            { "gerb_rostov.bmp: error: Stream read error. Pressing Ростов shows this error box, and the town's page "
              "does not open. The file is shorter than its own header says, as when a copy is cut short: copy it "
              "again." },
            1 },
        { "JPEG that fails at its first paint", [](const fs::path &d) { undefineHuffmanTable(d / "Uspen.jpg"); },
            { "Uspen.jpg: error: JPEG error #49. Stepping to photo 2 of 5 of Ростов shows this error box, and the "
              "photo area stays blank. JPEG error #49 is the decoder's message \"Huffman table 0x03 was not "
              "defined\": the file is damaged or of a kind the brochure cannot show. Save the photo again as a "
              "baseline JPEG." },
            1 },
        { "not a JPEG at all",
            [](const fs::path &d) {
                fs::copy_file(d / "U-gerb.bmp", d / "press.jpg", fs::copy_options::overwrite_existing);
            },
            { "press.jpg: error: JPEG error #52. Stepping to photo 2 of 2 of Александров shows this error box, and "
              "the former photo stays. JPEG error #52 is the decoder's message \"Not a JPEG file: starts with 0x42 "
              "0x4d\": the file does not begin as a JPEG image does; it is another kind of file named .jpg, or "
              "damaged. Save the photo again as JPEG." },
            1 },
        { "empty files",
            [](const fs::path &d) {
                writeBytes(d / "Xram_Leto.jpg", {});
                writeBytes(d / "kal.txt", {});
                writeBytes(d / "kaljazin_gerb.bmp", {});
            },
            { "kal.txt: error: The file is empty: the visitor sees an empty description. Supply the real text.",
                "kaljazin_gerb.bmp: error: The file is empty: the visitor sees a blank coat of arms. Supply the real "
                "picture.",
                "Xram_Leto.jpg: error: JPEG error #41. Pressing Калязин shows this error box, and the town's page does "
                "not open. JPEG error #41 is the decoder's message \"Empty input file\": the file holds no image data. "
                "Supply the real photo." },
            1 },
        { "photo cut to a fifth",
            [](const fs::path &d) {
                std::vector<std::uint8_t> photo = readBytes(d / "Kreml_oz.jpg");
                photo.resize(photo.size() / 5);
                writeBytes(d / "Kreml_oz.jpg", photo);
            },
            { "Kreml_oz.jpg: warning: The JPEG decoder warns \"Premature end of JPEG file\": the file is cut short, "
              "and the visitor sees the photo unfinished: grey from where its data end, or coarse all over in a "
              "progressive JPEG. Copy it again." },
            3 },
        { "photo with a run of zero bytes",
            [](const fs::path &d) {
                std::vector<std::uint8_t> photo = readBytes(d / "spaso_preobrazh.jpg");
                std::fill_n(photo.begin() + static_cast<std::ptrdiff_t>(photo.size() / 2), 4000, 0);
                writeBytes(d / "spaso_preobrazh.jpg", photo);
            },
            { "spaso_preobrazh.jpg: warning: The JPEG decoder warns \"Corrupt JPEG data: *\": the data are damaged, "
              "and the visitor sees the photo partly grey or smeared from the damage on. Export the photo again." },
            3 },
        { "description saved as UTF-8",
            [](const fs::path &d) { writeText(d / "ugl.txt", cp1251FileAsUtf8(d / "ugl.txt")); },
            { "ugl.txt: warning: The description is saved as UTF-8, not in the Windows Cyrillic code page (cp1251): "
              "the visitor sees garbled letters (\"РЈРіР»РёС‡*\")."
                + bomFix },
            3 },
        { "description with a UTF-8 byte-order mark",
            [](const fs::path &d) { writeText(d / "alex.txt", "\xEF\xBB\xBF" + cp1251FileAsUtf8(d / "alex.txt")); },
            { "alex.txt: warning: The description begins with a UTF-8 byte-order mark, saved as UTF-8 rather than in "
              "cp1251: the visitor sees \"п»ї\" before the text and garbled letters (\"Р*\")."
                + bomFix },
            3 },
        { "description saved as UTF-16",
            [](const fs::path &d) {
                const std::u16string text
                    = u'\xFEFF' + QString::fromStdString(cp1251FileAsUtf8(d / "pyar.txt")).toStdU16String();
                std::vector<std::uint8_t> bytes;
                for (const char16_t c : text) {
                    bytes.push_back(static_cast<std::uint8_t>(c & 0xFF));
                    bytes.push_back(static_cast<std::uint8_t>(c >> 8));
                }
                writeBytes(d / "pyar.txt", bytes);
            },
            { "pyar.txt: error: Failed to Load Stream. Pressing Переславль-Залесский shows this error box, and the "
              "town's page does not open. The description reads neither as rich text nor as plain text (it holds "
              "zero bytes, as text saved as UTF-16 or \"Unicode\" does; read as UTF-16 it says "
              "\"Переславль-Залесский\"): save it as plain text in the Windows Cyrillic code page (cp1251), or as "
              "RTF." },
            1 },
        { "rich text behind a blank",
            [](const fs::path &d) {
                writeText(d / "sp.txt", "\r\n" + readAll(d / "sp.txt"));
                ASSERT_EQ(readAll(d / "sp.txt").substr(2, 5), "{\\rtf");
            },
            { "sp.txt: warning: The description looks like rich text, but the box cannot read it as such "
              "(something comes before \"{\\rtf\" at its start: a byte-order mark or blanks), so it is shown as "
              "plain text: the visitor sees the RTF codes (\"{\\rtf1...\"). Save it again as RTF from a word "
              "processor." },
            3 },
        { "coat of arms far too small",
            [](const fs::path &d) { writeBytes(d / "U-gerb.bmp", imagewrite::bmp24(flat(20, 22))); },
            { "U-gerb.bmp: warning: The coat of arms is 20 x 22 pixels, stretched to 114 x 125 in its frame: the "
              "visitor sees it blurred and blocky. Supply it at least 114 x 125." },
            3 },
        { "photo a huge progressive JPEG",
            [](const fs::path &d) {
                // A small progressive photo declaring 8000 x 5400 pixels: the
                // decoder pads what its data do not cover.
                std::vector<std::uint8_t> file = imagewrite::jpeg(flat(80, 54), { .progressive = true });
                const std::size_t at = markerAt(file, 0xC2); // the progressive frame header
                ASSERT_LT(at + 8, file.size());
                file[at + 5] = 5400 >> 8;
                file[at + 6] = 5400 & 0xFF;
                file[at + 7] = 8000 >> 8;
                file[at + 8] = 8000 & 0xFF;
                writeBytes(d / "alex_mon.jpg", file);
            },
            { "alex_mon.jpg: warning: The JPEG decoder warns *",
                "alex_mon.jpg: warning: The photo is a progressive JPEG of 8000 x 5400 pixels: the brochure decodes "
                "all of it before it shows; showing it took * s here, and the visitor waits as long each time. Save it "
                "smaller (the frame shows 285 x 225), or as a baseline JPEG." },
            3 },
        { "photo arithmetic-coded with much data",
            [](const fs::path &d) { writeBytes(d / "alex_mon.jpg", arithmeticNoise(1600, 1200)); },
            { "alex_mon.jpg: warning: The photo is a baseline, arithmetic-coded JPEG of 1600 x 1200 pixels: its * MB "
              "of arithmetic-coded data decode several times slower than the usual coding; showing it took * s here, "
              "and the visitor waits as long each time. Save it smaller (the frame shows 285 x 225), or as a JPEG "
              "without arithmetic coding." },
            3 },
        { "photo arithmetic-coded with too much data",
            [](const fs::path &d) { writeBytes(d / "alex_mon.jpg", arithmeticNoise(2800, 2200)); },
            { "alex_mon.jpg: error: JPEG error #19. The page of Углич opens, then this error box appears and the photo "
              "stays blank. JPEG error #19 is the decoder's message \"*\": the brochure refuses the photo from its "
              "headers, since its arithmetic-coded data would keep the visitor waiting too long: save it smaller (the "
              "frame shows it at 285 x 225), or as a JPEG without arithmetic coding." },
            1 },
        // Little data decode quickly whatever the coding.
        { "photo arithmetic-coded with little data",
            [](const fs::path &d) {
                fs::copy_file(fs::path(ORVENTO_SOURCE_DIR) / "fuzz/corpus/jpeg/libjpeg-turbo-testimgari.jpg",
                    d / "alex_mon.jpg", fs::copy_options::overwrite_existing);
            },
            {}, 0 },
        { "photo taken with the phone upright", [](const fs::path &d) { giveOrientation(d / "Xram_Leto.jpg", 6); },
            { "Xram_Leto.jpg: warning: The photo records an EXIF orientation (6), as a camera or phone does that saves "
              "a picture as the sensor took it and leaves the turning to the viewer; the brochure shows it as stored, "
              "and the visitor sees it on its side, turned a quarter to the left. Rotate it in a picture editor until "
              "it looks right, and save it without the orientation tag (or with the pixels as they show)." },
            3 },
        { "photo upside down", [](const fs::path &d) { giveOrientation(d / "Xram_Leto.jpg", 3); },
            { "Xram_Leto.jpg: warning: The photo records an EXIF orientation (3)*the visitor sees it upside down.*" },
            3 },
        { "photo recorded upright", [](const fs::path &d) { giveOrientation(d / "Xram_Leto.jpg", 1); }, {}, 0 },
        { "photo far from the frame's proportions",
            [](const fs::path &d) { writeBytes(d / "alex_mon.jpg", imagewrite::jpeg(flat(900, 200))); },
            { "alex_mon.jpg: warning: The photo is stretched from 900 x 200 (4.50:1) into a frame of 285 x 225 "
              "(1.27:1) without keeping its proportions: the visitor sees it squeezed from the sides. Crop it to "
              "about the frame's proportions." },
            3 },
        { "two names that differ only in case",
            [](const fs::path &d) {
                fs::rename(d / "Avraam_m.jpg", d / "AVRAAM_M.JPG");
                fs::copy_file(d / "AVRAAM_M.JPG", d / "avraam_m.jpg");
            },
            { "Avraam_m.jpg: error: Cannot open file Avraam_m.jpg. Two files differ from this name only in letter "
              "case (AVRAAM_M.JPG, avraam_m.jpg): the brochure takes neither. Keep one of them, named exactly so." },
            1 },
        { "the exact name and a case twin",
            [](const fs::path &d) { fs::copy_file(d / "gus_gerb.bmp", d / "GUS_GERB.BMP"); },
            { "gus_gerb.bmp: warning: The folder also holds GUS_GERB.BMP, whose name differs only in letter case: "
              "the brochure uses gus_gerb.bmp, but copied to a USB stick or a Windows machine the two collide. "
              "Remove the other." },
            3 },
        // The brochure finds the one file whose name differs only in case.
        { "a name in other letter case", [](const fs::path &d) { fs::rename(d / "Uspen.jpg", d / "USPEN.JPG"); }, {},
            0 },
    };
    for (const FaultCase &c : cases) {
        SCOPED_TRACE(c.fault);
        const fs::path folder = freshCopy("fault");
        c.make(folder);
        const CheckRun run = check(base_, "fault");
        EXPECT_EQ(run.exitCode, c.exitCode);
        ASSERT_FALSE(run.lines.empty());
        const std::vector<std::string> problems(run.lines.begin(), run.lines.end() - 1);
        ASSERT_EQ(problems.size(), c.lines.size()) << testing::PrintToString(run.lines);
        for (std::size_t i = 0; i < problems.size(); ++i)
            EXPECT_TRUE(matches(problems[i], c.lines[i])) << problems[i] << "\n  expected: " << c.lines[i];
        int errors = 0;
        for (const std::string &line : problems)
            errors += line.find(": error: ") != std::string::npos;
        const int warnings = static_cast<int>(problems.size()) - errors;
        if (!problems.empty()) {
            EXPECT_EQ(run.lines.back(),
                "86 files checked in " + fs::canonical(folder).string() + ": " + std::to_string(errors)
                    + (errors == 1 ? " error, " : " errors, ") + std::to_string(warnings)
                    + (warnings == 1 ? " warning." : " warnings."));
        }
    }
}

// A listing of a slow folder (a network share, a USB stick) can take a
// large part of a second: one serves every file, missing ones too.
TEST_F(CheckerTest, ListsTheDataFolderOnce)
{
    if (shell("strace -V >/dev/null 2>&1").first != 0)
        GTEST_SKIP() << "no strace";
    const std::string folder = fs::canonical(folder_).string();
    const fs::path trace = base_ / "trace";
    const auto listings = [&](int wantedExit) {
        // LeakSanitizer cannot run under ptrace: in the sanitizer build the
        // traced run leaves leak checking to the other tests.
        const auto [code, out] = shell("ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0\" strace -f -y -qq"
                                       " -e trace=getdents64 -o '"
            + trace.string() + "' '" ORVENTO_CHECK_BINARY "' '" + folder + "' >/dev/null 2>&1");
        EXPECT_EQ(code, wantedExit);
        // A listing ends in a read of nothing.
        int count = 0;
        for (const std::string &line : splitLines(readAll(trace)))
            count += line.find("getdents64(") != std::string::npos && line.find("<" + folder + ">") != std::string::npos
                && line.ends_with("= 0");
        return count;
    };
    EXPECT_EQ(listings(0), 1);
    fs::remove(folder_ / "yar.txt");
    fs::remove(folder_ / "Uspen.jpg");
    EXPECT_EQ(listings(1), 1);
}

TEST_F(CheckerTest, WithoutAFolderTheDataFolderIsCheckedWhenTheCurrentHoldsNoDataFiles)
{
    // The checker is built for the installed data folder; without the
    // package there is none, and that is what it says.
    const fs::path empty = base_ / "empty";
    fs::create_directories(empty);
    const CheckRun run = check(empty);
    // The outcome depends on the machine: where the package's data folder exists, the run must
    // report on it; elsewhere it must fail with code 2 and name the folder it looked for.
    if (fs::is_directory(ORVENTO_SITE_DATA_DIR)) {
        EXPECT_NE(run.lines.back().find(std::string(" checked in ") + ORVENTO_SITE_DATA_DIR), std::string::npos);
    } else {
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_NE(run.errors.find(std::string("cannot open the folder ") + ORVENTO_SITE_DATA_DIR), std::string::npos)
            << run.errors;
    }
    // One data file is enough for the current folder to be the one.
    fs::copy_file(folder_ / "yar.txt", empty / "yar.txt");
    const CheckRun here = check(empty);
    // Of the 86 catalogue files only yar.txt is there, so the other 85 are missing, each one an
    // error.
    EXPECT_EQ(here.exitCode, 1);
    EXPECT_EQ(here.lines.back(), "86 files checked in " + fs::canonical(empty).string() + ": 85 errors, 0 warnings.");
}

TEST_F(CheckerTest, ListNamesEveryCatalogueFileWithKindTownAndCaption)
{
    const CheckRun run = check(base_, "--list");
    EXPECT_EQ(run.exitCode, 0);
    const std::vector<std::string> towns = catalogue::townCatalogueItems();
    const std::vector<std::string> photos = catalogue::photoCatalogueItems();
    std::vector<std::vector<std::string>> expected; // name, kind, town, caption
    // The town list is flat, six strings to a town. Used here are 0, the description file; 1, the
    // arms file; 3, the town's name; 4, the number of photos; and 5, the index of its first entry
    // in the photo list.
    for (std::size_t t = 0; t < 13; ++t) {
        const std::string town = vcl::cp1251ToUtf8(towns[6 * t + 3]);
        expected.push_back({ towns[6 * t], "description", town, "" });
        expected.push_back({ towns[6 * t + 1], "coat of arms", town, "" });
    }
    // A second pass over the towns, because the photos are listed after the descriptions and arms
    // of all thirteen.
    for (std::size_t t = 0; t < 13; ++t) {
        const int n = std::stoi(towns[6 * t + 4]);
        const int f = std::stoi(towns[6 * t + 5]);
        for (int k = 1; k <= n; ++k) {
            // Photo entries come in pairs, file name then caption, hence the step of two. With f =
            // 10, photo 3 is entry 14 and its caption entry 15.
            const auto item = static_cast<std::size_t>(f + 2 * (k - 1));
            expected.push_back({ photos[item], "photo " + std::to_string(k) + " of " + std::to_string(n),
                vcl::cp1251ToUtf8(towns[6 * t + 3]), vcl::cp1251ToUtf8(photos[item + 1]) });
        }
    }
    // Thirteen towns with two files each make 26, which leaves 60 photos. Both sizes are asserted
    // before the loop indexes the two lists together.
    ASSERT_EQ(run.lines.size(), 86u);
    ASSERT_EQ(expected.size(), 86u);
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const std::string &line = run.lines[i];
        // tie() makes a tuple of references, so the four names refer to the strings in `expected`
        // without copying them.
        const auto &[name, kind, town, caption]
            = std::tie(expected[i][0], expected[i][1], expected[i][2], expected[i][3]);
        // The space after the name keeps a longer name that merely begins the same from passing.
        EXPECT_EQ(line.substr(0, name.size() + 1), name + " ") << line;
        // The spaces on both sides matter for the numbers: "photo 1 of 1" must not be found inside
        // "photo 1 of 10".
        EXPECT_NE(line.find(" " + kind + " "), std::string::npos) << line;
        EXPECT_NE(line.find(" " + town), std::string::npos) << line;
        // Captions that end in a space lose it at the line's end only.
        std::string shownCaption = caption;
        // Descriptions and arms have an empty caption, for which the ends_with test below holds on
        // any line.
        while (!shownCaption.empty() && shownCaption.back() == ' ')
            shownCaption.pop_back();
        EXPECT_TRUE(line.ends_with(shownCaption)) << line;
    }
}

TEST_F(CheckerTest, DataFilesPageIsTheOneTheCatalogueMakes)
{
    const auto [code, page] = shell("'" ORVENTO_DATA_FILES_DOC_BINARY "' 2>/dev/null");
    EXPECT_EQ(code, 0);
    // The generator's output has to equal the page in the source tree byte for byte, so a
    // catalogue change that alters the output fails here until the page is made again.
    EXPECT_EQ(page, readAll(fs::path(ORVENTO_SOURCE_DIR) / "docs/data-files.md"))
        << "docs/data-files.md is stale: cmake --build build --target data-files-doc";
    // The sizes and formats the preparer needs, from the window itself.
    EXPECT_NE(page.find("| 114 x 125 pixels, stretched without keeping its proportions |"), std::string::npos);
    // The searches for fixed text guard what the comparison cannot: a detail lost from the
    // generator and the page alike would still compare equal.
    EXPECT_NE(page.find("| 285 x 225 pixels, stretched without keeping its proportions |"), std::string::npos);
    EXPECT_NE(page.find("(**cp1251**"), std::string::npos);
    EXPECT_NE(page.find("| `blagoveshenskaya.jpg` | photo 10 of 10 | Рыбинск | Благовещенская церковь села Никольского "
                        "на Плясне |"),
        std::string::npos);
}

// The chunk types of a PNG file in order, walked by their lengths from the
// signature to the file's end ("cut" where a chunk runs past it), and the
// compression level its first image data's zlib header names (0 fastest
// to 3 slowest; -1 without image data).
struct PngChunks {
    std::vector<std::string> types;
    int zlibLevel = -1;
};

PngChunks pngChunks(const fs::path &path)
{
    const std::vector<std::uint8_t> bytes = readBytes(path);
    PngChunks png;
    constexpr std::array<std::uint8_t, 8> signature = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n' };
    if (bytes.size() < signature.size() || !std::equal(signature.begin(), signature.end(), bytes.begin()))
        return png;
    std::size_t at = signature.size();
    while (at < bytes.size()) {
        if (bytes.size() - at < 12) {
            png.types.push_back("cut");
            break;
        }
        const std::size_t length = std::size_t { bytes[at] } << 24 | std::size_t { bytes[at + 1] } << 16
            | std::size_t { bytes[at + 2] } << 8 | bytes[at + 3];
        png.types.emplace_back(
            bytes.begin() + static_cast<std::ptrdiff_t>(at) + 4, bytes.begin() + static_cast<std::ptrdiff_t>(at) + 8);
        if (length > bytes.size() - at - 12) {
            png.types.back() = "cut";
            break;
        }
        if (png.types.back() == "IDAT" && png.zlibLevel < 0 && length >= 2)
            png.zlibLevel = bytes[at + 9] >> 6;
        at += 12 + length;
    }
    return png;
}

TEST_F(CheckerTest, PreviewDrawsTheTownPagesAndMarksProblemsOnTheSheet)
{
    fs::copy_file(folder_ / "U-gerb.bmp", folder_ / "press.jpg", fs::copy_options::overwrite_existing);
    const fs::path out = base_ / "preview";
    const CheckRun run = check(folder_, "--preview '" + out.string() + "'");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.lines.back(), "Preview: the 13 town pages and the photo sheet in " + out.string() + ".");
    std::vector<std::string> names;
    for (int tag = 1; tag <= 13; ++tag) {
        char name[32];
        std::snprintf(name, sizeof name, "town-%02d.png", tag);
        names.push_back(name);
        const QImage page(QString::fromStdString((out / name).string()));
        EXPECT_EQ(page.size(), QSize(719, 464)) << name;
    }
    names.push_back("photos.png");
    // Every file whole, ending where its last chunk ends, and compressed
    // at zlib's fastest level: the slower ones take most of the run.
    for (const std::string &name : names) {
        const PngChunks png = pngChunks(out / name);
        ASSERT_FALSE(png.types.empty()) << name << " is no PNG";
        EXPECT_EQ(png.types.front(), "IHDR") << name;
        EXPECT_EQ(png.types.back(), "IEND") << name;
        EXPECT_EQ(png.zlibLevel, 0) << name;
    }
    const QImage sheet(QString::fromStdString((out / "photos.png").string()));
    ASSERT_FALSE(sheet.isNull());
    // Ten tiles across, six rows; press.jpg is the 28th photo: row 2,
    // column 7, and its tile has a red border.
    constexpr int kGap = 8, kBand = 34, kTileWidth = 301, kTileHeight = 307;
    EXPECT_EQ(sheet.size(), QSize(kGap + 10 * (kTileWidth + kGap), kGap + 6 * (kTileHeight + kBand + kGap)));
    const int x = kGap + 7 * (kTileWidth + kGap), y = kGap + 2 * (kTileHeight + kBand + kGap) + kBand;
    EXPECT_EQ(sheet.pixelColor(x + kTileWidth / 2, y - 1), QColor(220, 0, 0));
    // Its neighbour is unmarked.
    EXPECT_EQ(sheet.pixelColor(x - kGap - kTileWidth / 2, y - 1), QColor(64, 64, 64));
}

TEST_F(CheckerTest, OnATerminalTheProgressBarGoesToStandardErrorOnly)
{
    const fs::path preview = base_ / "preview";
    const std::string summary
        = "86 files checked in " + fs::canonical(folder_).string() + ": all present and readable.\n";
    struct Case {
        std::string args;
        std::vector<std::string> bars; // shown in this order
        std::string output;
    };
    const Case cases[] = {
        { "", { "] 0/86 ", "] 85/86 " }, summary },
        // The preview's drawing and writing count on after the files.
        { "--preview '" + preview.string() + "'",
            { "] 0/100 ", "] 85/100 ", "] 86/100 drawing town-01.png", "] 86/100 writing town-01.png",
                "] 98/100 writing town-13.png", "] 99/100 drawing photos.png", "] 99/100 writing photos.png" },
            summary + "Preview: the 13 town pages and the photo sheet in " + preview.string() + ".\n" },
    };
    for (const Case &c : cases) {
        // `script` gives the checker a terminal, which is what we read; its
        // standard output goes to a file.
        const fs::path out = base_ / "out";
        const auto [code, terminal] = shell("script -qec \"'" ORVENTO_CHECK_BINARY "' " + c.args + " '"
            + folder_.string() + "' >'" + out.string() + "'\" /dev/null </dev/null 2>/dev/null");
        EXPECT_EQ(code, 0) << c.args;
        std::size_t at = 0;
        for (const std::string &bar : c.bars) {
            at = terminal.find(bar, at);
            ASSERT_NE(at, std::string::npos) << c.args << ": no bar \"" << bar << "\" in order in\n" << terminal;
        }
        // The bar leaves a clean line behind it.
        ASSERT_NE(terminal.rfind('\r'), std::string::npos);
        EXPECT_EQ(terminal.substr(terminal.rfind('\r')), "\r\033[K") << terminal;
        EXPECT_EQ(readAll(out), c.output);
    }
}

// Every file of the compatibility corpus, in place of the data set's own
// of its kind (arms, photos, descriptions), a round at a time until each
// has stood in one place: no round has an error. The corpus pictures are
// small on purpose, so warnings that they are stretched may come.
TEST_F(CheckerTest, CompatibilityCorpusPasses)
{
    const fs::path corpus = fs::path(ORVENTO_TEST_DATA) / "compat";
    const auto sorted = [](const fs::path &folder, const std::string &extension) {
        std::vector<fs::path> files;
        for (const auto &entry : fs::directory_iterator(folder))
            if (extension.empty() || entry.path().extension() == extension)
                files.push_back(entry.path());
        std::sort(files.begin(), files.end());
        return files;
    };
    struct Kind {
        std::vector<fs::path> corpus;
        std::vector<fs::path> places;
    };
    std::vector<Kind> kinds = {
        { sorted(corpus / "arms", ""), sorted(folder_, ".bmp") },
        { sorted(corpus / "photos", ""), sorted(folder_, ".jpg") },
        { sorted(corpus / "descriptions", ""), sorted(folder_, ".txt") },
    };
    std::size_t rounds = 0;
    for (const Kind &kind : kinds) {
        ASSERT_FALSE(kind.corpus.empty());
        ASSERT_FALSE(kind.places.empty());
        rounds = std::max(rounds, (kind.corpus.size() + kind.places.size() - 1) / kind.places.size());
    }
    for (std::size_t round = 0; round < rounds; ++round) {
        std::string placed; // for the message: which file stood where
        for (const Kind &kind : kinds) {
            for (std::size_t i = 0; i < kind.places.size(); ++i) {
                const std::size_t n = round * kind.places.size() + i;
                if (n >= kind.corpus.size())
                    break;
                fs::copy_file(kind.corpus[n], kind.places[i], fs::copy_options::overwrite_existing);
                placed.append(" ").append(kind.corpus[n].filename().string());
                placed.append(" as ").append(kind.places[i].filename().string()).append(";");
            }
        }
        SCOPED_TRACE("round " + std::to_string(round + 1));
        const CheckRun run = check(folder_);
        EXPECT_TRUE(run.exitCode == 0 || run.exitCode == 3) << "exit code " << run.exitCode << "; placed:" << placed;
        ASSERT_FALSE(run.lines.empty());
        for (std::size_t i = 0; i + 1 < run.lines.size(); ++i)
            EXPECT_NE(run.lines[i].find(": warning: "), std::string::npos) << run.lines[i];
        const std::string summary = "86 files checked in " + fs::canonical(folder_).string() + ": ";
        EXPECT_TRUE(run.lines.back() == summary + "all present and readable."
            || run.lines.back().rfind(summary + "0 errors, ", 0) == 0)
            << run.lines.back();
    }
}

// The authors' documents of the corpus, each in place of a description, a
// round at a time: the faulty ones get the warnings of their faults, the
// clean ones none. A footnote is no fault: the box shows it after the text.
// A town page of the preview lists its
// description's warnings in an orange band at its foot.
TEST_F(CheckerTest, AuthorsDocumentsWarnOfTheirFaultsOnly)
{
    const fs::path documents = fs::path(ORVENTO_TEST_DATA) / "compat/documents";
    const std::string lowContrast = " has a contrast of *, under the 3:1 text needs to be read: the visitor can hardly "
                                    "see it. *";
    const std::string codePage = ", not in the Windows Cyrillic code page (cp1251): the visitor sees garbled letters "
                                 "(\"*\" where it says \"Старинные города к северо-востоку от\"). Save it again as "
                                 "plain text in the Windows Cyrillic code page (cp1251), or as RTF.";
    std::map<std::string, std::vector<std::string>> expected = {
        { "faulty/abiword-docx.rtf",
            { "warning: Text in #000000 on the box's background (#000080) (\"Путеводитель для тех, кто едет впервые\", "
              "and * more places)"
                + lowContrast } },
        { "faulty/abiword-odt.rtf",
            { "warning: The description's line spacing is exactly 0.2 pt (\"Местная кухня проста и сытна: щи,...\"), "
              "far "
              "under its 12.0 pt text: the visitor sees the lines drawn over one another. *" } },
        { "faulty/abiword-highlight.rtf",
            { "warning: Text in #e0ffff on its highlight (#ffff00) (\"Скидка для школьных групп — десять...\")"
                + lowContrast } },
        { "faulty/lo-highlight.rtf",
            { "warning: Text in #e0ffff on its highlight (#ffff00) (\"Скидка для школьных групп — десять...\")"
                + lowContrast } },
        { "faulty/lo-link-navy.rtf",
            { "warning: Text in #000080 on the box's background (#000080) (\"странице расписаний агентства\")"
                + lowContrast } },
        { "faulty/lo-heading-blue.rtf",
            { "warning: Text in #2f5496 on the box's background (#000080) (\"Дорога на северо-восток\")" + lowContrast,
                "warning: Text in #1f3864 on the box's background (#000080) (\"Что увидеть в пути\")" + lowContrast,
                "warning: Text in #000000 on the box's background (#000080) (\"Кремли и детинцы, монастыри на "
                "подступах...\")"
                    + lowContrast } },
        { "faulty/lo-footnote.rtf", {} },
        { "faulty/hand-field-no-result.rtf",
            { "warning: The description holds 2 fields saved without their result (HYPERLINK "
              "\"https://example.org/raspisanie\"; DATE \\@ \"dd.MM.yyyy\"): the box shows what a field showed when it "
              "was saved, so the visitor sees nothing in their place. *" } },
        { "faulty/hand-object.rtf",
            { "warning: The description holds 1 embedded object (Paint.Picture) the box does not show: the visitor "
              "sees nothing in its place. *" } },
        { "faulty/hand-corrupt-picture.rtf",
            { "warning: The description holds 1 picture the box cannot show (a PNG: *): the visitor sees an empty "
              "space in its place. *" } },
        { "faulty/lo-missing-font.rtf",
            { "warning: The description's text in the font Izhitsa (\"Старинные города к северо-востоку от Москвы\") "
              "is shown in *: the font is not on this machine, and the font configuration names no face in its "
              "place. *" } },
        { "faulty/iconv-koi8r.txt", { "warning: The description is saved in KOI8-R" + codePage } },
        { "faulty/iconv-cp866.txt",
            { "warning: The description is saved in the DOS Cyrillic code page (cp866)" + codePage } },
        { "faulty/iconv-maccyrillic.txt", { "warning: The description is saved in Mac Cyrillic" + codePage } },
        { "faulty/iconv-utf16.txt",
            { "error: Failed to Load Stream. * (it holds zero bytes, as text saved as UTF-16 or \"Unicode\" does; "
              "read as UTF-16 it says \"Старинные города к северо-востоку от\"): *" } },
    };
    // Calibri Light stands in for a font the machine may lack or have.
    const std::string mayLackCalibri = "warning: The description's text in the font Calibri Light *";
    for (const std::string &row : splitLines(readAll(documents / "manifest.tsv"))) {
        const std::string name = row.substr(0, row.find('\t'));
        if (name.starts_with("clean/"))
            expected[name] = {};
    }
    std::vector<std::string> places;
    const std::vector<std::string> towns = catalogue::townCatalogueItems();
    for (std::size_t t = 0; t < 13; ++t)
        places.push_back(towns[6 * t]);
    std::vector<std::string> all;
    for (const auto &[name, lines] : expected)
        all.push_back(name);
    // Every document of the corpus has its expected lines.
    std::vector<std::string> onDisk;
    for (const char *kind : { "clean", "faulty" })
        for (const fs::directory_entry &entry : fs::directory_iterator(documents / kind))
            onDisk.push_back(std::string(kind) + "/" + entry.path().filename().string());
    std::sort(onDisk.begin(), onDisk.end());
    ASSERT_EQ(all, onDisk);
    for (std::size_t first = 0; first < all.size(); first += places.size()) {
        const fs::path folder = freshCopy("documents");
        std::map<std::string, std::string> placed; // place -> document
        for (std::size_t i = 0; i < places.size() && first + i < all.size(); ++i) {
            fs::copy_file(documents / all[first + i], folder / places[i], fs::copy_options::overwrite_existing);
            placed[places[i]] = all[first + i];
        }
        const fs::path preview = base_ / "preview";
        const CheckRun run = check(base_, "--preview '" + preview.string() + "' documents");
        std::map<std::string, std::vector<std::string>> found;
        for (const std::string &line : run.lines) {
            const std::size_t colon = line.find(": ");
            if (colon != std::string::npos && placed.count(line.substr(0, colon)))
                found[placed[line.substr(0, colon)]].push_back(line.substr(colon + 2));
        }
        for (std::size_t i = 0; i < places.size() && first + i < all.size(); ++i) {
            const std::string &name = all[first + i];
            SCOPED_TRACE(name + " as " + places[i]);
            std::vector<std::string> lines = found[name];
            std::erase_if(lines, [&](const std::string &line) { return matches(line, mayLackCalibri); });
            const std::vector<std::string> &wanted = expected[name];
            ASSERT_EQ(lines.size(), wanted.size()) << testing::PrintToString(lines);
            for (std::size_t k = 0; k < lines.size(); ++k)
                EXPECT_TRUE(matches(lines[k], wanted[k])) << lines[k] << "\n  expected: " << wanted[k];
            // The band at the page's foot, where the description has warnings.
            char page[32];
            std::snprintf(page, sizeof page, "town-%02zu.png", i + 1);
            const QImage image(QString::fromStdString((preview / page).string()));
            ASSERT_FALSE(image.isNull()) << page;
            const QColor foot = image.pixelColor(3, image.height() - 3);
            const bool band = foot.red() > 200 && foot.green() > 100 && foot.green() < 200 && foot.blue() < 60;
            const bool warned = std::any_of(
                lines.begin(), lines.end(), [](const std::string &line) { return line.starts_with("warning: "); });
            EXPECT_EQ(band, warned) << page << " " << foot.name().toStdString();
        }
    }
}

TEST_F(CheckerTest, AFolderThatCannotBeOpenedIsAUsageFailure)
{
    // The name is relative, and the message is expected to repeat it as typed, not as a full path.
    const CheckRun run = check(folder_, "no-such-folder");
    EXPECT_EQ(run.exitCode, 2);
    // The failure goes to standard error alone; there is not even a summary line.
    EXPECT_TRUE(run.lines.empty());
    EXPECT_NE(run.errors.find("cannot open the folder no-such-folder"), std::string::npos) << run.errors;
}

TEST_F(CheckerTest, HelpNamesTheExitCodes)
{
    const CheckRun run = check(folder_, "--help");
    EXPECT_EQ(run.exitCode, 0);
    // The lines are joined again because the sentence looked for runs across a line break.
    std::string help;
    for (const std::string &line : run.lines)
        help += line + "\n";
    EXPECT_NE(help.find("Exit status: 0 all well, 1 errors, 2 the folder cannot be opened or the\ncommand line is "
                        "wrong, 3 warnings only."),
        std::string::npos)
        << help;
}

// Every way of asking prints the same help, /? as on Windows; taken after
// "--" it is a folder name.
TEST_F(CheckerTest, HelpAnswersEveryWayOfAsking)
{
    const CheckRun help = check(folder_, "--help");
    for (const char *ask : { "-h", "/?" }) {
        const CheckRun run = check(folder_, std::string("'") + ask + "'");
        EXPECT_EQ(run.exitCode, 0) << ask;
        EXPECT_EQ(run.lines, help.lines) << ask;
    }
    const CheckRun folder = check(folder_, "-- '/?'");
    EXPECT_EQ(folder.exitCode, 2);
    EXPECT_NE(folder.errors.find("cannot open the folder /?"), std::string::npos) << folder.errors;
}

} // namespace
