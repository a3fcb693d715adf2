// Writes docs/data-files.md to standard output: the files a preparer
// supplies, made from the brochure's catalogue, with the formats and the
// frame sizes read from the town window's controls.

#include "rtl/text.h"
#include "toolkit/application.h"
#include "toolkit/rich_edit.h"
#include "tools/check/brochure_check.h"
#include "tools/check/data_set.h"
#include "tools/check/offscreen.h"
#include "ui/pics.h"

#include <cstdio>
#include <string>

namespace {

// Gives width before height, so a QSize of 320 by 240 becomes "320 x 240". The same form serves
// all three frame sizes in the formats table.
std::string size(QSize s)
{
    return std::to_string(s.width()) + " x " + std::to_string(s.height());
}

} // namespace

int main(int argc, char **argv)
{
    const auto application = datacheck::openBrochureOffscreen(argc, argv);

    const std::vector<datacheck::DataFile> files = datacheck::catalogueFiles();
    int counts[3] = {};
    for (const datacheck::DataFile &file : files)
        ++counts[static_cast<int>(file.kind)];

    std::printf(
        "# The data files\n"
        "\n"
        "<!-- Made by orvento-data-files-doc from the brochure's catalogue and windows:\n"
        "     cmake --build build --target data-files-doc. A test keeps it in step. -->\n"
        "\n"
        "The brochure shows %zu files that the agency supplies: %d descriptions, %d coats of arms and\n"
        "%d photos. It reads them from its working directory: the data folder `" ORVENTO_SITE_DATA_DIR "`\n"
        "when it is started from its menu entry. Each name must be exactly as below; where only the letter\n"
        "case differs (`USPEN.JPG` for `Uspen.jpg`) the one such file is taken, two such files are an\n"
        "error. `orvento-check --list` prints the same list, and `orvento-check FOLDER` checks a folder of\n"
        "them (see the README).\n"
        "\n"
        "## Formats and sizes\n"
        "\n"
        "| kind | format | shown |\n"
        "|---|---|---|\n"
        "| description (`.txt`) | plain text in the Windows Cyrillic code page (**cp1251**; not UTF-8, no "
        "byte-order mark), lines ended by CR LF, LF or CR; or rich text (**RTF**) with `{\\rtf` as its very first "
        "bytes | in the description box, %s pixels with a scroll bar; plain text in Tahoma 11, light cyan on navy |\n"
        "| coat of arms (`.bmp`) | Windows bitmap | %s pixels, stretched without keeping its proportions |\n"
        "| photo (`.jpg`) | JPEG, baseline or progressive | %s pixels, stretched without keeping its proportions |\n"
        "\n"
        "A picture much smaller than its frame shows blurred; one far from the frame's proportions shows\n"
        "squeezed. A progressive JPEG is decoded whole before it shows: one of over %lld megapixels keeps the\n"
        "visitor waiting, and so does an arithmetic-coded one of over %llu MB (a baseline one with the usual\n"
        "coding shows quickly). A photo shows as its pixels are stored: one that a camera or phone saved on\n"
        "its side, with an EXIF orientation to turn it by, shows on its side. A description that is neither\n"
        "cp1251 text nor RTF shows garbled. In RTF, a table shows with its columns where the document puts\n"
        "them (narrowed in proportion when wider than the box, as a page's table is) and its cells' borders\n"
        "and shading, merged cells spanning their rows and columns; a table inside a cell shows within it.\n"
        "Pictures in the text (PNG, JPEG, bitmaps, Windows metafiles) show at the size the document gives,\n"
        "cropped as it says and narrowed to the box's width; one the readers refuse leaves an empty place of\n"
        "its size. Footnotes show after the text, below an empty line, each numbered as its mark in the text.\n"
        "\n"
        "## The files\n"
        "\n"
        "| file | kind | town | caption |\n"
        "|---|---|---|---|\n",
        files.size(), counts[0], counts[1], counts[2], size(Form2->RichEdit1->size()).c_str(),
        size(datacheck::BrochureCheck::armsFrame()).c_str(), size(datacheck::BrochureCheck::photoFrame()).c_str(),
        static_cast<long long>(datacheck::kSlowProgressivePixels / 1'000'000),
        static_cast<unsigned long long>(datacheck::kSlowArithmeticBytes >> 20));
    for (const datacheck::DataFile &file : files) {
        const std::string kind = datacheck::kindLabel(file);
        std::printf("| `%s` | %s | %s | %s |\n", vcl::cp1251ToUtf8(file.name).c_str(), kind.c_str(),
            vcl::cp1251ToUtf8(datacheck::townName(file.town)).c_str(), vcl::cp1251ToUtf8(file.caption).c_str());
    }
    return 0;
}
