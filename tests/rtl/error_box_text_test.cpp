#include "rtl/data_file.h"
#include "rtl/exceptions.h"
#include "rtl/text.h"
#include "tests/support/system_texts.h"

#include <gtest/gtest.h>

namespace {

// A period follows a message whose last character sorts after '.' in the
// code page.
TEST(ErrorBoxText, PeriodRule)
{
    const std::pair<std::string, std::string> cases[] = {
        { "Cannot open file yar.txt", "Cannot open file yar.txt." },
        { "JPEG error #52", "JPEG error #52." },
        { "a/", "a/." },
        { "List index out of bounds (120)", "List index out of bounds (120)" },
        { "Stop!", "Stop!" },
        { "dash-", "dash-" },
        { "space ", "space " },
        { "done.", "done." },
        { "", "" },
        { vcl::utf8ToCp1251("Файл не найден"), vcl::utf8ToCp1251("Файл не найден.") },
        { "A,", "A," },
    };
    for (const auto &[message, shown] : cases)
        EXPECT_EQ(vcl::errorBoxText(message), shown) << message;
}

TEST(FailureTexts, AsTheUserSeesThem)
{
    EXPECT_EQ(vcl::EFOpenError::forFile("yar.txt").Message(), "Cannot open file yar.txt");
    EXPECT_EQ(vcl::EInvalidGraphic::unknownExtension(vcl::fileExtension("photo.gif")).Message(),
        "Unknown picture file extension (.gif)");
    EXPECT_EQ(vcl::EInvalidGraphic::unknownExtension(vcl::fileExtension("photo")).Message(),
        "Unknown picture file extension (.)");
    EXPECT_EQ(vcl::EInvalidGraphic::unknownExtension(vcl::fileExtension("dir.d/photo")).Message(),
        "Unknown picture file extension (.)");
    EXPECT_EQ(vcl::EJPEG(41).Message(), "JPEG error #41");
    EXPECT_EQ(vcl::EOSError(8, "Not enough memory").Message(), "System Error.  Code: 8.\r\nNot enough memory");
    EXPECT_EQ(vcl::EStringListError::indexOutOfBounds(-2).Message(), "List index out of bounds (-2)");
}

// The system's own code and words for running out of memory, with no line
// break of the system's own at the end.
TEST(FailureTexts, OutOfMemoryInTheSystemsWords)
{
    EXPECT_EQ(vcl::EOSError::outOfMemory().Message(), kOutOfMemoryMessage);
}

} // namespace
