#include "tools/check/text_encoding.h"

#include "formats/rtf/rtf_reader.h"
#include "rtl/text_codec.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>
#include <string_view>

namespace datacheck {

namespace {

bool startsWith(std::span<const std::uint8_t> bytes, std::initializer_list<std::uint8_t> prefix)
{
    return bytes.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), bytes.begin());
}

// Whether the bytes are well-formed UTF-8 with at least one multi-byte
// sequence: cp1251 Cyrillic text almost never is.
bool isUtf8Text(std::span<const std::uint8_t> bytes)
{
    bool multiByte = false;
    for (std::size_t i = 0; i < bytes.size();) {
        const std::uint8_t lead = bytes[i];
        std::size_t length = 1;
        if (lead >= 0xC2 && lead <= 0xDF)
            length = 2;
        else if (lead >= 0xE0 && lead <= 0xEF)
            length = 3;
        else if (lead >= 0xF0 && lead <= 0xF4)
            length = 4;
        else if (lead >= 0x80)
            return false;
        if (i + length > bytes.size())
            return false;
        for (std::size_t j = 1; j < length; ++j)
            if ((bytes[i + j] & 0xC0) != 0x80)
                return false;
        multiByte = multiByte || length > 1;
        i += length;
    }
    return multiByte;
}

// The guesses look at the start of the text only: a few pages tell.
constexpr std::size_t kSampleBytes = 64 * 1024;

std::span<const std::uint8_t> sampleOf(std::span<const std::uint8_t> bytes)
{
    return bytes.first(std::min(bytes.size(), kSampleBytes));
}

// UTF-16 without a byte-order mark: text in the Latin or Cyrillic block
// has a zero (Latin) or 0x04 (Cyrillic) byte in every other place. Which
// of the two places holds the high byte: 0 big-endian, 1 little-endian.
std::optional<int> utf16HighByte(std::span<const std::uint8_t> bytes)
{
    const std::span<const std::uint8_t> sample = sampleOf(bytes);
    std::array<std::size_t, 2> high {};
    for (std::size_t i = 0; i < sample.size(); ++i)
        high[i % 2] += sample[i] == 0 || sample[i] == 0x04;
    const std::size_t pairs = sample.size() / 2;
    for (int place : { 1, 0 })
        if (pairs >= 4 && high[place] * 4 >= pairs * 3)
            return place;
    return std::nullopt;
}

// How often each Russian letter comes in ordinary prose, а..я, then ё.
constexpr std::array<double, 33> kLetterShare = { 0.0801, 0.0159, 0.0454, 0.0170, 0.0298, 0.0845, 0.0094, 0.0165,
    0.0735, 0.0121, 0.0349, 0.0440, 0.0321, 0.0670, 0.1097, 0.0281, 0.0473, 0.0547, 0.0626, 0.0262, 0.0026, 0.0097,
    0.0048, 0.0144, 0.0073, 0.0036, 0.0004, 0.0190, 0.0174, 0.0032, 0.0064, 0.0201, 0.0004 };
// A byte that is no Russian letter in the page (a box-drawing piece, a
// Serbian letter, a sign), and a capital after a small letter in a word:
// both rare in Russian written in the right page, common in the wrong one.
const double kNotALetter = std::log(1e-4);
const double kCapitalInWord = std::log(0.01);

struct Letter {
    int index = -1; // into kLetterShare; -1 for no Russian letter
    bool capital = false;
};

Letter russianLetter(char32_t c)
{
    if (c >= 0x0430 && c <= 0x044F)
        return { static_cast<int>(c - 0x0430), false };
    if (c >= 0x0410 && c <= 0x042F)
        return { static_cast<int>(c - 0x0410), true };
    if (c == 0x0451 || c == 0x0401)
        return { 32, c == 0x0401 };
    return {};
}

// How likely the bytes are Russian text in `page`: the log-likelihood of
// their letters by the shares above, each byte outside ASCII counted.
struct Likelihood {
    double logLikelihood = 0;
    int letters = 0;
};

Likelihood russianLikelihood(std::span<const std::uint8_t> bytes, const vcl::CodePage &page)
{
    static const std::array<double, 33> logShare = [] {
        std::array<double, 33> logs {};
        std::transform(kLetterShare.begin(), kLetterShare.end(), logs.begin(), [](double s) { return std::log(s); });
        return logs;
    }();
    Likelihood result;
    bool afterSmallLetter = false;
    for (const std::uint8_t byte : sampleOf(bytes)) {
        if (byte < 0x80) {
            afterSmallLetter = byte >= 'a' && byte <= 'z';
            continue;
        }
        const Letter letter = russianLetter(page.toUnicode(byte));
        if (letter.index < 0) {
            result.logLikelihood += kNotALetter;
            afterSmallLetter = false;
            continue;
        }
        result.logLikelihood += logShare[static_cast<std::size_t>(letter.index)];
        if (letter.capital && afterSmallLetter)
            result.logLikelihood += kCapitalInWord;
        afterSmallLetter = !letter.capital;
        ++result.letters;
    }
    return result;
}

// Another page wins only by a clear margin (in nats: e^10 times likelier)
// over some letters; a tie, or text with hardly any Cyrillic, stays cp1251.
constexpr double kClearMargin = 10;
constexpr int kFewestLetters = 8;

const vcl::CodePage &pageOf(TextEncoding encoding)
{
    switch (encoding) {
    case TextEncoding::Koi8r:
        return vcl::CodePage::koi8r();
    case TextEncoding::Cp866:
        return *vcl::CodePage::find(866);
    case TextEncoding::MacCyrillic:
        return *vcl::CodePage::find(10007);
    case TextEncoding::Cp1251:
    case TextEncoding::Utf8:
    case TextEncoding::Utf8Bom:
    case TextEncoding::Utf16Bom:
    case TextEncoding::Utf16:
        break;
    }
    return vcl::CodePage::windows1251();
}

TextEncoding singleBytePage(std::span<const std::uint8_t> bytes)
{
    const Likelihood cp1251 = russianLikelihood(bytes, vcl::CodePage::windows1251());
    TextEncoding best = TextEncoding::Cp1251;
    Likelihood bestLikelihood = cp1251;
    for (const TextEncoding other : { TextEncoding::Koi8r, TextEncoding::Cp866, TextEncoding::MacCyrillic }) {
        const Likelihood l = russianLikelihood(bytes, pageOf(other));
        if (l.logLikelihood > bestLikelihood.logLikelihood) {
            best = other;
            bestLikelihood = l;
        }
    }
    const bool clear = bestLikelihood.logLikelihood - cp1251.logLikelihood >= kClearMargin
        && bestLikelihood.letters >= kFewestLetters;
    return clear ? best : TextEncoding::Cp1251;
}

std::string utf16Text(std::span<const std::uint8_t> bytes)
{
    std::size_t start = 0;
    int high = utf16HighByte(bytes).value_or(1);
    if (startsWith(bytes, { 0xFF, 0xFE }) || startsWith(bytes, { 0xFE, 0xFF })) {
        high = bytes[0] == 0xFF ? 1 : 0;
        start = 2;
    }
    std::u16string units;
    const std::span<const std::uint8_t> sample = sampleOf(bytes);
    for (std::size_t i = start; i + 1 < sample.size(); i += 2)
        units.push_back(static_cast<char16_t>(sample[i + high] << 8 | sample[i + 1 - high]));
    return vcl::utf16ToUtf8(units);
}

bool isBlank(std::uint8_t b)
{
    return b == ' ' || b == '\t' || b == '\r' || b == '\n';
}

// Where the first few words with a byte outside ASCII stand: from the
// word's start, at most kWords words, not past its line or kMaxBytes.
std::pair<std::size_t, std::size_t> wordsAt(std::string_view text)
{
    constexpr int kWords = 5;
    constexpr std::size_t kMaxBytes = 80;
    const auto at
        = std::find_if(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
    if (at == text.end())
        return { 0, 0 };
    std::size_t start = static_cast<std::size_t>(at - text.begin());
    while (start > 0 && !isBlank(static_cast<std::uint8_t>(text[start - 1])))
        --start;
    std::size_t end = start;
    for (int words = 0; words < kWords && end < text.size() && text[end] != '\r' && text[end] != '\n';) {
        while (end < text.size() && (text[end] == ' ' || text[end] == '\t'))
            ++end;
        while (end < text.size() && !isBlank(static_cast<std::uint8_t>(text[end])))
            ++end;
        ++words;
    }
    end = std::min(end, start + kMaxBytes);
    // Never inside a UTF-8 sequence.
    while (end > start && end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    return { start, end };
}

} // namespace

TextEncoding textEncoding(std::span<const std::uint8_t> bytes)
{
    if (startsWith(bytes, { 0xEF, 0xBB, 0xBF }))
        return TextEncoding::Utf8Bom;
    if (startsWith(bytes, { 0xFF, 0xFE }) || startsWith(bytes, { 0xFE, 0xFF }))
        return TextEncoding::Utf16Bom;
    if (isUtf8Text(bytes))
        return TextEncoding::Utf8;
    if (utf16HighByte(bytes))
        return TextEncoding::Utf16;
    return singleBytePage(bytes);
}

GarbledWords garbledWords(std::span<const std::uint8_t> bytes, TextEncoding encoding)
{
    if (encoding == TextEncoding::Utf16 || encoding == TextEncoding::Utf16Bom) {
        // The box shows none of it: only what it says.
        const std::string text = utf16Text(bytes);
        const auto [start, end] = wordsAt(text);
        return { {}, text.substr(start, end - start) };
    }
    const std::size_t skip = encoding == TextEncoding::Utf8Bom ? 3 : 0;
    const std::string_view text(reinterpret_cast<const char *>(bytes.data()) + skip, bytes.size() - skip);
    const auto [start, end] = wordsAt(text.substr(0, std::min(text.size(), kSampleBytes)));
    const std::string_view words = text.substr(start, end - start);
    const bool utf8 = encoding == TextEncoding::Utf8 || encoding == TextEncoding::Utf8Bom;
    return { vcl::cp1251ToUtf8(words), utf8 ? std::string(words) : vcl::toUtf8(words, pageOf(encoding)) };
}

bool richTextShownAsPlain(std::span<const std::uint8_t> bytes)
{
    static constexpr std::string_view kMark = "{\\rtf";
    std::size_t start = 0;
    if (startsWith(bytes, { 0xEF, 0xBB, 0xBF }))
        start = 3;
    while (start < bytes.size() && isBlank(bytes[start]))
        ++start;
    const std::span<const std::uint8_t> rest = bytes.subspan(start);
    const bool looksRich = rest.size() >= kMark.size() && std::equal(kMark.begin(), kMark.end(), rest.begin());
    return looksRich && !formats::readRtf(bytes);
}

} // namespace datacheck
