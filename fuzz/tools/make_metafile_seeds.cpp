// Writes the metafile seeds of the fuzz corpus with the metafile tests' own
// writer: a few enhanced and placeable Windows metafiles that draw every kind
// of record the reader knows.
// build: g++ -std=c++20 -I . fuzz/tools/make_metafile_seeds.cpp tools/imagewrite/*.cpp -ljpeg
// usage: a.out fuzz/corpus/metafile
#include "tests/formats/metafile_writer.h"

#include <fstream>
#include <string>

using namespace mftest;

static void put(const std::string &folder, const char *name, const Bytes &bytes)
{
    std::ofstream(folder + "/" + name, std::ios::binary)
        .write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

int main(int argc, char **argv)
{
    if (argc != 2)
        return 2;
    const std::string folder = argv[1];
    const std::vector<std::uint32_t> four = { 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF };
    put(folder, "emf-shapes.emf",
        Emf(64, 48)
            .brush(1, 0, 0x336699)
            .select(1)
            .pen(2, 0, 3, 0xFF8040)
            .select(2)
            .rectangle(2, 2, 30, 20)
            .ellipse(10, 10, 60, 40)
            .poly16(86, { { 0, 0 }, { 40, 5 }, { 20, 40 } })
            .nullPen()
            .rectangle(40, 2, 60, 10)
            .bytes());
    put(folder, "emf-text-bitmap.emf",
        Emf(80, 40)
            .font(3, -12, 700, true, u"Tahoma")
            .select(3)
            .text(4, 4, u"Ярославль")
            .stretchDib(0, 20, 40, 20, 2, 2, four)
            .bytes());
    put(folder, "wmf-shapes-text.wmf",
        Wmf(96, 64, 96)
            .brush(0, 0x804020)
            .select(0)
            .pen(0, 2, 0x0000FF)
            .select(1)
            .rectangle(4, 4, 50, 30)
            .font(-14, 400, false, "Courier New")
            .select(2)
            .text(6, 40, "\xc3\xc5\xd0\xc1")
            .stretchDib(50, 30, 40, 30, 2, 2, four)
            .bytes());
    // A frame of one pixel and a long polyline, drawn stretched: the cost of
    // its strokes must follow the control's size, not the frame's.
    std::vector<std::pair<int, int>> zigzag;
    for (int i = 0; i < 20000; ++i)
        zigzag.emplace_back(i % 2, (i / 2) % 2);
    put(folder, "emf-polyline-20000-points-1x1.emf",
        Emf(1, 1).pen(1, 0, 1, 0x000000).select(1).poly16(87, zigzag).bytes());
    return 0;
}
