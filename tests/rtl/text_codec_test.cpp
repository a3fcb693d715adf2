#include "rtl/text_codec.h"

#include <gtest/gtest.h>

namespace {

using vcl::CodePage;

// Every byte but NUL, as code-page text.
std::string everyByte()
{
    std::string bytes;
    for (int b = 1; b < 0x100; ++b)
        bytes += static_cast<char>(b);
    return bytes;
}

TEST(TextCodec, PagesByNumber)
{
    EXPECT_EQ(CodePage::find(1251), &CodePage::windows1251());
    EXPECT_EQ(CodePage::find(1252), &CodePage::windows1252());
    for (int number : { 1250, 1253, 1254, 1255, 1256, 1257, 1258, 437, 850, 866, 10000, 10007 })
        EXPECT_EQ(CodePage::find(number)->number(), number);
    for (int number : { 0, 20866, 874, 1259, -1 })
        EXPECT_EQ(CodePage::find(number), nullptr) << number;
}

// The pages rich text may declare, each by a few bytes whose characters
// tell it from its neighbours, and every byte a page assigns comes back
// from UTF-8 as itself.
TEST(TextCodec, OtherPagesReadTheirLetters)
{
    const struct {
        int page;
        std::string bytes;
        std::string utf8;
    } cases[] = {
        { 1250, "\x8a\xe8\xf8", "Ščř" },
        { 1253, "\xc1\xe2\xf9", "Αβω" },
        { 1254, "\xd0\xfe\xdd", "Ğşİ" },
        { 1255, "\xe0\xf9", "אש" },
        { 1256, "\xc7\xe1", "ال" },
        { 1257, "\xc0\xfe", "Ąž" },
        { 1258, "\xc3\xd5", "ĂƠ" },
        { 437, "\x80\xb0\xe1", "Ç░ß" },
        { 850, "\x80\xd5", "Çı" },
        { 866, "\x8c\xae\xe1\xaa\xa2\xa0 \xf0", "Москва Ё" },
        { 10000, "\x8e\xa5\xd3", "é•”" },
        { 10007, "\x8c\xee\xf1\xea\xe2\xe0 \xdd\xff", "Москва Ё€" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.page);
        const CodePage &page = *CodePage::find(c.page);
        EXPECT_EQ(vcl::toUtf8(c.bytes, page), c.utf8);
        std::string assigned;
        for (int b = 0; b < 0x100; ++b)
            if (page.assigns(static_cast<unsigned char>(b)))
                assigned += static_cast<char>(b);
        EXPECT_EQ(vcl::fromUtf8(vcl::toUtf8(assigned, page), page), assigned);
    }
}

TEST(TextCodec, Windows1252HighHalf)
{
    std::string bytes;
    for (int b = 0x80; b < 0x100; ++b)
        bytes += static_cast<char>(b);
    EXPECT_EQ(vcl::toUtf8(bytes, CodePage::windows1252()),
        "€\u0081‚ƒ„…†‡ˆ‰Š‹Œ\u008dŽ\u008f\u0090‘’“”•–—˜™š›œ\u009džŸ"
        "\u00a0¡¢£¤¥¦§¨©ª«¬\u00ad®¯°±²³´µ¶·¸¹º»¼½¾¿ÀÁÂÃÄÅÆÇÈÉÊËÌÍÎÏÐÑÒÓÔÕÖ×ØÙÚÛÜÝÞßàáâãäåæçèéêëìíîïðñòóôõö÷øùúûüýþÿ");
}

// Every byte of each page comes back from UTF-8 and from UTF-16 as itself.
TEST(TextCodec, RoundTripsOfEveryByte)
{
    for (const CodePage *page : { &CodePage::windows1251(), &CodePage::windows1252() }) {
        SCOPED_TRACE(page->number());
        const std::string bytes = everyByte();
        EXPECT_EQ(vcl::fromUtf8(vcl::toUtf8(bytes, *page), *page), bytes);
        const auto units = vcl::toUtf16(bytes, *page);
        ASSERT_TRUE(units.has_value());
        EXPECT_EQ(vcl::fromUtf16(*units, *page), bytes);
        EXPECT_EQ(vcl::utf16ToUtf8(*units), vcl::toUtf8(bytes, *page));
    }
}

TEST(TextCodec, CharactersAPageLacks)
{
    const std::pair<const char *, const char *> cases[] = {
        { "a\u4e2d\u00e9b", "a??b" }, // CJK and é: not in 1251
        { "\U0001F600", "?" }, // outside the first plane: one character, one mark
        { "Ё\u20ac\u2116", "\xa8\x88\xb9" },
    };
    for (auto [utf8, cp1251] : cases)
        EXPECT_EQ(vcl::fromUtf8(utf8, CodePage::windows1251()), cp1251) << utf8;
    EXPECT_EQ(vcl::fromUtf8("Ж\u00e9", CodePage::windows1252(), '_'), "_\xe9");
    EXPECT_EQ(vcl::fromUtf16(u"я\u00e9\U0001F600", CodePage::windows1251()), "\xff??");
}

// A page may leave bytes unassigned: they decode as U+FFFD, and text holding
// one has no UTF-16 for the system to take as a name.
TEST(TextCodec, UnassignedBytes)
{
    CodePage::HighHalf high {};
    high[0x41] = 0x0416; // 0xC1 -> Ж, every other high byte unassigned
    const CodePage page(9999, high);
    EXPECT_TRUE(page.assigns(0x41));
    EXPECT_TRUE(page.assigns(0xC1));
    EXPECT_FALSE(page.assigns(0xC2));
    EXPECT_EQ(vcl::toUtf8("a\xc1\xc2", page), "aЖ\uFFFD");
    EXPECT_EQ(vcl::toUtf16("a\xc1", page), std::u16string(u"aЖ"));
    EXPECT_EQ(vcl::toUtf16("a\xc2", page), std::nullopt);
    EXPECT_EQ(vcl::fromUtf8("Ж\uFFFD", page), "\xc1?"); // an unassigned byte is never written
}

TEST(TextCodec, Surrogates)
{
    const std::pair<std::u16string, const char *> cases[] = {
        { u"\xd83d\xde00", "\U0001F600" }, // a pair
        { u"a\xd83d", "a\uFFFD" }, // a high half at the end
        { u"\xd83dx", "\uFFFDx" }, // a high half before a character
        { u"\xde00x", "\uFFFDx" }, // a low half alone
        { u"\xd83d\xd83d\xde00", "\uFFFD\U0001F600" }, // one unpaired high, then a pair
        { u"\xde00\xd83d", "\uFFFD\uFFFD" }, // the halves in the wrong order
    };
    for (const auto &[units, utf8] : cases)
        EXPECT_EQ(vcl::utf16ToUtf8(units), utf8) << utf8;
    EXPECT_EQ(vcl::fromUtf16(u"a\xd83d\xde00\xde00z", CodePage::windows1251()), "a??z");
}

TEST(TextCodec, InvalidUtf8)
{
    struct Case {
        const char *utf8;
        const char *cp1251; // each broken sequence is one '?'
    };
    const Case cases[] = {
        { "\xff", "?" }, // no lead byte
        { "\x80z", "?z" }, // a stray continuation byte
        { "\xd0", "?" }, // cut short at the end
        { "\xd0z", "?z" }, // the byte that breaks a sequence starts the next
        { "\xe2\x80Ж", "?\xc6" }, { "\xc1\x81", "?" }, // overlong 'A'
        { "\xc0\xaf", "?" }, // overlong '/'
        { "\xe0\x80\xaf", "?" }, { "\xed\xa0\xbd", "?" }, // a surrogate spelled in UTF-8
        { "\xf4\x90\x80\x80", "?" }, // past U+10FFFF
        { "\xf8\x88\x80\x80\x80", "?????" }, // five-byte forms do not exist
    };
    for (const Case &c : cases)
        EXPECT_EQ(vcl::fromUtf8(c.utf8, CodePage::windows1251()), c.cp1251) << testing::PrintToString(c.utf8);

    std::size_t pos = 0;
    const std::string_view mixed = "\xd0\x96\xd0z";
    EXPECT_EQ(vcl::nextUtf8(mixed, pos), char32_t(0x0416));
    EXPECT_EQ(pos, 2u);
    EXPECT_EQ(vcl::nextUtf8(mixed, pos), std::nullopt);
    EXPECT_EQ(pos, 3u);
    EXPECT_EQ(vcl::nextUtf8(mixed, pos), char32_t('z'));
}

// UTF-8 to UTF-16, the Windows API's text: Cyrillic and a pair both ways,
// and each broken sequence one U+FFFD.
TEST(TextCodec, Utf8ToUtf16)
{
    for (const char *utf8 : { "", "C:\\Агентство\\Брошюра", "ё\u20ac\U0001F600!" })
        EXPECT_EQ(vcl::utf16ToUtf8(vcl::utf8ToUtf16(utf8)), utf8) << utf8;
    EXPECT_EQ(vcl::utf8ToUtf16("Жz\U0001F600"), u"Жz\xd83d\xde00");
    const std::pair<const char *, std::u16string> broken[] = {
        { "a\xff"
          "b",
            u"a\uFFFDb" }, // no lead byte
        { "\xd0z", u"\uFFFDz" }, // cut short
        { "\xc1\x81", u"\uFFFD" }, // overlong 'A'
        { "\xed\xa0\xbd", u"\uFFFD" }, // a surrogate spelled in UTF-8
        { "\xf4\x90\x80\x80", u"\uFFFD" }, // past U+10FFFF
    };
    for (const auto &[utf8, units] : broken)
        EXPECT_EQ(vcl::utf8ToUtf16(utf8), units) << testing::PrintToString(utf8);
}

} // namespace
