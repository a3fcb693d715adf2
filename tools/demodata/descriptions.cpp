#include "tools/demodata/descriptions.h"

#include "rtl/text.h"

#include <array>
#include <stdexcept>
#include <string_view>

namespace demodata {

namespace {

// Paragraphs of each town, in tag order. The phrase between {{ and }} is
// the one set in colour in the rich-text files.
struct TownText {
    // Selects the writer and, for plain text, the line ending.
    DescriptionKind kind;
    std::array<std::string_view, 3> paragraphs; // an empty one is left out
};

// The position is the town's tag less one, so the order must not change. Each {{ needs its }} in
// the same paragraph, because pieces() looks no further. The views point at string literals and
// stay valid for the whole run.
const std::array<TownText, 13> kTexts { {
    { DescriptionKind::RtfCodePage,
        { "Ярославль — один из древнейших городов Верхней Волги. По преданию, его основал около 1010 года князь "
          "Ярослав Мудрый на высоком мысу при впадении реки Которосль в Волгу.",
            "Старейшая обитель города — {{Спасо-Преображенский монастырь}}, известный с XII века; его стены и "
            "Спасо-Преображенский собор относятся к XVI веку. С монастырём связана история находки рукописи "
            "«Слова о полку Игореве».",
            "XVII век оставил Ярославлю знаменитые храмы: церковь Ильи Пророка с фресками и ансамбль в Коровниках "
            "с церковью Иоанна Златоуста и высокой колокольней. Исторический центр города внесён в список "
            "Всемирного наследия ЮНЕСКО." } },
    { DescriptionKind::PlainCrLf,
        { "Углич стоит на правом берегу Волги. Местное предание относит его основание к 937 году; долгое время "
          "город был центром удельного княжества.",
            "В 1591 году в Угличе погиб младший сын Ивана Грозного царевич Дмитрий. На месте его гибели в 1692 "
            "году построена {{церковь царевича Димитрия «на крови»}} — красная, с голубыми куполами.",
            "Рядом, в кремле, стоят Спасо-Преображенский собор начала XVIII века и палаты удельных князей. В "
            "Алексеевском монастыре сохранилась шатровая Успенская церковь 1628 года, которую называют «Дивной»." } },
    { DescriptionKind::RtfCodePage,
        { "Ростов — один из древнейших русских городов: летопись упоминает его под 862 годом. Город стоит на "
          "берегу озера Неро и за свою древность и славу прозван Великим.",
            "Главная достопримечательность — {{Ростовский кремль}}, резиденция митрополита Ионы Сысоевича, "
            "возведённая во второй половине XVII века. Рядом стоит Успенский собор XVI века со звонницей, "
            "колокола которой известны далеко за пределами города.",
            "На берегу озера расположены Спасо-Яковлевский и Авраамиев монастыри. Ростов славится и промыслом "
            "финифти — живописи эмалью." } },
    { DescriptionKind::PlainLf,
        { "Переславль-Залесский основал князь Юрий Долгорукий в 1152 году на реке Трубеж, у впадения её в "
          "Плещеево озеро.",
            "В центре города стоит белокаменный {{Спасо-Преображенский собор}}, заложенный в 1152 году, — один из "
            "древнейших сохранившихся храмов Северо-Восточной Руси. Переславль — родина князя Александра Невского.",
            "На Плещеевом озере молодой Пётр I строил свою «потешную флотилию»; память о ней хранит музей-усадьба "
            "«Ботик Петра I». Вокруг города стоят Горицкий, Никитский, Фёдоровский и Троицкий Данилов монастыри." } },
    { DescriptionKind::RtfCodePage,
        { "Кострома стоит на Волге при впадении в неё реки Костромы. Основание города предание связывает с "
          "именем Юрия Долгорукого и относит к 1152 году.",
            "Самая известная обитель — Ипатьевский монастырь: в 1613 году отсюда был призван на царство {{Михаил "
            "Фёдорович Романов}}. Троицкий собор монастыря построен в 1650-х годах.",
            "В центре города сохранились торговые ряды и пожарная каланча XIX века, а у Волги — церковь "
            "Воскресения на Дебре, завершённая в 1652 году." } },
    { DescriptionKind::PlainCr,
        { "Александров вырос из Александровской слободы на реке Серой. В 1564–1581 годах слобода была "
          "резиденцией Ивана Грозного и фактически столицей государства во времена опричнины.",
            "От той эпохи сохранился {{дворцово-храмовый ансамбль}}: Покровская (ныне Троицкая) церковь, "
            "Распятская церковь-колокольня и Успенская церковь. Сейчас здесь музей-заповедник «Александровская "
            "слобода».",
            "В слободе работала одна из первых русских типографий: в 1577 году здесь была напечатана Псалтирь." } },
    { DescriptionKind::PlainCr,
        { "Калязин — небольшой город на Волге. Известность ему принёс Троицкий Макарьев монастырь, основанный в "
          "XV веке преподобным Макарием Калязинским.",
            "При создании Угличского водохранилища в конце 1930-х годов старая часть города ушла под воду. Над "
            "водой осталась лишь {{колокольня Никольского собора}}, ставшая символом Калязина.",
            "" } },
    { DescriptionKind::RtfCodePage,
        { "Суздаль впервые упомянут в летописи под 1024 годом. Город стоит на небольшой реке Каменке и в XII "
          "веке был одним из главных городов Северо-Восточной Руси.",
            "В суздальском кремле стоит Рождественский собор XIII века, знаменитый своими золочёными вратами. На "
            "другом берегу Каменки находится Музей деревянного зодчества.",
            "Вдоль реки тянутся монастыри: {{Спасо-Евфимиев}}, основанный в 1352 году, Покровский, "
            "Ризоположенский, Александровский и Васильевский. Белокаменные памятники Суздаля и Владимира внесены "
            "в список Всемирного наследия ЮНЕСКО." } },
    { DescriptionKind::RtfCodePage,
        { "Владимир на Клязьме основан, по летописной традиции, князем Владимиром Мономахом в 1108 году. При "
          "Андрее Боголюбском и Всеволоде Большое Гнездо он стал столицей Северо-Восточной Руси.",
            "Главные памятники города — белокаменный Успенский собор 1158–1160 годов, расписанный в 1408 году "
            "Андреем Рублёвым и Даниилом Чёрным, и {{Дмитриевский собор}}, покрытый резьбой по камню. Въезд в "
            "старый город по-прежнему отмечают Золотые ворота 1164 года.",
            "Недалеко от города, у слияния Нерли и Клязьмы, стоит церковь Покрова на Нерли, построенная в 1165 "
            "году." } },
    { DescriptionKind::PlainLf,
        { "Гусь-Хрустальный стоит на реке Гусь. В 1756 году купец Аким Мальцов основал здесь стекольный завод, "
          "и с тех пор город известен своим хрусталём.",
            "{{Георгиевский собор}}, построенный на рубеже XIX и XX веков по проекту архитектора Л. Н. Бенуа, "
            "сегодня занимает музей хрусталя.",
            "" } },
    { DescriptionKind::PlainCr,
        { "Юрьев-Польский основал Юрий Долгорукий в 1152 году на реке Колокше. Слово «Польский» в названии "
          "происходит от открытого ополья вокруг города.",
            "В центре стоит {{Георгиевский собор}}, построенный в 1230–1234 годах князем Святославом "
            "Всеволодовичем. Его стены покрыты белокаменной резьбой. В XV веке собор обрушился и был собран вновь "
            "под руководством Василия Ермолина.",
            "В стенах Михайло-Архангельского монастыря сегодня работает музей." } },
    { DescriptionKind::RtfUnicode,
        { "Сергиев Посад вырос вокруг Троице-Сергиевой лавры, основанной преподобным Сергием Радонежским в "
          "1330-х годах.",
            "Старейший храм лавры — белокаменный Троицкий собор 1422–1423 годов; для него Андрей Рублёв написал "
            "икону «Троица». Успенский собор построен в 1559–1585 годах по образцу Успенского собора Московского "
            "Кремля. Над ансамблем поднимается {{колокольня XVIII века}} высотой около 88 метров.",
            "Ансамбль лавры внесён в список Всемирного наследия ЮНЕСКО. С 1930 по 1991 год город назывался "
            "Загорском." } },
    { DescriptionKind::PlainCrLf,
        { "Рыбинск стоит на Волге при впадении в неё Шексны. Поселение Усть-Шексна впервые упоминается в "
          "летописи под 1071 годом.",
            "В XIX веке Рыбинск был крупнейшим хлебным рынком на Волге и «столицей бурлаков». Память об этой поре "
            "хранит здание {{Хлебной биржи}} 1912 года.",
            "Центр города украшает Спасо-Преображенский собор, построенный в 1838–1851 годах по проекту "
            "А. И. Мельникова, рядом с высокой колокольней рубежа XVIII и XIX веков." } },
} };

// The range check for the functions that take a tag. The reference is into the constant table, so
// callers may keep it.
const TownText &textOf(int tag)
{
    if (tag < 1 || tag > 13)
        throw std::out_of_range("town tag");
    return kTexts[static_cast<std::size_t>(tag - 1)];
}

std::string toCp1251(std::string_view utf8)
{
    std::string text = vcl::utf8ToCp1251(utf8);
    // A question mark that the source didn't have is taken as the substitute for a character
    // without a place in the code page. It is a logic_error because the texts are compiled in: the
    // cure is to edit the table.
    if (text.find('?') != std::string::npos && utf8.find('?') == std::string_view::npos)
        throw std::logic_error("description text has a character code page 1251 lacks");
    return text;
}

// A paragraph split at the colour marks: even pieces plain, odd coloured.
std::vector<std::string_view> pieces(std::string_view paragraph)
{
    // For "a {{b}} c" the result is "a ", "b", " c". The pieces are views into the paragraph, not
    // copies.
    std::vector<std::string_view> out;
    std::size_t at = 0;
    while (true) {
        const std::size_t open = paragraph.find("{{", at);
        if (open == std::string_view::npos)
            break;
        const std::size_t close = paragraph.find("}}", open);
        // Added even when empty: a paragraph that opens with a mark gets an empty first piece, so
        // the coloured phrase still lands on an odd position.
        out.push_back(paragraph.substr(at, open - at));
        // Skips the two opening braces. In the example open is 2 and close is 5, so this takes 5 -
        // 2 - 2 = 1 character from position 4, and the search goes on at 7.
        out.push_back(paragraph.substr(open + 2, close - open - 2));
        at = close + 2;
    }
    // The rest after the last mark, possibly empty. The number of pieces is therefore odd and the
    // last one plain, which rtfUnicode() relies on to balance its groups.
    out.push_back(paragraph.substr(at));
    return out;
}

// RTF wants its own control characters escaped; everything above ASCII is
// escaped as the writer we imitate does.
std::string escapeCodePage(std::string_view cp1251)
{
    static const char *hex = "0123456789abcdef";
    std::string out;
    // The bytes must be unsigned: as signed values, those above ASCII would be negative, fail the
    // test against 0x80 and be copied unescaped.
    for (unsigned char c : cp1251) {
        if (c == '\\' || c == '{' || c == '}') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c >= 0x80) {
            // Two lower-case hex digits, high half first: Я is DF in code page 1251 and becomes
            // \'df.
            out += "\\'";
            out += hex[c >> 4];
            out += hex[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

// Code points of UTF-8 text (the texts are our own, so well formed).
std::u32string codePoints(std::string_view utf8)
{
    std::u32string out;
    for (std::size_t i = 0; i < utf8.size();) {
        const unsigned char c = static_cast<unsigned char>(utf8[i]);
        // The lead byte tells how many bytes the character takes.
        const int length = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        // Removes the length bits from the lead byte: the mask is 0x1F for two bytes, 0x0F for
        // three and 0x07 for four. The loop then adds six bits per following byte. Я is D0 AF, so
        // 0x10 shifted by six, plus 0x2F, gives 0x42F.
        char32_t cp = length == 1 ? c : c & (0x3F >> (length - 1));
        for (int k = 1; k < length; ++k)
            cp = cp << 6 | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        out += cp;
        i += static_cast<std::size_t>(length);
    }
    return out;
}

// LibreOffice writes every non-ASCII character as \uN followed by a one-byte
// fallback, '?' (\'3f); N is a signed 16-bit value.
std::string escapeUnicode(std::string_view utf8)
{
    std::string out;
    for (char32_t cp : codePoints(utf8)) {
        if (cp == '\\' || cp == '{' || cp == '}') {
            out += '\\';
            out += static_cast<char>(cp);
        } else if (cp >= 0x80) {
            const int n = cp > 0x7FFF ? static_cast<int>(cp) - 0x10000 : static_cast<int>(cp);
            out += "\\u" + std::to_string(n) + "\\'3f";
        } else {
            out += static_cast<char>(cp);
        }
    }
    return out;
}

std::string rtfCodePage(const TownText &text, const std::string &heading)
{
    std::string out = "{\\rtf1\\ansi\\ansicpg1251\\deff0\\deflang1049"
                      "{\\fonttbl{\\f0\\fswiss\\fcharset204{\\*\\fname Tahoma;}Tahoma CYR;}"
                      "{\\f1\\froman\\fprq2\\fcharset204 Times New Roman;}}\r\n"
                      "{\\colortbl ;\\red255\\green255\\blue128;\\red255\\green128\\blue64;}\r\n"
                      "\\viewkind4\\uc1\\pard\\qc\\cf2\\b\\f0\\fs28 ";
    // Already in code page 1251, so it is escaped without conversion.
    out += escapeCodePage(heading);
    // Colour and bold are switched off here because they would otherwise carry on into the
    // paragraphs.
    out += "\\cf0\\b0\\par\r\n";
    for (std::string_view paragraph : text.paragraphs) {
        if (paragraph.empty())
            continue;
        // \pard clears the heading's centring. Then come justified text, a first-line indent of
        // 284 twips (about 5 mm) and a size of 20 half-points, which is 10 points.
        out += "\\pard\\qj\\fi284\\fs20 ";
        const auto parts = pieces(paragraph);
        for (std::size_t i = 0; i < parts.size(); ++i) {
            // Conversion must come before escaping, since the \' codes stand for code page bytes,
            // not UTF-8 ones.
            const std::string escaped = escapeCodePage(toCp1251(parts[i]));
            // Odd pieces are the marked ones. The closing \cf0 returns to the default colour for
            // the plain piece that follows.
            out += i % 2 ? "\\cf1 " + escaped + "\\cf0 " : escaped;
        }
        out += "\\par\r\n";
    }
    // Closes the group opened before \rtf1.
    out += "}\r\n";
    // Added with push_back because appending the literal "\0" would stop at its first character
    // and add nothing.
    out.push_back('\0'); // WordPad ends its files with a NUL
    return out;
}

std::string rtfUnicode(const TownText &text, const std::string &heading)
{
    // This colour table has black as entry 1, so the phrase is \cf2 and the heading \cf3, one
    // higher than in the code page variant. Formatting is held in groups here: the brace before
    // \cf3 opens the heading's own, and closing it ends the colour, bold and size at once.
    std::string out = "{\\rtf1\\ansi\\ansicpg1251\\deff0\\adeflang1025\r\n"
                      "{\\fonttbl{\\f0\\froman\\fprq2\\fcharset0 Times New Roman;}"
                      "{\\f1\\fswiss\\fprq2\\fcharset204 Liberation Sans;}"
                      "{\\f2\\fswiss\\fprq2\\fcharset204 Tahoma;}}\r\n"
                      "{\\colortbl;\\red0\\green0\\blue0;\\red255\\green255\\blue128;\\red255\\green128\\blue64;}\r\n"
                      "{\\*\\generator LibreOffice/7.4.7.2$Linux_X86_64 LibreOffice_project/40$Build-2}"
                      "\\viewkind5\\deftab709\r\n"
                      "\\pard\\plain \\s0\\qc{\\cf3\\b\\f2\\fs28\\lang1049 ";
    // escapeUnicode() expects UTF-8, so the heading is converted back from code page 1251 first.
    out += escapeUnicode(vcl::cp1251ToUtf8(heading));
    out += "}\r\n\\par ";
    for (std::string_view paragraph : text.paragraphs) {
        if (paragraph.empty())
            continue;
        // Opens the group for the first plain piece; the brace after the loop closes whichever
        // group is open last.
        out += "\\pard\\plain \\s0\\qj\\fi284{\\f2\\fs20\\lang1049 ";
        const auto parts = pieces(paragraph);
        for (std::size_t i = 0; i < parts.size(); ++i) {
            toCp1251(parts[i]); // same check as the other kinds, so all stay readable in code page 1251
            const std::string escaped = escapeUnicode(parts[i]);
            // A marked phrase closes the plain group, gets a group of its own and opens a new
            // plain one. Pieces a, b, c come out as {a}{b}{c}, with only b in colour. If nothing
            // follows the phrase, the last group is simply without text.
            out += i % 2 ? "}{\\cf2\\f2\\fs20\\lang1049 " + escaped + "}{\\f2\\fs20\\lang1049 " : escaped;
        }
        out += "}\r\n\\par ";
    }
    out += "}";
    return out;
}

// `newline` is written as given, so the three plain kinds differ in nothing else.
std::string plain(const TownText &text, const std::string &heading, std::string_view newline)
{
    std::string out = heading;
    out += newline;
    for (std::string_view paragraph : text.paragraphs) {
        if (paragraph.empty())
            continue;
        // A line end before and after each paragraph leaves a blank line between blocks. Heading H
        // with paragraphs A and B gives H, blank, A, blank, B, with a line end after B.
        out += newline;
        // Joining the pieces drops the colour marks, as plain text has no way to show them.
        for (std::string_view part : pieces(paragraph))
            out += toCp1251(part);
        out += newline;
    }
    return out;
}

} // namespace

// Throws std::out_of_range for a tag outside 1 to 13, as do the two functions below.
DescriptionKind descriptionKind(int tag)
{
    return textOf(tag).kind;
}

// Gives the bare text, with the marks taken out. It stays in UTF-8, unlike the bytes of the plain
// files. A town with an empty third paragraph returns two strings.
std::vector<std::string> descriptionParagraphs(int tag)
{
    std::vector<std::string> out;
    for (std::string_view paragraph : textOf(tag).paragraphs) {
        if (paragraph.empty())
            continue;
        std::string text;
        // The views are joined into a string of its own, so the result doesn't depend on the
        // table.
        for (std::string_view part : pieces(paragraph))
            text += part;
        out.push_back(std::move(text));
    }
    return out;
}

// The heading must be in code page 1251: two of the writers copy its bytes as such, and the third
// converts from it.
std::vector<std::uint8_t> descriptionFile(int tag, const std::string &heading)
{
    const TownText &text = textOf(tag);
    std::string content;
    switch (text.kind) {
    case DescriptionKind::RtfCodePage:
        content = rtfCodePage(text, heading);
        break;
    case DescriptionKind::RtfUnicode:
        content = rtfUnicode(text, heading);
        break;
    case DescriptionKind::PlainCrLf:
        content = plain(text, heading, "\r\n");
        break;
    case DescriptionKind::PlainLf:
        content = plain(text, heading, "\n");
        break;
    case DescriptionKind::PlainCr:
        content = plain(text, heading, "\r");
        break;
    }
    // Copies by range rather than as a C string, so the NUL at the end of a code page RTF file is
    // kept.
    return { content.begin(), content.end() };
}

} // namespace demodata
