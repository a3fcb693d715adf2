#include "tests/support/test_util.h"
#include "toolkit/label.h"
#include "toolkit/panel.h"

#include <QApplication>
#include <QFontInfo>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QStringList>
#include <QTest>
#include <cstdint>
#include <functional>
#include <gtest/gtest.h>

using namespace vcl;
using namespace testutil;

namespace {

// Ten pixels a character keeps the expected breaks readable.
int tenPerChar(const QString &s)
{
    // Counts UTF-16 units, not bytes, so a Cyrillic word of six letters is 60 wide.
    return static_cast<int>(s.size()) * 10;
}

// One text with the width it must fit in and the lines expected. Texts are UTF-8 and are converted
// in the test body.
struct WrapCase {
    const char *name;
    const char *text;
    int width;
    bool wordWrap;
    std::vector<const char *> lines;
};

// GoogleTest finds this by argument type and prints the case name in failures in place of raw
// bytes.
void PrintTo(const WrapCase &c, std::ostream *os)
{
    *os << c.name;
}

class WrapLines : public testing::TestWithParam<WrapCase> { };

// Compares whole vectors, so a surplus empty line fails as surely as a wrong break.
TEST_P(WrapLines, BreaksAsTheLabelShowsIt)
{
    const WrapCase &c = GetParam();
    std::vector<QString> expected;
    for (const char *line : c.lines)
        expected.push_back(QString::fromUtf8(line));
    EXPECT_EQ(wrapLines(QString::fromUtf8(c.text), c.width, c.wordWrap, tenPerChar), expected);
}

// Widths are in tens: "aaa bbb" is 7 characters, 70 wide, and just fits 70, while adding " ccc"
// would make 110 and so breaks. In "aa bb   " the words fill 50 exactly and the spaces after them
// are dropped without starting a line. With wrapping off the width is ignored: 70 stays whole in
// 10. A carriage return with a line feed counts as one break, and empty text still gives one empty
// line.
INSTANTIATE_TEST_SUITE_P(Cases, WrapLines,
    testing::Values(WrapCase { "AtSpaces", "aaa bbb ccc", 70, true, { "aaa bbb", "ccc" } },
        WrapCase { "ExactFitStays", "aaa bbb", 70, true, { "aaa bbb" } },
        WrapCase { "LeadingSpacesKept", "   aa bb", 50, true, { "   aa", "bb" } },
        WrapCase { "InnerRunKept", "a   b", 100, true, { "a   b" } },
        WrapCase { "RunAtBreakDropped", "aa      bb", 50, true, { "aa", "bb" } },
        WrapCase { "LongWordOverflowsWhole", "abcdefghij k", 50, true, { "abcdefghij", "k" } },
        WrapCase { "LongWordAfterShort", "a abcdefghij", 50, true, { "a", "abcdefghij" } },
        WrapCase { "NoBreakAtHyphen", "ab-cd ef", 30, true, { "ab-cd", "ef" } },
        WrapCase { "TrailingSpacesKeptWhileTheyFit", "aa  ", 100, true, { "aa  " } },
        WrapCase { "TrailingSpacesNeverMakeALine", "aa bb   ", 50, true, { "aa bb" } },
        WrapCase { "HardBreaks", "a\r\nb\nc\rd", 100, true, { "a", "b", "c", "d" } },
        WrapCase { "HardBreaksWithoutWrap", "aaa bbb\r\nc", 10, false, { "aaa bbb", "c" } },
        WrapCase { "EmptyLineBetweenBreaks", "a\n\nb", 100, true, { "a", "", "b" } },
        WrapCase { "Empty", "", 100, true, { "" } },
        WrapCase { "CyrillicIsOneCharEach", "Ростов Углич", 60, true, { "Ростов", "Углич" } }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(WrapLines, Label2FirstParagraphKeepsItsIndentAndFitsThreeLines)
{
    const QString text = QString::fromUtf8(
        "         Орвенто России - цепочка городов, значение которых велико: это гордость всей Российской "
        "Федерации, это её клад. Именно поэтому наше турагенство предлагает Вам экскурсии по некоторым городам");
    TFont font;
    font.name = "Tahoma";
    font.height = 11;
    const QFontMetrics metrics(font.toQFont());
    // A substituted font would have other widths, and the line count below would then say nothing.
    ASSERT_EQ(QFontInfo(font.toQFont()).family(), "Tahoma");
    const std::vector<QString> lines = wrapLines(text, 408, true, metrics);

    ASSERT_GE(lines.size(), 2u);
    EXPECT_TRUE(lines[0].startsWith(QString(9, u' ') + QString::fromUtf8("Орвенто"))) << lines[0].toStdString();
    // The next part of the paragraph is laid out 39 px lower: three 13 px lines.
    EXPECT_EQ(lines.size(), 3u);
    QStringList joined;
    for (const QString &line : lines) {
        EXPECT_LE(metrics.horizontalAdvance(line), 408) << line.toStdString();
        // Comparing addresses exempts only the first line, whose indent is kept. It works because
        // the loop variable is a reference into the vector.
        EXPECT_FALSE(line.startsWith(u' ') && &line != &lines[0]);
        joined << line;
    }
    // Nothing but the single spaces at the breaks is lost.
    EXPECT_EQ(joined.join(u' '), text);
}

// The plain greedy wrap the label is meant to give: each word joins the
// line while the whole line, measured as one text, fits.
std::vector<QString> greedyWrap(const QString &paragraph, int width, const std::function<int(const QString &)> &measure)
{
    std::vector<QString> out;
    QString line;
    bool lineHasWord = false;
    for (qsizetype i = 0, n = paragraph.size(); i < n;) {
        const qsizetype spacesBegin = i;
        while (i < n && paragraph.at(i) == u' ')
            ++i;
        const QString spaces = paragraph.mid(spacesBegin, i - spacesBegin);
        const qsizetype wordBegin = i;
        while (i < n && paragraph.at(i) != u' ')
            ++i;
        const QString word = paragraph.mid(wordBegin, i - wordBegin);
        if (word.isEmpty()) {
            if (!lineHasWord || measure(line + spaces) <= width)
                line += spaces;
            break;
        }
        if (!lineHasWord) {
            line += spaces + word;
            lineHasWord = true;
        } else if (measure(line + spaces + word) <= width) {
            line += spaces + word;
        } else {
            out.push_back(line);
            line = word;
        }
    }
    out.push_back(line);
    return out;
}

// Widths that do not add up: each letter its own width, and some pairs
// drawn closer together, as a font's kerning does.
int kerned(const QString &s)
{
    int total = 0;
    for (qsizetype i = 0; i < s.size(); ++i) {
        total += 3 + s.at(i).unicode() % 7;
        if (i > 0 && (s.at(i - 1).unicode() + s.at(i).unicode()) % 5 == 0)
            total -= 2;
    }
    return total;
}

TEST(WrapLines, BreaksWhereTheWholeLineMeasuredStopsFitting)
{
    TFont font;
    font.name = "Tahoma";
    font.height = 11;
    const QFontMetrics metrics(font.toQFont());
    const std::pair<const char *, std::function<int(const QString &)>> measures[] = {
        { "ten per char", tenPerChar },
        { "kerned", kerned },
        { "Tahoma", [&metrics](const QString &s) { return metrics.horizontalAdvance(s); } },
    };
    std::vector<QString> texts = {
        QString::fromUtf8("         Орвенто России - цепочка городов, значение которых велико: это гордость всей "
                          "Российской Федерации, это её клад."),
        QString::fromUtf8("  a bb   ccc dddd eeeee  ffffff g    hh iii  "),
        QString::fromUtf8("По всем вопросам обращайтесь по телефону: (495) 000-00-00                "
                          "                Работу выполнил коллектив разработчиков брошюры"),
        QString::fromUtf8("слово"),
        QString::fromUtf8("    "),
    };
    // Random words and runs of spaces.
    std::uint32_t seed = 12345;
    for (int t = 0; t < 20; ++t) {
        QString text;
        for (int i = 0; i < 40; ++i) {
            seed = seed * 1103515245 + 12345;
            const int kind = (seed >> 16) % 6;
            text += kind < 2 ? QString(1 + kind * 2, u' ') : QString(kind, QChar(u'a' + (seed >> 8) % 26));
        }
        texts.push_back(text);
    }
    for (const auto &[name, measure] : measures)
        for (const QString &text : texts)
            for (int width = 0; width <= 420; width += 7)
                ASSERT_EQ(wrapLines(text, width, true, measure), greedyWrap(text, width, measure))
                    << name << ", width " << width << ": " << text.toStdString();
}

// A label on a host panel of a known colour.
struct LabelOnPanel : testing::Test {
    // Declared before the label, whose initialiser takes its address; members are built in this
    // order.
    TPanel host { nullptr };
    TLabel *label = new TLabel(&host);

    LabelOnPanel()
    {
        // The label spans x 10 to 109 and y 10 to 49 of the host, which leaves a red margin around
        // it.
        host.SetBounds(0, 0, 120, 60);
        host.SetBevelOuter(TBevelCut::bvNone);
        host.SetColor(clr::Red);
        label->SetBounds(10, 10, 100, 40);
        TFont font;
        font.name = "Tahoma";
        font.height = 11;
        font.color = clr::Black;
        label->SetFont(font);
    }
};

TEST_F(LabelOnPanel, TakesTheParentColourUntilItHasItsOwn)
{
    EXPECT_TRUE(label->ParentColor());
    // Two pixels inside the label's corner and, with no caption set, clear of any text.
    EXPECT_EQ(pixel(grab(&host), 12, 12), clr::Red);
    label->SetColor(clr::SkyBlue);
    EXPECT_FALSE(label->ParentColor());
    EXPECT_EQ(pixel(grab(&host), 12, 12), clr::SkyBlue);
    // The host changes once more to show that a label with its own colour no longer follows it.
    host.SetColor(clr::Navy);
    EXPECT_EQ(pixel(grab(&host), 12, 12), clr::SkyBlue);
}

TEST_F(LabelOnPanel, TransparentPaintsNothingButItsText)
{
    // Set before transparency so that a background painted by mistake would show as sky blue
    // rather than blend into the red host.
    label->SetColor(clr::SkyBlue);
    label->SetTransparent(true);
    label->SetCaption("Hi");
    const QImage image = grab(&host);
    EXPECT_EQ(pixel(image, 12, 40), clr::Red);
    EXPECT_EQ(countColour(image, clr::SkyBlue), 0);
    // Some pixels must differ from the host's red, or the caption was not drawn at all.
    EXPECT_GT(image.width() * image.height() - countColour(image, clr::Red), 0);
}

struct PlaceCase {
    const char *name;
    TAlignment alignment;
    TTextLayout layout;
};

void PrintTo(const PlaceCase &c, std::ostream *os)
{
    *os << c.name;
}

// The base already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class LabelPlacement : public LabelOnPanel, public testing::WithParamInterface<PlaceCase> { };

TEST_P(LabelPlacement, PutsTheTextBlockWhereAsked)
{
    const PlaceCase &c = GetParam();
    label->SetColor(clr::White);
    label->SetCaption("MMM");
    label->SetAlignment(c.alignment);
    label->SetLayout(c.layout);
    // Grabs the label alone, so positions count from its own corner in an area of 100x40.
    const QImage image = grab(label);
    const QRect ink = inkBox(image, clr::White);
    ASSERT_TRUE(ink.isValid());

    const int advance = QFontMetrics(label->Font().toQFont()).horizontalAdvance("MMM");
    const int lineHeight = windowsLineMetrics(label->Font()).height();
    // Left and top alignment keep the zeros. With a 13 px line, centring gives a top of (40 - 13)
    // / 2 = 13 and bottom layout gives 40 - 13 = 27.
    int left = 0, top = 0;
    if (c.alignment == TAlignment::taCenter)
        left = (100 - advance) / 2;
    if (c.alignment == TAlignment::taRightJustify)
        left = 100 - advance;
    if (c.layout == TTextLayout::tlCenter)
        top = (40 - lineHeight) / 2;
    if (c.layout == TTextLayout::tlBottom)
        top = 40 - lineHeight;
    // The ink stays inside the line box, within a pixel of its side bearings.
    EXPECT_GE(ink.left(), left);
    EXPECT_LE(ink.left(), left + 2);
    EXPECT_LE(ink.right(), left + advance);
    EXPECT_GE(ink.right(), left + advance - 3);
    EXPECT_GE(ink.top(), top);
    EXPECT_LE(ink.bottom(), top + lineHeight - 1);
}

// Three cases go along the diagonal: each alignment and each layout listed is tried once, not in
// every combination.
INSTANTIATE_TEST_SUITE_P(Placements, LabelPlacement,
    testing::Values(PlaceCase { "TopLeft", TAlignment::taLeftJustify, TTextLayout::tlTop },
        PlaceCase { "Centred", TAlignment::taCenter, TTextLayout::tlCenter },
        PlaceCase { "BottomRight", TAlignment::taRightJustify, TTextLayout::tlBottom }),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(LabelOnPanel, CentredBothWaysIsSymmetric)
{
    label->SetColor(clr::White);
    label->SetCaption(cp("ЯРОСЛАВЛЬ"));
    label->SetAlignment(TAlignment::taCenter);
    label->SetLayout(TTextLayout::tlCenter);
    const QRect ink = inkBox(grab(label), clr::White);
    // Compares the gaps at both sides: ink from x 20 to 79 leaves 20 on the left and 100 - 1 - 79
    // = 20 on the right. Two pixels allow for side bearings and rounding.
    EXPECT_LE(std::abs(ink.left() - (100 - 1 - ink.right())), 2);
    EXPECT_LE(std::abs(ink.top() - (40 - 1 - ink.bottom())), 4); // descender room sits below the ink
}

TEST_F(LabelOnPanel, WrappedLinesUseTheWindowsLineHeight)
{
    label->SetColor(clr::White);
    label->SetWordWrap(true);
    label->SetCaption("MM MM MM MM");
    // 30 px is too narrow for two pairs on a line, so each "MM" gets its own, and a height of 60
    // holds the four lines, 4 * 13 = 52.
    label->SetBounds(10, 10, 30, 60);
    ASSERT_EQ(label->Lines().size(), 4u);
    // Each line's ink starts one 13 px Tahoma 11 line below the last.
    const QImage image = grab(label);
    // Collects the first row of each band of ink. A band begins where a row has ink and the row
    // above had none, so the lines must be parted by at least one blank row; capital M has no
    // descender to fill it.
    std::vector<int> starts;
    bool inInk = false;
    for (int y = 0; y < image.height(); ++y) {
        bool rowHasInk = false;
        for (int x = 0; x < image.width(); ++x)
            rowHasInk |= QColor(image.pixel(x, y)) != clr::White;
        if (rowHasInk && !inInk)
            starts.push_back(y);
        inInk = rowHasInk;
    }
    ASSERT_EQ(starts.size(), 4u);
    for (size_t i = 1; i < starts.size(); ++i)
        EXPECT_EQ(starts[i] - starts[i - 1], 13);
}

TEST(LabelAutoSize, SizesToTheWidestLineAndKeepsTheTopLeft)
{
    TPanel host(nullptr);
    auto *label = new TLabel(&host);
    EXPECT_FALSE(label->AutoSize());
    label->SetBounds(4, 11, 10, 10);
    TFont font;
    font.name = "Tahoma";
    font.height = 19;
    font.bold = true;
    label->SetFont(font);
    label->SetCaption(cp("Поездки по \"ОРВЕНТО\" России"));
    label->SetAutoSize(true);
    const QFontMetrics metrics(font.toQFont());
    // Only the size follows the text: the corner stays at (4, 11) although the bounds set before
    // were 10x10.
    EXPECT_EQ(label->geometry(),
        QRect(4, 11, metrics.horizontalAdvance(QString::fromUtf8("Поездки по \"ОРВЕНТО\" России")),
            windowsLineMetrics(font).height()));

    label->SetCaption("ab\r\nlonger line");
    // The line break makes two lines, so the height doubles while the width is that of the longer
    // one.
    EXPECT_EQ(label->geometry(),
        QRect(4, 11, metrics.horizontalAdvance("longer line"), 2 * windowsLineMetrics(font).height()));
    // New bounds snap back to the text, at the latest when it is shown.
    label->SetBounds(4, 11, 300, 300);
    host.show();
    EXPECT_EQ(label->size(), QSize(metrics.horizontalAdvance("longer line"), 2 * windowsLineMetrics(font).height()));
}

TEST(LabelAutoSize, WrappedKeepsItsWidthAndRightAlignedKeepsItsRightEdge)
{
    TPanel host(nullptr);
    auto *label = new TLabel(&host);
    TFont font;
    font.name = "Tahoma";
    label->SetFont(font);
    label->SetBounds(10, 10, 40, 5);
    label->SetWordWrap(true);
    label->SetAutoSize(true);
    label->SetCaption("MM MM MM");
    // Wrapping needs a fixed width to break at, so 40 is kept and only the height follows the
    // number of lines.
    EXPECT_EQ(label->geometry(), QRect(10, 10, 40, static_cast<int>(label->Lines().size()) * 13));

    auto *right = new TLabel(&host);
    right->SetFont(font);
    right->SetBounds(100, 10, 50, 13);
    right->SetAlignment(TAlignment::taRightJustify);
    right->SetCaption("abc");
    right->SetAutoSize(true);
    // QRect's right is left + width - 1, so the edge before sizing was 100 + 50 - 1 = 149. The
    // left edge must move to keep it there.
    EXPECT_EQ(right->geometry().right(), 149);
    EXPECT_EQ(right->width(), QFontMetrics(font.toQFont()).horizontalAdvance("abc"));
}

TEST(Label, LinesFollowEveryChangeOfCaptionWidthFontAndWrap)
{
    TLabel label(nullptr);
    TFont font;
    font.name = "Tahoma";
    font.height = 11;
    label.SetFont(font);
    label.SetWordWrap(true);
    label.SetBounds(0, 0, 400, 40);
    label.SetCaption("one two three four");
    ASSERT_EQ(label.Lines(), std::vector<QString>({ "one two three four" }));

    label.SetBounds(0, 0, 30, 40);
    EXPECT_EQ(label.Lines(), std::vector<QString>({ "one", "two", "three", "four" }));
    label.SetCaption("five six");
    EXPECT_EQ(label.Lines(), std::vector<QString>({ "five", "six" }));
    label.SetWordWrap(false);
    EXPECT_EQ(label.Lines(), std::vector<QString>({ "five six" }));
    label.SetWordWrap(true);
    font.height = 4;
    label.SetFont(font);
    EXPECT_EQ(label.Lines(), std::vector<QString>({ "five six" }));
}

TEST(Label, CaptionIsExposedToAccessibilityAsUnicode)
{
    TLabel label(nullptr);
    label.SetCaption(cp("МОСКВА"));
    // The caption comes back in the encoding it was set in, while the accessible name is compared
    // as Unicode text.
    EXPECT_EQ(label.Caption(), cp("МОСКВА"));
    EXPECT_EQ(label.accessibleName(), QString::fromUtf8("МОСКВА"));
    EXPECT_FALSE(label.isWindowed());
}

} // namespace

namespace {

TEST(Label, SwallowsThePointerWithoutAHandler)
{
    // Even a transparent label keeps pointer events from the window beneath.
    TPanel host(nullptr);
    host.SetBounds(0, 0, 100, 50);
    int hostEvents = 0;
    // Both host handlers feed one counter, so any event that gets past the label shows up,
    // whatever its kind.
    host.OnMouseDown = [&](TObject *, TMouseButton) { ++hostEvents; };
    host.OnMouseMove = [&](TObject *) { ++hostEvents; };
    auto *label = new TLabel(&host);
    label->SetBounds(10, 10, 50, 20);
    label->SetTransparent(true);
    // Sent straight to the label, with a matching global position. Qt offers a mouse event that a
    // widget ignores to its parent, which is how it could reach the host.
    QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), label->mapToGlobal(QPointF(5, 5)), Qt::NoButton, Qt::NoButton,
        Qt::NoModifier);
    QApplication::sendEvent(label, &move);
    QTest::mousePress(label, Qt::RightButton, {}, QPoint(5, 5));
    QTest::mouseRelease(label, Qt::RightButton, {}, QPoint(5, 5));
    EXPECT_EQ(hostEvents, 0);
    // A press at (80, 40), outside the label, proves that the host's handlers do count; without it
    // the zero above could come from handlers that never run.
    QTest::mousePress(&host, Qt::LeftButton, {}, QPoint(80, 40));
    EXPECT_EQ(hostEvents, 1);
    // A disabled label lets the window beneath have the pointer.
    label->SetEnabled(false);
    // The same move now passes through to the host and raises the count from 1 to 2.
    QApplication::sendEvent(label, &move);
    EXPECT_EQ(hostEvents, 2);
}

} // namespace
