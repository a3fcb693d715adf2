#pragma once

// The inner loops of the picture scaler (scale.cpp), in one table of
// functions per instruction set: portable C++ (which the compiler
// vectorizes for the baseline, SSE2 on x86-64), SSE4.1 and AVX2. One set is
// chosen when the scaler is first used, the best the processor runs; every
// set gives the same pixels, bit for bit. Internal to the scaler, its tests
// and its benchmarks.

#include <cstddef>
#include <cstdint>
#include <span>

namespace formats::scaling {

// Each channel byte is averaged on its own, so the byte order of a pixel
// does not matter, and opaque stays exactly opaque: all-255 alpha sums to
// 255 times the total weight, which divides back to 255.
inline constexpr int kChannels = 4;

// The source columns of one pixel of a row reduced across. Shrinking from
// `from` columns to `to`, in units of 1 / (from * to) of the row, source
// column i spans [i * to, (i + 1) * to) and target pixel j spans [j * from,
// (j + 1) * from): the columns wholly inside it weigh `to` each, and the
// two it shares with its neighbours weigh their overlap. Growing, each
// pixel is one whole column of weight 1.
struct ColumnSpan {
    std::uint32_t wholeBegin; // the run of whole columns
    std::uint32_t wholeEnd;
    std::uint32_t left; // any column when leftWeight is 0
    std::uint32_t right; // any column when rightWeight is 0
    std::uint32_t leftWeight;
    std::uint32_t rightWeight;
};

// One pass across a target row (see scale.cpp). For each span t, `across`
// of a row is the weighted sum of its columns, per channel: whole columns
// times wholeWeight plus the shared ones times their weights. Then
//   sum = sums[t] + recentWeight * across(recent) + splitWeight * across(split)
// (recent or split may be absent), and either, without `out`, sums[t] =
// sum, or with it, out[t] = sum / total rounded to nearest and sums[t] =
// restWeight * across(split).
struct RowPass {
    std::span<const ColumnSpan> spans;
    std::uint32_t wholeWeight;
    const std::uint16_t *recent; // 16-bit column sums, four a pixel
    std::uint32_t recentWeight;
    const std::uint8_t *split; // a row of pixels
    std::uint32_t splitWeight;
    std::uint32_t restWeight;
    std::uint64_t *sums; // four a span, zero at first, in an order of the kernel's own
    std::uint8_t *out; // four a span
    std::uint64_t total;
};

struct Kernels {
    const char *name;
    bool (*runs)(); // on this processor

    // sums[i] (taken as 0 when `fresh`) += the byte i of each of `count`
    // rows, row r at rows + r * stride. The sums hold 257 rows of bytes.
    void (*addRows)(
        std::uint16_t *sums, const std::uint8_t *rows, std::size_t stride, int count, std::size_t length, bool fresh);

    // The row pass, exact while the weighted sum across of any value stays
    // below 2^32 and `total` below 2^40 (see fitsLanes).
    void (*rowPass)(const RowPass &pass);
};

// Whether a row pass of 16-bit sums whose weights across add up to
// `acrossTotal`, to be divided by `total`, is within every set's rowPass.
// Other shapes go through wideRowPass.
inline bool fitsLanes(std::uint64_t acrossTotal, std::uint64_t total)
{
    return 65280u * acrossTotal < (std::uint64_t(1) << 32) && total < (std::uint64_t(1) << 40);
}

// addRows for every set: up to eight rows are added in registers before
// the sums are touched, one pass over the sums for each eight rows or
// fewer. Group<Rows>::add(sums, rows, stride, begin, length, fresh) adds
// Rows rows from byte `begin` on.
template <template <int> class Group>
void addRowsInGroups(
    std::uint16_t *sums, const std::uint8_t *rows, std::size_t stride, int count, std::size_t length, bool fresh)
{
    for (int r = 0; r < count; r += 8, fresh = false) {
        const std::uint8_t *group = rows + static_cast<std::size_t>(r) * stride;
        switch (count - r < 8 ? count - r : 8) {
        case 1:
            Group<1>::add(sums, group, stride, 0, length, fresh);
            break;
        case 2:
            Group<2>::add(sums, group, stride, 0, length, fresh);
            break;
        case 3:
            Group<3>::add(sums, group, stride, 0, length, fresh);
            break;
        case 4:
            Group<4>::add(sums, group, stride, 0, length, fresh);
            break;
        case 5:
            Group<5>::add(sums, group, stride, 0, length, fresh);
            break;
        case 6:
            Group<6>::add(sums, group, stride, 0, length, fresh);
            break;
        case 7:
            Group<7>::add(sums, group, stride, 0, length, fresh);
            break;
        default:
            Group<8>::add(sums, group, stride, 0, length, fresh);
            break;
        }
    }
}

// The portable group, a byte at a time (the vector sets' tail too).
template <int Rows> struct PortableRowGroup {
    static void add(std::uint16_t *sums, const std::uint8_t *rows, std::size_t stride, std::size_t i,
        std::size_t length, bool fresh)
    {
        for (; i < length; ++i) {
            auto total = static_cast<std::uint16_t>(fresh ? 0 : sums[i]);
            for (int r = 0; r < Rows; ++r)
                total = static_cast<std::uint16_t>(total + rows[static_cast<std::size_t>(r) * stride + i]);
            sums[i] = total;
        }
    }
};

// The row pass in 64-bit sums for any shape whose sums fit 64 bits.
void wideRowPass(const RowPass &pass);

// Every set built for this processor family, portable first, best last;
// those the processor does not run included.
std::span<const Kernels *const> builtKernels();
const Kernels &portableKernels();
// Null where not built (not an x86 processor).
const Kernels *sse41Kernels();
const Kernels *avx2Kernels();

// The set in use: the best the processor runs, chosen at the first call,
// unless one is forced.
const Kernels &kernels();

// Forces a set while it lives (tests and benchmarks), for scalers made
// meanwhile on any thread. The set must run on this processor.
class ForcedKernels {
public:
    explicit ForcedKernels(const Kernels &set);
    ~ForcedKernels();
    ForcedKernels(const ForcedKernels &) = delete;
    ForcedKernels &operator=(const ForcedKernels &) = delete;

private:
    const Kernels *previous_;
};

} // namespace formats::scaling
