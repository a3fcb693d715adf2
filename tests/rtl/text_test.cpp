#include "rtl/exceptions.h"
#include "rtl/text.h"

#include <gtest/gtest.h>

namespace {

std::string cp(const char *utf8)
{
    return vcl::utf8ToCp1251(utf8);
}

TEST(AnsiUpperCase, Table)
{
    const std::pair<const char *, const char *> cases[] = {
        { "abcxyz ABCXYZ 0189", "ABCXYZ ABCXYZ 0189" },
        { "абвгдежзийклмнопрстуфхцчшщъыьэюя", "АБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ" },
        { "ёЁ", "ЁЁ" },
        { "ђѓљњќћџўјґєѕії", "ЂЃЉЊЌЋЏЎЈҐЄЅІЇ" },
        { "Переславль-Залесский", "ПЕРЕСЛАВЛЬ-ЗАЛЕССКИЙ" },
        { "«»№ „“”‘’ – — … € ‰ ™ § © ® ° ± µ ¶ ·", "«»№ „“”‘’ – — … € ‰ ™ § © ® ° ± µ ¶ ·" },
        { "", "" },
    };
    for (auto [in, out] : cases)
        EXPECT_EQ(vcl::cp1251ToUtf8(vcl::AnsiUpperCase(cp(in))), out) << in;
}

TEST(AnsiUpperCase, LeavesEveryOtherByteAlone)
{
    const std::string lower = cp("abcdefghijklmnopqrstuvwxyzабвгдежзийклмнопрстуфхцчшщъыьэюяёђѓљњќћџўјґєѕії");
    for (int b = 0; b < 256; ++b) {
        const std::string one(1, static_cast<char>(b));
        if (lower.find(one[0]) == std::string::npos)
            EXPECT_EQ(vcl::AnsiUpperCase(one), one) << "byte " << b;
        else
            EXPECT_NE(vcl::AnsiUpperCase(one), one) << "byte " << b;
    }
}

TEST(CodePage, HighHalfMatchesWindows1251)
{
    // Bytes 0x80..0xFF without 0x98, which the page leaves unassigned.
    std::string bytes;
    for (int b = 0x80; b < 0x100; ++b)
        if (b != 0x98)
            bytes += static_cast<char>(b);
    EXPECT_EQ(vcl::cp1251ToUtf8(bytes),
        "ЂЃ‚ѓ„…†‡€‰Љ‹ЊЌЋЏђ‘’“”•–—™љ›њќћџ\u00a0ЎўЈ¤Ґ¦§Ё©Є«¬\u00ad®Ї°±Ііґµ¶·ё№є»јЅѕї"
        "АБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯабвгдежзийклмнопрстуфхцчшщъыьэюя");
}

TEST(CodePage, RoundTripOfEveryByte)
{
    std::string bytes;
    for (int b = 1; b < 0x100; ++b)
        if (b != 0x98)
            bytes += static_cast<char>(b);
    EXPECT_EQ(vcl::utf8ToCp1251(vcl::cp1251ToUtf8(bytes)), bytes);
}

TEST(CodePage, CharactersOutsideThePageBecomeQuestionMarks)
{
    EXPECT_EQ(vcl::utf8ToCp1251("a\u4e2d\u00e9b"), "a??b");
    EXPECT_EQ(vcl::utf8ToCp1251("\xff\xc3"), "??"); // broken UTF-8
}

TEST(StrToInt, Table)
{
    const std::pair<const char *, int> valid[] = {
        { "0", 0 },
        { "10", 10 },
        { "120", 120 },
        { "-5", -5 },
        { "+7", 7 },
        { "007", 7 },
        { "2147483647", 2147483647 },
        { "-2147483648", -2147483647 - 1 },
    };
    for (auto [text, value] : valid)
        EXPECT_EQ(vcl::StrToInt(text), value) << text;

    for (const char *text :
        { "", "abc", "12x", "x12", "1 2", "+", "-", "+-5", "2147483648", "-2147483649", "99999999999999999999" }) {
        SCOPED_TRACE(text);
        try {
            vcl::StrToInt(text);
            ADD_FAILURE() << "no failure";
        } catch (const vcl::EConvertError &e) {
            EXPECT_EQ(e.Message(), "'" + std::string(text) + "' is not a valid integer value");
        }
    }
}

TEST(IntToStr, PlainDecimal)
{
    EXPECT_EQ(vcl::IntToStr(10), "10");
    EXPECT_EQ(vcl::IntToStr(0), "0");
    EXPECT_EQ(vcl::IntToStr(-2), "-2");
}

} // namespace
