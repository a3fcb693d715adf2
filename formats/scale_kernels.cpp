#include "formats/scale_kernels.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cstring>
#include <limits>

namespace formats::scaling {

namespace {

// n / total rounded to nearest, for results 0..255: floor((n + total / 2) /
// total). Below 2^40 in doubles: n + total / 2 + 1/2 is exact, and over
// total it lies at least 1 / (2 total) from any integer, far more than the
// error of multiplying by the rounded reciprocal, so truncating gives the
// exact quotient. The vector kernels divide the same way.
class Divider {
public:
    explicit Divider(std::uint64_t total)
        : total_(total)
        , inDoubles_(total < (std::uint64_t(1) << 40))
        , offset_(static_cast<double>(total / 2) + 0.5)
        , reciprocal_(1.0 / static_cast<double>(total))
    {
    }

    std::uint8_t operator()(std::uint64_t n) const
    {
        if (inDoubles_)
            return static_cast<std::uint8_t>((static_cast<double>(n) + offset_) * reciprocal_);
        return static_cast<std::uint8_t>((n + total_ / 2) / total_);
    }

private:
    std::uint64_t total_;
    bool inDoubles_;
    double offset_;
    double reciprocal_;
};

// A row scaled across into one pixel, in `Lane` sums (64 bits: the row
// pass for shapes beyond the lanes).
template <typename Lane, typename Value>
void across(const Value *row, const ColumnSpan &span, Lane wholeWeight, Lane *out)
{
    // Four named sums, so they stay in registers.
    Lane s0 = 0, s1 = 0, s2 = 0, s3 = 0;
    for (const Value *p = row + std::size_t { span.wholeBegin } * kChannels,
                     *end = row + std::size_t { span.wholeEnd } * kChannels;
         p != end; p += kChannels) {
        s0 += p[0];
        s1 += p[1];
        s2 += p[2];
        s3 += p[3];
    }
    const Lane whole[kChannels] = { s0, s1, s2, s3 };
    const Value *left = row + std::size_t { span.left } * kChannels;
    const Value *right = row + std::size_t { span.right } * kChannels;
    for (int c = 0; c < kChannels; ++c)
        out[c] = whole[c] * wholeWeight + Lane { span.leftWeight } * left[c] + Lane { span.rightWeight } * right[c];
}

template <typename Lane> void rowPassIn(const RowPass &pass)
{
    const Divider divide(pass.out ? pass.total : 1);
    const Lane wholeWeight = pass.wholeWeight;
    std::uint64_t *sums = pass.sums;
    std::uint8_t *out = pass.out;
    for (const ColumnSpan &span : pass.spans) {
        std::uint64_t sum[kChannels] = { sums[0], sums[1], sums[2], sums[3] };
        Lane a[kChannels];
        if (pass.recent) {
            across(pass.recent, span, wholeWeight, a);
            for (int c = 0; c < kChannels; ++c)
                sum[c] += std::uint64_t { pass.recentWeight } * a[c];
        }
        std::uint64_t rest[kChannels] = {};
        if (pass.split) {
            across(pass.split, span, wholeWeight, a);
            for (int c = 0; c < kChannels; ++c) {
                sum[c] += std::uint64_t { pass.splitWeight } * a[c];
                rest[c] = std::uint64_t { pass.restWeight } * a[c];
            }
        }
        for (int c = 0; c < kChannels; ++c) {
            if (out) {
                out[c] = divide(sum[c]);
                sums[c] = rest[c];
            } else {
                sums[c] = sum[c];
            }
        }
        sums += kChannels;
        if (out)
            out += kChannels;
    }
}

// The row pass where the sums fit the lanes (see fitsLanes), in two loops
// over a chunk of spans. The first reduces each row across into 32-bit
// lanes, two channels at a time in the halves of 64-bit words (plain
// integer code that every processor runs well); the second, which the
// compiler vectorizes (SSE2 on x86-64), goes over every channel of the
// chunk, weighs those into the 64-bit sums and divides. Which of recent and
// split take part is decided once a pass, not in the loops.

// Two channels of a pixel in the two 32-bit halves of each of two 64-bit
// words, so that a word adds and multiplies two channels at once.
struct Fields {
    std::uint64_t even; // the pixel's values 0 and 2 in memory order (little-endian)
    std::uint64_t odd;
};

// The channel in each half of each word.
constexpr bool kLittleEndian = std::endian::native == std::endian::little;
constexpr int kChannelOf[2][2]
    = { { kLittleEndian ? 0 : 3, kLittleEndian ? 2 : 1 }, { kLittleEndian ? 1 : 2, kLittleEndian ? 3 : 0 } };

constexpr std::uint64_t kHalves = 0x0000FFFF0000FFFFu;

inline Fields fieldsOf(const std::uint16_t *p)
{
    std::uint64_t w;
    std::memcpy(&w, p, sizeof w);
    return { w & kHalves, (w >> 16) & kHalves };
}

// Two 16-bit fields into the halves of a word.
inline std::uint64_t spread(std::uint32_t x)
{
    return (x & 0xFFFFu) | std::uint64_t { x >> 16 } << 32;
}

inline Fields fieldsOf(const std::uint8_t *p)
{
    std::uint32_t v;
    std::memcpy(&v, p, sizeof v);
    return { spread(v & 0x00FF00FFu), spread((v >> 8) & 0x00FF00FFu) };
}

inline Fields runSum(const std::uint16_t *p, std::uint32_t n)
{
    std::uint64_t even = 0, odd = 0;
    for (; n != 0; --n, p += kChannels) {
        std::uint64_t w;
        std::memcpy(&w, p, sizeof w);
        even += w & kHalves;
        odd += (w >> 16) & kHalves;
    }
    return { even, odd };
}

// Bytes add up in 16-bit fields for 256 pixels at a time.
inline Fields runSum(const std::uint8_t *p, std::uint32_t n)
{
    std::uint64_t even = 0, odd = 0;
    while (n != 0) {
        const std::uint32_t count = n < 256 ? n : 256;
        std::uint32_t e = 0, o = 0;
        for (std::uint32_t i = 0; i < count; ++i, p += kChannels) {
            std::uint32_t v;
            std::memcpy(&v, p, sizeof v);
            e += v & 0x00FF00FFu;
            o += (v >> 8) & 0x00FF00FFu;
        }
        even += spread(e);
        odd += spread(o);
        n -= count;
    }
    return { even, odd };
}

// The row reduced across into the span's pixel, per channel: its whole
// columns times their weight plus the two shared ones times theirs. Every
// channel's result is below 2^32 (see fitsLanes), so no half of a word
// carries into the other.
template <typename Value>
inline void acrossLanes(const Value *row, const ColumnSpan &span, std::uint32_t wholeWeight, std::uint32_t *out)
{
    const Fields whole = runSum(row + std::size_t { span.wholeBegin } * kChannels, span.wholeEnd - span.wholeBegin);
    const Fields left = fieldsOf(row + std::size_t { span.left } * kChannels);
    const Fields right = fieldsOf(row + std::size_t { span.right } * kChannels);
    const std::uint64_t words[2] = {
        whole.even * wholeWeight + left.even * span.leftWeight + right.even * span.rightWeight,
        whole.odd * wholeWeight + left.odd * span.leftWeight + right.odd * span.rightWeight,
    };
    for (int word = 0; word < 2; ++word) {
        out[kChannelOf[word][0]] = static_cast<std::uint32_t>(words[word]);
        out[kChannelOf[word][1]] = static_cast<std::uint32_t>(words[word] >> 32);
    }
}

// floor((n + total / 2) / total) for sums below 2^48 and totals below 2^40,
// as the vector sets divide: an integer below 2^52 or'ed into the mantissa
// of 2^52 is 2^52 plus it, so subtracting 2^52 - total / 2 - 1/2 gives n +
// total / 2 + 1/2 exactly, and the product with the reciprocal truncates to
// the quotient (see Divider).
struct LaneDivider {
    static_assert(std::numeric_limits<double>::is_iec559);
    static constexpr std::uint64_t kExponent = 0x4330000000000000u;

    explicit LaneDivider(std::uint64_t total)
        : offset(4503599627370496.0 - static_cast<double>(total / 2) - 0.5)
        , reciprocal(1.0 / static_cast<double>(total))
    {
    }

    std::uint8_t operator()(std::uint64_t n) const
    {
        return static_cast<std::uint8_t>(
            static_cast<std::int32_t>((std::bit_cast<double>(n | kExponent) - offset) * reciprocal));
    }

    double offset;
    double reciprocal;
};

template <bool Recent, bool Split, bool Out> void rowPassLanesOf(const RowPass &pass)
{
    constexpr std::size_t kChunk = 64; // spans
    const LaneDivider divide(Out ? pass.total : 1);
    const std::uint32_t recentWeight = pass.recentWeight;
    const std::uint32_t splitWeight = pass.splitWeight;
    const std::uint32_t restWeight = pass.restWeight;
    std::uint32_t recent[kChunk * kChannels];
    std::uint32_t split[kChunk * kChannels];
    for (std::size_t first = 0; first < pass.spans.size(); first += kChunk) {
        const std::size_t count = std::min(kChunk, pass.spans.size() - first);
        for (std::size_t t = 0; t < count; ++t) {
            if constexpr (Recent)
                acrossLanes(pass.recent, pass.spans[first + t], pass.wholeWeight, recent + t * kChannels);
            if constexpr (Split)
                acrossLanes(pass.split, pass.spans[first + t], pass.wholeWeight, split + t * kChannels);
        }
        std::uint64_t *sums = pass.sums + first * kChannels;
        std::uint8_t *out = pass.out + (Out ? first * kChannels : 0);
        for (std::size_t i = 0; i < count * kChannels; ++i) {
            std::uint64_t sum = sums[i];
            if constexpr (Recent)
                sum += std::uint64_t { recentWeight } * recent[i];
            if constexpr (Split)
                sum += std::uint64_t { splitWeight } * split[i];
            if constexpr (Out) {
                out[i] = divide(sum);
                sums[i] = Split ? std::uint64_t { restWeight } * split[i] : 0;
            } else {
                sums[i] = sum;
            }
        }
    }
}

template <bool Recent, bool Split> void rowPassLanesWith(const RowPass &pass)
{
    if (pass.out)
        rowPassLanesOf<Recent, Split, true>(pass);
    else
        rowPassLanesOf<Recent, Split, false>(pass);
}

void rowPassLanes(const RowPass &pass)
{
    if (pass.recent && pass.split)
        rowPassLanesWith<true, true>(pass);
    else if (pass.recent)
        rowPassLanesWith<true, false>(pass);
    else if (pass.split)
        rowPassLanesWith<false, true>(pass);
    else
        rowPassLanesWith<false, false>(pass);
}

void addRowsPortable(
    std::uint16_t *sums, const std::uint8_t *rows, std::size_t stride, int count, std::size_t length, bool fresh)
{
    addRowsInGroups<PortableRowGroup>(sums, rows, stride, count, length, fresh);
}

bool always()
{
    return true;
}

constexpr Kernels kPortable { "portable", always, addRowsPortable, rowPassLanes };

const Kernels *best()
{
    for (auto it = builtKernels().rbegin(); it != builtKernels().rend(); ++it) {
        if ((*it)->runs())
            return *it;
    }
    return &kPortable;
}

std::atomic<const Kernels *> active { nullptr };

} // namespace

void wideRowPass(const RowPass &pass)
{
    rowPassIn<std::uint64_t>(pass);
}

const Kernels &portableKernels()
{
    return kPortable;
}

std::span<const Kernels *const> builtKernels()
{
    static const auto built = [] {
        std::array<const Kernels *, 3> sets {};
        std::size_t n = 0;
        sets[n++] = &kPortable;
        if (const Kernels *sse41 = sse41Kernels())
            sets[n++] = sse41;
        if (const Kernels *avx2 = avx2Kernels())
            sets[n++] = avx2;
        return std::make_pair(sets, n);
    }();
    return { built.first.data(), built.second };
}

const Kernels &kernels()
{
    const Kernels *set = active.load(std::memory_order_acquire);
    if (!set) {
        set = best();
        const Kernels *none = nullptr;
        if (!active.compare_exchange_strong(none, set, std::memory_order_acq_rel))
            set = none; // forced or chosen meanwhile
    }
    return *set;
}

ForcedKernels::ForcedKernels(const Kernels &set)
    : previous_(active.exchange(&set))
{
}

ForcedKernels::~ForcedKernels()
{
    active.store(previous_);
}

} // namespace formats::scaling
