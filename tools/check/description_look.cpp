#include "tools/check/description_look.h"

#include "toolkit/font_families.h"
#include "tools/check/dropped_content.h"

#include <QFontInfo>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <tuple>

namespace datacheck {

namespace {

double channel(std::uint32_t value)
{
    const double c = static_cast<double>(value & 0xFF) / 255.0;
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double luminance(std::uint32_t rgb)
{
    return 0.2126 * channel(rgb >> 16) + 0.7152 * channel(rgb >> 8) + 0.0722 * channel(rgb);
}

bool hasVisibleText(const std::string &text)
{
    return std::any_of(text.begin(), text.end(), [](char c) { return c != ' ' && c != '\t' && c != '\n'; });
}

// Every run with text the box shows, a list item's number or bullet too,
// with the shading of the table cell it stands in, if any. Each table is
// visited once, however its paragraphs refer to it.
class RunVisitor {
public:
    using Visit = std::function<void(
        const formats::Paragraph &, const formats::TextRun &, std::optional<std::uint32_t> shading)>;

    RunVisitor(const formats::RichDocument &doc, Visit visit)
        : doc_(doc)
        , visit_(std::move(visit))
    {
    }

    void run() { paragraphs(doc_.paragraphs, std::nullopt); }

private:
    void paragraphs(const std::vector<formats::Paragraph> &list, std::optional<std::uint32_t> shading)
    {
        for (const formats::Paragraph &p : list) {
            for (const formats::TextRun &r : p.marker)
                text(p, r, shading);
            for (const formats::TextRun &r : p.runs)
                text(p, r, shading);
            if (p.table && *p.table < doc_.tables.size() && visited_.insert(*p.table).second)
                for (const formats::TableRow &row : doc_.tables[*p.table].rows)
                    for (const formats::TableCell &cell : row.cells)
                        paragraphs(cell.paragraphs, cell.shading ? cell.shading : shading);
        }
    }

    void text(const formats::Paragraph &p, const formats::TextRun &r, std::optional<std::uint32_t> shading)
    {
        if (!r.picture && hasVisibleText(r.text))
            visit_(p, r, shading);
    }

    const formats::RichDocument &doc_;
    Visit visit_;
    std::set<std::size_t> visited_;
};

// The names the box tries for a run's family, in its order.
QStringList candidateNames(const formats::CharFormat &format)
{
    return vcl::FontFamilies::candidates(QString::fromStdString(*format.fontFamily),
        format.fontAlternate ? std::optional(QString::fromStdString(*format.fontAlternate)) : std::nullopt);
}

} // namespace

double contrastRatio(std::uint32_t a, std::uint32_t b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

std::vector<LowContrast> lowContrastText(const formats::RichDocument &doc, const BoxLook &look)
{
    std::vector<LowContrast> found;
    std::map<std::tuple<std::uint32_t, std::uint32_t, int>, std::size_t> byPair;
    RunVisitor(doc, [&](const formats::Paragraph &, const formats::TextRun &r, std::optional<std::uint32_t> shading) {
        using Ground = LowContrast::Ground;
        const std::uint32_t text = r.format.color.value_or(look.text);
        const Ground ground = r.format.background ? Ground::Highlight : shading ? Ground::Cell : Ground::Box;
        const std::uint32_t background = r.format.background.value_or(shading.value_or(look.background));
        const double ratio = contrastRatio(text, background);
        if (ratio >= kMinContrast)
            return;
        const auto key = std::tuple { text, background, static_cast<int>(ground) };
        const auto [at, added] = byPair.try_emplace(key, found.size());
        if (added)
            found.push_back({ text, background, ground, ratio, openingWords(r.text), 0 });
        ++found[at->second].runs;
    }).run();
    return found;
}

std::vector<MissingFont> missingFonts(const formats::RichDocument &doc, const BoxLook &look)
{
    std::vector<MissingFont> found;
    std::set<std::string> seen;
    RunVisitor(doc, [&](const formats::Paragraph &, const formats::TextRun &r, std::optional<std::uint32_t>) {
        if (!r.format.fontFamily || !seen.insert(*r.format.fontFamily).second)
            return;
        QStringList names = candidateNames(r.format);
        if (std::any_of(names.begin(), names.end(),
                [](const QString &name) { return vcl::FontFamilies::resolve(name).has_value(); }))
            return;
        // As the box asks for it: the names, then its own family.
        QFont font = look.font;
        names.append(look.font.families().value(0, look.font.family()));
        font.setFamilies(names);
        found.push_back({ *r.format.fontFamily, QFontInfo(font).family().toStdString(), openingWords(r.text) });
    }).run();
    return found;
}

std::optional<CrampedLines> crampedLines(const formats::RichDocument &doc, const BoxLook &look)
{
    std::optional<CrampedLines> found;
    const formats::Paragraph *last = nullptr;
    // The box's own text is its font's pixel size at 96 dpi: 15 twips a pixel.
    const int boxTwips = std::max(look.font.pixelSize(), 1) * 15;
    RunVisitor(doc, [&](const formats::Paragraph &p, const formats::TextRun &r, std::optional<std::uint32_t>) {
        if (&p == last || p.lineSpacingTwips == 0)
            return;
        const std::optional<int> size = r.format.sizeHalfPoints ? r.format.sizeHalfPoints : doc.defaultSizeHalfPoints;
        const int textTwips = size ? *size * 10 : boxTwips;
        // A line's height as a share of the text's: exact spacing against
        // the text's size, a multiple against a single line.
        const double share = p.lineSpacingMultiple ? p.lineSpacingTwips / 240.0
            : p.lineSpacingTwips < 0               ? -p.lineSpacingTwips / static_cast<double>(textTwips)
                                                   : 1.0;
        if (share >= kMinLineShare)
            return;
        last = &p;
        if (!found)
            found = CrampedLines { p.lineSpacingTwips, p.lineSpacingMultiple, textTwips, openingWords(r.text), 0 };
        ++found->paragraphs;
    }).run();
    return found;
}

} // namespace datacheck
