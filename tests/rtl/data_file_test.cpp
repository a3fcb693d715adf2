#include "rtl/data_file.h"
#include "rtl/exceptions.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>
#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace fs = std::filesystem;

namespace {

// A fresh folder made the working directory for the test, as the
// brochure's data folder is; the former directory comes back afterwards.
class DataFolder : public testing::Test {
protected:
    fs::path folder;
    fs::path formerDirectory;

    void SetUp() override
    {
        formerDirectory = fs::current_path();
        folder = fs::temp_directory_path() / ("orvento-rtl-" + std::to_string(std::random_device {}()));
        fs::create_directory(folder);
        fs::current_path(folder);
    }
    void TearDown() override
    {
        fs::current_path(formerDirectory);
        fs::remove_all(folder);
    }

    static void write(const std::string &name, const std::string &content)
    {
        std::ofstream(name, std::ios::binary) << content;
    }
    static std::string read(const std::string &name)
    {
        const auto bytes = vcl::readDataFile(name);
        return std::string(bytes.begin(), bytes.end());
    }
    // Whether the folder holds both names: on Windows (and under wine) a
    // folder normally tells no letter cases apart, and the second write
    // lands in the first file.
    static bool holdsBoth(const std::string &a, const std::string &b)
    {
        int found = 0;
        for (const auto &entry : fs::directory_iterator("."))
            found += entry.path().filename() == a || entry.path().filename() == b;
        return found == 2;
    }
    static void expectCannotOpen(const std::string &name)
    {
        try {
            vcl::readDataFile(name);
            ADD_FAILURE() << "no failure for " << name;
        } catch (const vcl::EFOpenError &e) {
            EXPECT_EQ(e.Message(), "Cannot open file " + name);
        }
    }
};

TEST_F(DataFolder, ExactNameIsRead)
{
    write("yar.txt", "text\r\n");
    write("empty.bmp", "");
    EXPECT_EQ(read("yar.txt"), "text\r\n");
    EXPECT_EQ(read("empty.bmp"), "");
}

TEST_F(DataFolder, UniqueMatchInAnotherLetterCaseIsRead)
{
    write("kreml_oz.jpg", "rostov");
    fs::create_directory("Sub");
    write("Sub/PHOTO.JPG", "nested");
    EXPECT_EQ(read("Kreml_oz.jpg"), "rostov");
    EXPECT_EQ(read("Sub/photo.jpg"), "nested");
    EXPECT_EQ(vcl::resolveDataFile("KREML_OZ.JPG"), "kreml_oz.jpg");
}

TEST_F(DataFolder, ExactNameWinsOverCaseVariants)
{
    write("U-gerb.bmp", "exact");
    write("u-gerb.bmp", "variant");
    if (!holdsBoth("U-gerb.bmp", "u-gerb.bmp"))
        GTEST_SKIP() << "this folder holds no two names that differ only in case";
    EXPECT_EQ(read("U-gerb.bmp"), "exact");
}

TEST_F(DataFolder, AmbiguousCaseMatchIsNotGuessed)
{
    write("uspen.JPG", "one");
    write("USPEN.jpg", "two");
    if (!holdsBoth("uspen.JPG", "USPEN.jpg"))
        GTEST_SKIP() << "this folder holds no two names that differ only in case";
    expectCannotOpen("Uspen.jpg");
}

// orvento-check lists the same variants the resolver weighs.
TEST_F(DataFolder, CaseVariantsAreTheOtherNamesTheResolverWeighs)
{
    fs::create_directory("Sub");
    write("Sub/PHOTO.JPG", "nested");
    EXPECT_EQ(vcl::caseVariants("Sub/photo.jpg"), std::vector<std::string> { "Sub/PHOTO.JPG" });
    EXPECT_TRUE(vcl::caseVariants("Sub/PHOTO.JPG").empty());
    EXPECT_TRUE(vcl::caseVariants("missing.jpg").empty());
    EXPECT_TRUE(vcl::caseVariants("").empty());

    write("uspen.JPG", "one");
    write("USPEN.jpg", "two");
    write("Uspen.jpg", "exact");
    write("Uspen.jpeg", "other");
    if (!holdsBoth("uspen.JPG", "USPEN.jpg"))
        GTEST_SKIP() << "this folder holds no two names that differ only in case";
    EXPECT_EQ(vcl::caseVariants("Uspen.jpg"), (std::vector<std::string> { "USPEN.jpg", "uspen.JPG" }));
    EXPECT_EQ(vcl::caseVariants("uspen.jpg"), (std::vector<std::string> { "USPEN.jpg", "Uspen.jpg", "uspen.JPG" }));
}

// The letter-case rule of the resolver: ASCII letters only on POSIX, where
// the system tells every other byte apart; the system's own comparison on
// Windows, which folds Cyrillic letters too.
TEST(CaseRule, NamesThatDifferOnlyInLetterCase)
{
#ifdef _WIN32
    constexpr bool kFoldsCyrillic = true;
#else
    constexpr bool kFoldsCyrillic = false;
#endif
    struct Row {
        const char *a, *b;
        bool same;
    };
    const Row rows[] = {
        { "Uspen.jpg", "Uspen.jpg", true }, { "Uspen.jpg", "USPEN.JPG", true }, { "U-gerb.bmp", "u-GERB.bmp", true },
        { "Uspen.jpg", "Uspen.jpeg", false }, { "Uspen.jpg", "Uspen_jpg", false },
        { "[a].txt", "{a}.txt", false }, // '[' and '{' are 32 apart, not letters
        { "", "", true },
        // cp1251: "ЯР.txt" and "яр.txt", "Ёлка.txt" and "ёлка.txt"
        { "\xdf\xd0.txt", "\xff\xf0.txt", kFoldsCyrillic },
        { "\xa8\xeb\xea\xe0.txt", "\xb8\xeb\xea\xe0.txt", kFoldsCyrillic },
        { "\xdf\xd0.txt", "\xdf\xd1.txt", false }, // "ЯР" and "ЯС"
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(std::string(row.a) + " / " + row.b);
        EXPECT_EQ(vcl::sameNameIgnoringCase(row.a, row.b), row.same);
        EXPECT_EQ(vcl::sameNameIgnoringCase(row.b, row.a), row.same);
    }
}

TEST_F(DataFolder, WhatIsNoDataFileCannotBeOpened)
{
    fs::create_directory("folder.jpg");
#ifdef _WIN32
    // The system's devices answer to these names in every folder.
    for (const char *device : { "NUL", "CON", "nul.txt", "\\\\.\\NUL" })
        expectCannotOpen(device);
#else
    ASSERT_EQ(::mkfifo("pipe.txt", 0600), 0); // must neither hang nor read
    expectCannotOpen("pipe.txt");
#endif
    expectCannotOpen("missing.txt");
    expectCannotOpen("folder.jpg");
    expectCannotOpen("FOLDER.JPG");
    expectCannotOpen("");
    expectCannotOpen("nowhere/yar.txt");
}

// A file larger than any reader takes is refused from its size before a
// byte is read (sparse where the file system allows: nothing is written).
TEST_F(DataFolder, FileOverTheLimitIsRefusedFromItsSize)
{
    write("big.bmp", "");
    fs::resize_file("big.bmp", vcl::kMaxDataFileBytes + 1);
    try {
        vcl::readDataFile("big.bmp");
        ADD_FAILURE() << "no failure";
    } catch (const vcl::EOSError &e) {
        EXPECT_EQ(e.Message(), vcl::EOSError::outOfMemory().Message());
    }
    fs::resize_file("big.bmp", vcl::kMaxDataFileBytes);
    EXPECT_EQ(vcl::DataFile("big.bmp").size(), vcl::kMaxDataFileBytes);
}

TEST_F(DataFolder, DataFileIsReadAtAnyOffset)
{
    write("yar.txt", "0123456789");
    const vcl::DataFile file("YAR.txt");
    ASSERT_EQ(file.size(), 10u);
    std::string piece(3, '\0');
    const auto bytes = [&piece] { return std::span(reinterpret_cast<std::uint8_t *>(piece.data()), piece.size()); };
    EXPECT_EQ(file.read(4, bytes()), 3u);
    EXPECT_EQ(piece, "456");
    EXPECT_EQ(file.read(8, bytes()), 2u); // the file ends
    EXPECT_EQ(piece.substr(0, 2), "89");
    EXPECT_EQ(file.read(20, bytes()), 0u);
}

} // namespace
