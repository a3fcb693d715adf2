#include "toolkit/formats/scale.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <type_traits>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#include <immintrin.h>
#define ORVENTO_AVX2_DISPATCH 1
#endif

namespace formats {

namespace {

// Each channel byte is averaged on its own, so the byte order of a pixel
// does not matter, and opaque stays exactly opaque: all-255 alpha sums to
// 255 times the total weight, which divides back to 255.
constexpr int kChannels = 4;

// One source cell of a shrink from `from` cells to `to` (to <= from). In
// units of 1 / (from * to) of the axis, source cell i spans [i*to, (i+1)*to)
// and target cell j spans [j*from, (j+1)*from): the weights are exact
// integers and sum to `from` for every target cell. A source cell overlaps
// at most two targets: `weight` of it goes to `target`, the rest (to -
// weight) to target + 1.
struct Share {
    std::size_t target;
    std::int64_t weight;
};

std::vector<Share> boxShares(std::int64_t from, std::int64_t to)
{
    std::vector<Share> shares(static_cast<std::size_t>(from));
    for (std::int64_t i = 0; i < from; ++i) {
        const std::int64_t start = i * to;
        const std::int64_t target = start / from;
        shares[i] = { static_cast<std::size_t>(target), std::min(to, (target + 1) * from - start) };
    }
    return shares;
}

// Growing: the source cell under the centre of each target cell.
std::vector<std::size_t> nearestSources(std::int64_t from, std::int64_t to)
{
    std::vector<std::size_t> sources(static_cast<std::size_t>(to));
    for (std::int64_t j = 0; j < to; ++j)
        sources[j] = static_cast<std::size_t>(((2 * j + 1) * from) / (2 * to));
    return sources;
}

// n / total rounded to nearest, for results 0..255. Dividing is the single
// most expensive step of a shrink (once for every target byte), so it is a
// multiplication by a 64-bit reciprocal; the result is exact while
// 256 * total^2 < 2^64.
class Divider {
public:
    explicit Divider(std::uint64_t total)
        : total_(total)
        , half_(total / 2)
        , exact_(total >= 2 && total < (std::uint64_t(1) << 28))
        , reciprocal_(exact_ ? static_cast<std::uint64_t>((Wide(1) << 64) / total + 1) : 0)
    {
    }

    std::uint8_t operator()(std::uint64_t n) const
    {
        n += half_;
        return static_cast<std::uint8_t>(exact_ ? (Wide(n) * reciprocal_) >> 64 : n / total_);
    }

private:
    __extension__ typedef unsigned __int128 Wide;

    std::uint64_t total_;
    std::uint64_t half_;
    bool exact_;
    std::uint64_t reciprocal_;
};

// A target column of a shrink across: the run of source columns wholly
// inside it (added unweighted; their weight, the target width, is applied
// once), and the columns it shares with its neighbours.
struct ColumnSpan {
    std::size_t wholeBegin;
    std::size_t wholeEnd;
    std::size_t left; // any column when leftWeight is 0
    std::size_t right;
    std::uint64_t leftWeight;
    std::uint64_t rightWeight;
};

std::vector<ColumnSpan> columnSpans(std::int64_t from, std::int64_t to)
{
    constexpr std::size_t kNone = static_cast<std::size_t>(-1);
    std::vector<ColumnSpan> spans(static_cast<std::size_t>(to), ColumnSpan { kNone, kNone, 0, 0, 0, 0 });
    const std::vector<Share> shares = boxShares(from, to);
    for (std::size_t x = 0; x < shares.size(); ++x) {
        ColumnSpan &span = spans[shares[x].target];
        if (shares[x].weight == to) {
            if (span.wholeBegin == kNone)
                span.wholeBegin = x;
            span.wholeEnd = x + 1;
        } else {
            span.right = x;
            span.rightWeight = static_cast<std::uint64_t>(shares[x].weight);
            ColumnSpan &next = spans[shares[x].target + 1];
            next.left = x;
            next.leftWeight = static_cast<std::uint64_t>(to - shares[x].weight);
        }
    }
    for (ColumnSpan &span : spans) {
        if (span.wholeBegin == kNone)
            span.wholeBegin = span.wholeEnd = 0;
    }
    return spans;
}

// Scales rows horizontally into sums kept by the caller. Scaling is
// linear, so a target row is built as a weighted sum of source rows (or of
// sums of them) each scaled across on its own: add() them, then emit() the
// averaged pixels.
class RowScaler {
public:
    RowScaler(int sourceWidth, int targetWidth)
        : from_(sourceWidth)
        , to_(targetWidth)
    {
        if (to_ > from_) {
            sources_ = nearestSources(from_, to_);
            return;
        }
        targets_ = columnSpans(from_, to_);
    }

    // Four sums a target pixel.
    std::size_t sumCount() const { return static_cast<std::size_t>(to_) * kChannels; }

    // Adds `weight` times the row (four values a source pixel) scaled across
    // to `sums`.
    template <typename Value> void add(const Value *row, std::uint64_t weight, std::uint64_t *sum) const
    {
        if (targets_.empty()) {
            for (std::size_t source : sources_) {
                for (int c = 0; c < kChannels; ++c)
                    *sum++ += weight * row[source * kChannels + c];
            }
            return;
        }
        const auto weightOfWhole = static_cast<std::uint64_t>(to_);
        for (const ColumnSpan &target : targets_) {
#if defined(__SSE2__)
            if (std::is_same_v<Value, std::uint32_t> && weight == 1) {
                // A pixel of 32-bit sums is one vector, and so is a target
                // pixel's four 64-bit sums in two halves (channels 0 and 2,
                // 1 and 3). The caller keeps the sum of a run below 2^32.
                __m128i run = _mm_setzero_si128();
                for (const Value *p = row + target.wholeBegin * kChannels, *end = row + target.wholeEnd * kChannels;
                     p != end; p += kChannels)
                    run = _mm_add_epi32(run, _mm_loadu_si128(reinterpret_cast<const __m128i *>(p)));
                const __m128i left = _mm_loadu_si128(reinterpret_cast<const __m128i *>(row + target.left * kChannels));
                const __m128i right
                    = _mm_loadu_si128(reinterpret_cast<const __m128i *>(row + target.right * kChannels));
                const __m128i wholeWeight = _mm_set1_epi32(static_cast<int>(weightOfWhole));
                const __m128i leftWeight = _mm_set1_epi32(static_cast<int>(target.leftWeight));
                const __m128i rightWeight = _mm_set1_epi32(static_cast<int>(target.rightWeight));
                const __m128i even
                    = _mm_add_epi64(_mm_add_epi64(_mm_mul_epu32(run, wholeWeight), _mm_mul_epu32(left, leftWeight)),
                        _mm_mul_epu32(right, rightWeight));
                const __m128i odd = _mm_add_epi64(_mm_add_epi64(_mm_mul_epu32(_mm_srli_epi64(run, 32), wholeWeight),
                                                      _mm_mul_epu32(_mm_srli_epi64(left, 32), leftWeight)),
                    _mm_mul_epu32(_mm_srli_epi64(right, 32), rightWeight));
                auto *out = reinterpret_cast<__m128i *>(sum);
                _mm_storeu_si128(out, _mm_add_epi64(_mm_loadu_si128(out), _mm_unpacklo_epi64(even, odd)));
                _mm_storeu_si128(out + 1, _mm_add_epi64(_mm_loadu_si128(out + 1), _mm_unpackhi_epi64(even, odd)));
                sum += kChannels;
                continue;
            }
#endif
            // Four named sums, so they stay in registers.
            std::uint64_t s0 = 0, s1 = 0, s2 = 0, s3 = 0;
            for (const Value *p = row + target.wholeBegin * kChannels, *end = row + target.wholeEnd * kChannels;
                 p != end; p += kChannels) {
                s0 += p[0];
                s1 += p[1];
                s2 += p[2];
                s3 += p[3];
            }
            const std::uint64_t whole[kChannels] = { s0, s1, s2, s3 };
            for (int c = 0; c < kChannels; ++c) {
                *sum++ += weight
                    * (whole[c] * weightOfWhole + target.leftWeight * row[target.left * kChannels + c]
                        + target.rightWeight * row[target.right * kChannels + c]);
            }
        }
    }

    // Writes `sums`, divided by the total of the weights given to add(),
    // and clears them.
    void emit(std::uint64_t totalWeight, std::uint64_t *sums, std::uint8_t *out) const
    {
        const Divider divide(totalWeight * static_cast<std::uint64_t>(targets_.empty() ? 1 : from_));
        for (std::size_t i = 0, n = sumCount(); i < n; ++i) {
            out[i] = divide(sums[i]);
            sums[i] = 0;
        }
    }

private:
    std::int64_t from_;
    std::int64_t to_;
    std::vector<ColumnSpan> targets_;
    std::vector<std::size_t> sources_;
};

// sums[i] += rows[r][i] for each of the `count` rows: the inner loop of
// every shrink, over all source bytes. 16-bit sums hold 257 rows of bytes.
void addBytesPortable(std::uint16_t *sums, const std::uint8_t *const *rows, int count, std::size_t length)
{
    for (int r = 0; r < count; ++r) {
        const std::uint8_t *bytes = rows[r];
        std::size_t i = 0;
#if defined(__SSE2__)
        const __m128i zero = _mm_setzero_si128();
        for (; i + 16 <= length; i += 16) {
            const __m128i in = _mm_loadu_si128(reinterpret_cast<const __m128i *>(bytes + i));
            auto *sum = reinterpret_cast<__m128i *>(sums + i);
            _mm_storeu_si128(sum, _mm_add_epi16(_mm_loadu_si128(sum), _mm_unpacklo_epi8(in, zero)));
            _mm_storeu_si128(sum + 1, _mm_add_epi16(_mm_loadu_si128(sum + 1), _mm_unpackhi_epi8(in, zero)));
        }
#endif
        for (; i < length; ++i)
            sums[i] = static_cast<std::uint16_t>(sums[i] + bytes[i]);
    }
}

#if defined(ORVENTO_AVX2_DISPATCH)
// The same with 16 bytes widened in one step and up to eight rows added in
// registers before the sums are touched. With `fresh` the sums are written,
// not added to: whatever they held is dropped.
template <int Rows>
__attribute__((target("avx2"), always_inline)) inline void addRowGroupAvx2(
    std::uint16_t *sums, const std::uint8_t *const *rows, std::size_t length, bool fresh)
{
    std::size_t i = 0;
    for (; i + 16 <= length; i += 16) {
        __m256i group = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i *>(rows[0] + i)));
        for (int r = 1; r < Rows; ++r)
            group = _mm256_add_epi16(
                group, _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i *>(rows[r] + i))));
        auto *sum = reinterpret_cast<__m256i *>(sums + i);
        _mm256_storeu_si256(sum, fresh ? group : _mm256_add_epi16(_mm256_loadu_si256(sum), group));
    }
    for (; i < length; ++i) {
        unsigned total = fresh ? 0 : sums[i];
        for (int r = 0; r < Rows; ++r)
            total += rows[r][i];
        sums[i] = static_cast<std::uint16_t>(total);
    }
}

__attribute__((target("avx2"))) void addBytesAvx2(
    std::uint16_t *sums, const std::uint8_t *const *rows, int count, std::size_t length, bool fresh)
{
    // One pass over the sums for each eight rows or fewer.
    for (int r = 0; r < count; r += 8, fresh = false) {
        const std::uint8_t *const *group = rows + r;
        switch (std::min(count - r, 8)) {
        case 1:
            addRowGroupAvx2<1>(sums, group, length, fresh);
            break;
        case 2:
            addRowGroupAvx2<2>(sums, group, length, fresh);
            break;
        case 3:
            addRowGroupAvx2<3>(sums, group, length, fresh);
            break;
        case 4:
            addRowGroupAvx2<4>(sums, group, length, fresh);
            break;
        case 5:
            addRowGroupAvx2<5>(sums, group, length, fresh);
            break;
        case 6:
            addRowGroupAvx2<6>(sums, group, length, fresh);
            break;
        case 7:
            addRowGroupAvx2<7>(sums, group, length, fresh);
            break;
        default:
            addRowGroupAvx2<8>(sums, group, length, fresh);
            break;
        }
    }
}

bool haveAvx2()
{
    static const bool avx2 = __builtin_cpu_supports("avx2");
    return avx2;
}
#endif

void addBytes(std::uint16_t *sums, const std::uint8_t *const *rows, int count, std::size_t length, bool fresh = false)
{
#if defined(ORVENTO_AVX2_DISPATCH)
    if (haveAvx2()) {
        addBytesAvx2(sums, rows, count, length, fresh);
        return;
    }
#endif
    if (fresh)
        std::fill_n(sums, length, std::uint16_t { 0 });
    addBytesPortable(sums, rows, count, length);
}

std::uint8_t *rowBytes(Raster &raster, std::size_t y)
{
    return reinterpret_cast<std::uint8_t *>(raster.pixels.data() + y * raster.width);
}

} // namespace

// Turns source rows, in order, into target rows.
struct StreamScaler::Lines {
    virtual ~Lines() = default;
    virtual void add(const std::uint8_t *row) = 0;
    // The rows given to add() are about to go.
    virtual void release() { }
};

namespace {

// Closes a target row's vertical sums in one pass: column[i] (taken as 0
// when `fresh`) += weight * recent[i] + splitWeight * split[i], and
// carry[i] = restWeight * split[i], the other share of a split row. Either
// recent or split may be absent.
struct Fold {
    const std::uint16_t *recent;
    std::uint32_t weight;
    const std::uint8_t *split;
    std::uint32_t splitWeight;
    std::uint32_t restWeight;
    bool fresh;
};

template <typename Sum> void foldPortable(Sum *column, Sum *carry, const Fold &f, std::size_t begin, std::size_t end)
{
    for (std::size_t i = begin; i < end; ++i) {
        Sum sum = f.fresh ? 0 : column[i];
        if (f.recent)
            sum += Sum(f.weight) * f.recent[i];
        if (f.split) {
            sum += Sum(f.splitWeight) * f.split[i];
            carry[i] = Sum(f.restWeight) * f.split[i];
        }
        column[i] = sum;
    }
}

#if defined(ORVENTO_AVX2_DISPATCH)
__attribute__((target("avx2"))) void foldAvx2(
    std::uint32_t *column, std::uint32_t *carry, const Fold &f, std::size_t length)
{
    const __m256i w = _mm256_set1_epi32(static_cast<int>(f.weight));
    const __m256i sw = _mm256_set1_epi32(static_cast<int>(f.splitWeight));
    const __m256i rw = _mm256_set1_epi32(static_cast<int>(f.restWeight));
    const __m256i zero = _mm256_setzero_si256();
    std::size_t i = 0;
    for (; i + 16 <= length; i += 16) {
        for (std::size_t h = i; h < i + 16; h += 8) {
            auto *out = reinterpret_cast<__m256i *>(column + h);
            __m256i sum = f.fresh ? zero : _mm256_loadu_si256(out);
            if (f.recent) {
                const auto *in = reinterpret_cast<const __m128i *>(f.recent + h);
                sum = _mm256_add_epi32(sum, _mm256_mullo_epi32(w, _mm256_cvtepu16_epi32(_mm_loadu_si128(in))));
            }
            if (f.split) {
                const __m256i bytes
                    = _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i *>(f.split + h)));
                sum = _mm256_add_epi32(sum, _mm256_mullo_epi32(sw, bytes));
                _mm256_storeu_si256(reinterpret_cast<__m256i *>(carry + h), _mm256_mullo_epi32(rw, bytes));
            }
            _mm256_storeu_si256(out, sum);
        }
    }
    foldPortable(column, carry, f, i, length);
}
#endif

template <typename Sum> void fold(Sum *column, Sum *carry, const Fold &f, std::size_t length)
{
#if defined(ORVENTO_AVX2_DISPATCH)
    if constexpr (std::is_same_v<Sum, std::uint32_t>) {
        if (haveAvx2()) {
            foldAvx2(column, carry, f, length);
            return;
        }
    }
#endif
    foldPortable(column, carry, f, 0, length);
}

// What every shrink down does with the source rows: a row wholly inside a
// target row is added unweighted into 16-bit column sums, up to eight at a
// time while they are fresh in the cache; a row split between two target
// rows, and the end of a target row, go to finishRow, which applies the
// weights once per target row.
class WholeRowLines : public StreamScaler::Lines {
public:
    WholeRowLines(int sourceWidth, int sourceHeight, Raster &target)
        : target_(target)
        , rowLength_(static_cast<std::size_t>(sourceWidth) * kChannels)
        , from_(sourceHeight)
        , to_(target.height)
        , recent_(rowLength_)
        , shares_(boxShares(from_, to_))
    {
    }

    void add(const std::uint8_t *row) final
    {
        const Share share = shares_[static_cast<std::size_t>(y_)];
        if (share.weight == to_) {
            pending_[pendingRows_++] = row;
            if ((y_ + 1) * to_ == static_cast<std::int64_t>(share.target + 1) * from_) {
                flushPending();
                finishRow(share.target, nullptr, 0);
                recentRows_ = 0;
            } else if (pendingRows_ == kPendingRows) {
                flushPending();
            }
        } else {
            // Split between two target rows: the next one starts from the
            // rest of it.
            flushPending();
            finishRow(share.target, row, share.weight);
            recentRows_ = 0;
        }
        ++y_;
    }

    void release() final { flushPending(); }

protected:
    // Target row `row` is complete with the 16-bit sums (weight to_) and
    // `splitWeight` of `split`, a row it shares with the next target row
    // (or none), which gets the rest of it.
    virtual void finishRow(std::size_t row, const std::uint8_t *split, std::int64_t splitWeight) = 0;
    // More whole rows to a target row than 16-bit sums hold: the sums so
    // far are to go into the target row's own.
    virtual void spillRecent() = 0;

    Raster &target_;
    std::size_t rowLength_;
    std::int64_t from_;
    std::int64_t to_;
    std::vector<std::uint16_t> recent_; // 16-bit column sums of whole rows
    unsigned recentRows_ = 0; // rows in recent_; none: it holds nothing

private:
    static constexpr int kPendingRows = 8;
    static constexpr unsigned kRecentRows = 256; // 16-bit sums of bytes hold 257

    void flushPending()
    {
        if (pendingRows_ == 0)
            return;
        if (recentRows_ + pendingRows_ > kRecentRows) {
            spillRecent();
            recentRows_ = 0;
        }
        addBytes(recent_.data(), pending_, pendingRows_, rowLength_, recentRows_ == 0);
        recentRows_ += static_cast<unsigned>(pendingRows_);
        pendingRows_ = 0;
    }

    std::vector<Share> shares_;
    const std::uint8_t *pending_[kPendingRows] = {};
    int pendingRows_ = 0;
    std::int64_t y_ = 0;
};

// Fewer rows than the target, the portable way: each finished target row's
// 16-bit sums and split row are folded into full-width weighted column
// sums, which are then scaled across once. `Sum` holds a column's weighted
// sum: 32 bits for any photo, 64 for extreme shapes.
template <typename Sum> class ShrinkLines : public WholeRowLines {
public:
    ShrinkLines(int sourceWidth, int sourceHeight, Raster &target)
        : WholeRowLines(sourceWidth, sourceHeight, target)
        , across_(sourceWidth, target.width)
        , column_(rowLength_, 0)
        , carry_(rowLength_, 0)
        , sums_(across_.sumCount(), 0)
    {
    }

private:
    static std::uint32_t weight(std::int64_t w) { return static_cast<std::uint32_t>(w); }

    // Moves the 16-bit sums into the column sums, with a split row's share.
    void foldRecent(const std::uint8_t *split, std::int64_t splitWeight)
    {
        const Fold f { recentRows_ ? recent_.data() : nullptr, weight(to_), split, weight(splitWeight),
            weight(to_ - splitWeight), columnFresh_ };
        fold(column_.data(), carry_.data(), f, rowLength_);
        columnFresh_ = false;
    }

    void spillRecent() override { foldRecent(nullptr, 0); }

    void finishRow(std::size_t row, const std::uint8_t *split, std::int64_t splitWeight) override
    {
        foldRecent(split, splitWeight);
        across_.add(column_.data(), 1, sums_.data());
        across_.emit(static_cast<std::uint64_t>(from_), sums_.data(), rowBytes(target_, row));
        if (split)
            column_.swap(carry_); // the next row starts from the rest of it
        columnFresh_ = split == nullptr;
    }

    RowScaler across_;
    std::vector<Sum> column_; // the current target row's weighted column sums
    std::vector<Sum> carry_; // the next one's share of the last split row
    bool columnFresh_ = true; // column_ holds nothing yet
    std::vector<std::uint64_t> sums_;
};

#if defined(ORVENTO_AVX2_DISPATCH)
// The four values of a pixel, widened to 32-bit lanes.
__attribute__((target("avx2"), always_inline)) inline __m128i pixelAt(const std::uint16_t *p)
{
    return _mm_cvtepu16_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i *>(p)));
}
__attribute__((target("avx2"), always_inline)) inline __m128i pixelAt(const std::uint8_t *p)
{
    std::uint32_t bytes;
    std::memcpy(&bytes, p, sizeof bytes);
    return _mm_cvtepu8_epi32(_mm_cvtsi32_si128(static_cast<int>(bytes)));
}

// Two neighbouring pixels, widened to 32-bit lanes.
__attribute__((target("avx2"), always_inline)) inline __m256i pixelPairAt(const std::uint16_t *p)
{
    return _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i *>(p)));
}
__attribute__((target("avx2"), always_inline)) inline __m256i pixelPairAt(const std::uint8_t *p)
{
    return _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i *>(p)));
}

// The sum of `count` pixels from p on, per channel, two pixels a step.
template <typename Value>
__attribute__((target("avx2"), always_inline)) inline __m128i runSum(const Value *p, std::size_t count)
{
    __m256i pairs = _mm256_setzero_si256();
    std::size_t i = 0;
    for (; i + 2 <= count; i += 2)
        pairs = _mm256_add_epi32(pairs, pixelPairAt(p + i * kChannels));
    __m128i sum = _mm_add_epi32(_mm256_castsi256_si128(pairs), _mm256_extracti128_si256(pairs, 1));
    if (i < count)
        sum = _mm_add_epi32(sum, pixelAt(p + i * kChannels));
    return sum;
}

// A row (of bytes or of 16-bit sums) scaled across into one target pixel,
// unnormalised: the column weights applied, 32 bits a channel.
template <typename Value>
__attribute__((target("avx2"), always_inline)) inline __m128i across(
    const Value *row, const ColumnSpan &span, __m128i wholeWeight)
{
    const __m128i whole = runSum(row + span.wholeBegin * kChannels, span.wholeEnd - span.wholeBegin);
    const __m128i left
        = _mm_mullo_epi32(pixelAt(row + span.left * kChannels), _mm_set1_epi32(static_cast<int>(span.leftWeight)));
    const __m128i right
        = _mm_mullo_epi32(pixelAt(row + span.right * kChannels), _mm_set1_epi32(static_cast<int>(span.rightWeight)));
    return _mm_add_epi32(_mm_mullo_epi32(whole, wholeWeight), _mm_add_epi32(left, right));
}

// 32-bit lanes times a 32-bit weight, as four 64-bit lanes in channel order.
__attribute__((target("avx2"), always_inline)) inline __m256i weighted(__m128i values, __m256i weight)
{
    return _mm256_mul_epu32(_mm256_cvtepu32_epi64(values), weight);
}

// The exact shrink with AVX2 (nearly every processor in use), for any
// picture whose sums fit the 32-bit lanes: the arithmetic of ShrinkLines in
// fewer passes. A finished target row skips the full-width 32-bit column
// sums: each target pixel's columns of the 16-bit sums and of a split row's
// bytes are reduced across straight into its four 64-bit sums, both axes'
// weights applied there, and the sums are divided at once, four in a
// vector, exactly in doubles (see finishRow).
class Avx2ShrinkLines : public WholeRowLines {
public:
    // A target pixel's partial sum of 16-bit sums (256 rows of bytes at
    // most) over all its weighted columns is at most 65280 times the source
    // width. The division below is exact while the total weight of a target
    // pixel, the source's pixel count, stays below 2^40.
    static bool fits(int sourceWidth, int sourceHeight)
    {
        return 65280u * static_cast<std::uint64_t>(sourceWidth) < (std::uint64_t(1) << 32)
            && static_cast<std::uint64_t>(sourceWidth) * static_cast<std::uint64_t>(sourceHeight)
            < (std::uint64_t(1) << 40);
    }

    Avx2ShrinkLines(int sourceWidth, int sourceHeight, Raster &target)
        : WholeRowLines(sourceWidth, sourceHeight, target)
        , spans_(columnSpans(sourceWidth, target.width))
        , total_(static_cast<std::uint64_t>(sourceWidth) * static_cast<std::uint64_t>(sourceHeight))
        , sums_(static_cast<std::size_t>(target.width) * kChannels, 0)
    {
    }

private:
    // The 16-bit sums so far go into the target row's 64-bit sums.
    __attribute__((target("avx2"))) void spillRecent() override
    {
        const __m128i wholeWeight = _mm_set1_epi32(static_cast<int>(spans_.size()));
        const __m256i rowWeight = _mm256_set1_epi64x(to_);
        for (std::size_t t = 0; t < spans_.size(); ++t) {
            auto *sum = reinterpret_cast<__m256i *>(sums_.data() + t * kChannels);
            _mm256_storeu_si256(sum,
                _mm256_add_epi64(
                    _mm256_loadu_si256(sum), weighted(across(recent_.data(), spans_[t], wholeWeight), rowWeight)));
        }
    }

    __attribute__((target("avx2"))) void finishRow(
        std::size_t row, const std::uint8_t *split, std::int64_t splitWeight) override
    {
        const __m128i wholeWeight = _mm_set1_epi32(static_cast<int>(spans_.size()));
        const __m256i rowWeight = _mm256_set1_epi64x(to_);
        const __m256i shareWeight = _mm256_set1_epi64x(splitWeight);
        const __m256i restWeight = _mm256_set1_epi64x(to_ - splitWeight);
        // floor((sum + total / 2) / total) for sums below 2^48, as doubles:
        // an integer below 2^52 or'ed into the mantissa of 2^52 is 2^52 plus
        // it, so subtracting gives sum + total / 2 + 1/2 exactly; that over
        // total lies at least 1 / (2 total) from any integer, far more than
        // the error of multiplying by the reciprocal, so truncating gives the
        // exact quotient.
        const __m256i exponent = _mm256_set1_epi64x(0x4330000000000000LL);
        const __m256d offset = _mm256_set1_pd(4503599627370496.0 - static_cast<double>(total_ / 2) - 0.5);
        const __m256d reciprocal = _mm256_set1_pd(1.0 / static_cast<double>(total_));
        const bool haveRecent = recentRows_ != 0;
        std::uint8_t *out = rowBytes(target_, row);
        for (std::size_t t = 0; t < spans_.size(); ++t) {
            const ColumnSpan &span = spans_[t];
            auto *slot = reinterpret_cast<__m256i *>(sums_.data() + t * kChannels);
            __m256i sum = _mm256_loadu_si256(slot);
            if (haveRecent)
                sum = _mm256_add_epi64(sum, weighted(across(recent_.data(), span, wholeWeight), rowWeight));
            __m256i rest = _mm256_setzero_si256();
            if (split) {
                const __m256i bytes = _mm256_cvtepu32_epi64(across(split, span, wholeWeight));
                sum = _mm256_add_epi64(sum, _mm256_mul_epu32(bytes, shareWeight));
                rest = _mm256_mul_epu32(bytes, restWeight);
            }
            _mm256_storeu_si256(slot, rest);

            const __m256d n = _mm256_sub_pd(_mm256_castsi256_pd(_mm256_or_si256(sum, exponent)), offset);
            const __m256d q = _mm256_mul_pd(n, reciprocal);
            const __m128i words = _mm256_cvttpd_epi32(q);
            const __m128i packed = _mm_packus_epi16(_mm_packus_epi32(words, words), _mm_setzero_si128());
            const auto pixel = static_cast<std::uint32_t>(_mm_cvtsi128_si32(packed));
            std::memcpy(out + t * kChannels, &pixel, sizeof pixel);
        }
    }

    std::vector<ColumnSpan> spans_;
    std::uint64_t total_; // of the weights of a target pixel
    std::vector<std::uint64_t> sums_; // the current target row, four a pixel
};
#endif

// At least as many rows as the source: each target row is the source row
// under its centre, scaled across once and copied for the repeats.
class GrowLines : public StreamScaler::Lines {
public:
    GrowLines(int sourceWidth, int sourceHeight, Raster &target)
        : target_(target)
        , sourceWidth_(sourceWidth)
        , sources_(nearestSources(sourceHeight, target.height))
        , growAcross_(target.width > sourceWidth)
        , columnsOf_(growAcross_ ? nearestSources(sourceWidth, target.width) : std::vector<std::size_t> {})
        , across_(sourceWidth, target.width)
        , sums_(across_.sumCount(), 0)
    {
    }

    void add(const std::uint8_t *in) override
    {
        const std::size_t targetRowBytes = static_cast<std::size_t>(target_.width) * kChannels;
        for (bool first = true; next_ < sources_.size() && sources_[next_] == y_; ++next_, first = false) {
            std::uint8_t *out = rowBytes(target_, next_);
            if (!first) {
                std::memcpy(out, rowBytes(target_, next_ - 1), targetRowBytes);
            } else if (target_.width == sourceWidth_) {
                std::memcpy(out, in, targetRowBytes);
            } else if (growAcross_) {
                const auto *inPixels = reinterpret_cast<const std::uint32_t *>(in);
                auto *outPixels = reinterpret_cast<std::uint32_t *>(out);
                for (std::size_t j = 0; j < columnsOf_.size(); ++j)
                    outPixels[j] = inPixels[columnsOf_[j]];
            } else {
                across_.add(in, 1, sums_.data());
                across_.emit(1, sums_.data(), out);
            }
        }
        ++y_;
    }

private:
    Raster &target_;
    int sourceWidth_;
    std::vector<std::size_t> sources_;
    bool growAcross_;
    std::vector<std::size_t> columnsOf_;
    RowScaler across_;
    std::vector<std::uint64_t> sums_;
    std::size_t next_ = 0;
    std::size_t y_ = 0;
};

} // namespace

StreamScaler::StreamScaler(int sourceWidth, int sourceHeight, bool hasAlpha, int width, int height)
    : sourceWidth_(sourceWidth)
{
    target_.width = std::max(width, 0);
    target_.height = std::max(height, 0);
    target_.hasAlpha = hasAlpha;
    if (target_.empty())
        return;
    if (sourceWidth <= 0 || sourceHeight <= 0) {
        target_ = Raster {}; // nothing to sample
        return;
    }
    checkPictureSize(target_.width, target_.height);
    target_.pixels.resize(static_cast<std::size_t>(target_.width) * target_.height);
    if (target_.height < sourceHeight) {
#if defined(ORVENTO_AVX2_DISPATCH)
        if (haveAvx2() && target_.width <= sourceWidth && Avx2ShrinkLines::fits(sourceWidth, sourceHeight)) {
            lines_ = std::make_unique<Avx2ShrinkLines>(sourceWidth, sourceHeight, target_);
            return;
        }
#endif
        // A column's weighted sum is at most 255 * sourceHeight, and a run
        // of them summed across (see RowScaler) a few times that.
        const std::uint64_t run = static_cast<std::uint64_t>(sourceWidth) / std::max(target_.width, 1) + 2;
        if (255u * static_cast<std::uint64_t>(sourceHeight) * run < (std::uint64_t(1) << 32))
            lines_ = std::make_unique<ShrinkLines<std::uint32_t>>(sourceWidth, sourceHeight, target_);
        else
            lines_ = std::make_unique<ShrinkLines<std::uint64_t>>(sourceWidth, sourceHeight, target_);
    } else
        lines_ = std::make_unique<GrowLines>(sourceWidth, sourceHeight, target_);
}

StreamScaler::~StreamScaler() = default;

void StreamScaler::addRows(const std::uint32_t *rows, int count, std::size_t stride)
{
    if (!lines_)
        return;
    if (stride == 0)
        stride = static_cast<std::size_t>(sourceWidth_);
    for (int i = 0; i < count; ++i)
        lines_->add(reinterpret_cast<const std::uint8_t *>(rows + i * stride));
    lines_->release();
}

Raster StreamScaler::take()
{
    lines_.reset();
    return std::move(target_);
}

Raster scaleRaster(const Raster &source, int width, int height)
{
    StreamScaler scaler(source.width, source.height, source.hasAlpha, width, height);
    if (source.empty())
        return scaler.take();
    scaler.addRows(source.pixels.data(), source.height);
    return scaler.take();
}

} // namespace formats
