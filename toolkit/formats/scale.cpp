#include "formats/scale.h"

#include <algorithm>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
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

// Scales rows horizontally. Scaling is linear, so a target row is built as
// a weighted sum of source rows (or of sums of them) each scaled across on
// its own: add() them, then emit() the averaged pixels.
class RowScaler {
public:
    RowScaler(int sourceWidth, int targetWidth)
        : from_(sourceWidth)
        , to_(targetWidth)
    {
        sums_.assign(static_cast<std::size_t>(to_) * kChannels, 0);
        if (to_ > from_) {
            sources_ = nearestSources(from_, to_);
            return;
        }
        // Per target: the run of source columns wholly inside it (added
        // unweighted; their weight to_ is applied once), and the columns it
        // shares with its neighbours.
        constexpr std::size_t kNone = static_cast<std::size_t>(-1);
        targets_.assign(static_cast<std::size_t>(to_), Target { kNone, kNone, 0, 0, 0, 0 });
        const std::vector<Share> shares = boxShares(from_, to_);
        for (std::size_t x = 0; x < shares.size(); ++x) {
            Target &target = targets_[shares[x].target];
            if (shares[x].weight == to_) {
                if (target.wholeBegin == kNone)
                    target.wholeBegin = x;
                target.wholeEnd = x + 1;
            } else {
                target.right = x;
                target.rightWeight = static_cast<std::uint64_t>(shares[x].weight);
                Target &next = targets_[shares[x].target + 1];
                next.left = x;
                next.leftWeight = static_cast<std::uint64_t>(to_ - shares[x].weight);
            }
        }
        for (Target &target : targets_) {
            if (target.wholeBegin == kNone)
                target.wholeBegin = target.wholeEnd = 0;
        }
    }

    // Adds `weight` times the row (four values a source pixel) scaled across.
    template <typename Value> void add(const Value *row, std::uint64_t weight)
    {
        std::uint64_t *sum = sums_.data();
        if (targets_.empty()) {
            for (std::size_t source : sources_) {
                for (int c = 0; c < kChannels; ++c)
                    *sum++ += weight * row[source * kChannels + c];
            }
            return;
        }
        const auto weightOfWhole = static_cast<std::uint64_t>(to_);
        for (const Target &target : targets_) {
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

    // Writes the sums added since the last emit, divided by the total of
    // the weights given to add(), and starts afresh.
    void emit(std::uint64_t totalWeight, std::uint8_t *out)
    {
        const Divider divide(totalWeight * static_cast<std::uint64_t>(targets_.empty() ? 1 : from_));
        for (std::size_t i = 0; i < sums_.size(); ++i)
            out[i] = divide(sums_[i]);
        std::fill(sums_.begin(), sums_.end(), 0);
    }

private:
    struct Target {
        std::size_t wholeBegin;
        std::size_t wholeEnd;
        std::size_t left; // any column when leftWeight is 0
        std::size_t right;
        std::uint64_t leftWeight;
        std::uint64_t rightWeight;
    };

    std::int64_t from_;
    std::int64_t to_;
    std::vector<Target> targets_;
    std::vector<std::size_t> sources_;
    std::vector<std::uint64_t> sums_;
};

// sums[i] += bytes[i]: the inner loop of every shrink, over all source bytes.
void addBytes(std::uint16_t *sums, const std::uint8_t *bytes, std::size_t count)
{
    std::size_t i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    for (; i + 16 <= count; i += 16) {
        const __m128i in = _mm_loadu_si128(reinterpret_cast<const __m128i *>(bytes + i));
        auto *sum = reinterpret_cast<__m128i *>(sums + i);
        _mm_storeu_si128(sum, _mm_add_epi16(_mm_loadu_si128(sum), _mm_unpacklo_epi8(in, zero)));
        _mm_storeu_si128(sum + 1, _mm_add_epi16(_mm_loadu_si128(sum + 1), _mm_unpackhi_epi8(in, zero)));
    }
#endif
    for (; i < count; ++i)
        sums[i] = static_cast<std::uint16_t>(sums[i] + bytes[i]);
}

const std::uint8_t *rowBytes(const Raster &raster, std::size_t y)
{
    return reinterpret_cast<const std::uint8_t *>(raster.pixels.data() + y * raster.width);
}

std::uint8_t *rowBytes(Raster &raster, std::size_t y)
{
    return reinterpret_cast<std::uint8_t *>(raster.pixels.data() + y * raster.width);
}

// Fewer rows than the target: every source row is summed into the target
// row(s) it overlaps, then each finished target row is scaled across.
void shrinkRows(const Raster &source, Raster &target)
{
    const std::size_t rowLength = static_cast<std::size_t>(source.width) * kChannels;
    const std::int64_t from = source.height;
    const std::int64_t to = target.height;
    const auto weightOfWhole = static_cast<std::uint64_t>(to);
    const std::vector<Share> shares = boxShares(from, to);
    RowScaler across(source.width, target.width);

    // Rows lying wholly inside the current target row are added unweighted
    // (most rows) into 16-bit sums, which hold 257 rows of bytes; older ones
    // move on into `whole`. A row split between two targets is only pointed
    // at, and weighted when its target row is finished.
    constexpr unsigned kRecentRows = 256;
    std::vector<std::uint16_t> recent(rowLength, 0);
    unsigned recentRows = 0;
    std::vector<std::uint64_t> whole(rowLength, 0);
    bool wholeUsed = false;
    const std::uint8_t *top = nullptr;
    std::uint64_t topWeight = 0;

    auto finish = [&](std::size_t row, const std::uint8_t *bottom, std::uint64_t bottomWeight) {
        across.add(recent.data(), weightOfWhole);
        std::fill(recent.begin(), recent.end(), 0);
        recentRows = 0;
        if (wholeUsed) {
            across.add(whole.data(), weightOfWhole);
            std::fill(whole.begin(), whole.end(), 0);
            wholeUsed = false;
        }
        if (top)
            across.add(top, topWeight);
        if (bottom)
            across.add(bottom, bottomWeight);
        top = nullptr;
        across.emit(static_cast<std::uint64_t>(from), rowBytes(target, row));
    };

    for (std::int64_t y = 0; y < from; ++y) {
        const std::uint8_t *bytes = rowBytes(source, static_cast<std::size_t>(y));
        const Share share = shares[y];
        if (share.weight == to) {
            addBytes(recent.data(), bytes, rowLength);
            if (++recentRows == kRecentRows) {
                for (std::size_t i = 0; i < rowLength; ++i)
                    whole[i] += recent[i];
                std::fill(recent.begin(), recent.end(), 0);
                recentRows = 0;
                wholeUsed = true;
            }
            if ((y + 1) * to == static_cast<std::int64_t>(share.target + 1) * from)
                finish(share.target, nullptr, 0);
        } else {
            finish(share.target, bytes, static_cast<std::uint64_t>(share.weight));
            top = bytes;
            topWeight = static_cast<std::uint64_t>(to - share.weight);
        }
    }
}

// At least as many rows as the source: each target row is the source row
// under its centre, scaled across once and copied for the repeats.
void growRows(const Raster &source, Raster &target)
{
    const std::size_t targetRowBytes = static_cast<std::size_t>(target.width) * kChannels;
    const std::vector<std::size_t> sources = nearestSources(source.height, target.height);
    const bool sameWidth = source.width == target.width;
    const bool growAcross = target.width > source.width;
    const std::vector<std::size_t> columnsOf
        = growAcross ? nearestSources(source.width, target.width) : std::vector<std::size_t> {};
    RowScaler across(source.width, target.width);

    for (std::size_t row = 0; row < sources.size(); ++row) {
        std::uint8_t *out = rowBytes(target, row);
        if (row > 0 && sources[row] == sources[row - 1]) {
            std::memcpy(out, rowBytes(target, row - 1), targetRowBytes);
            continue;
        }
        const std::uint32_t *in = source.pixels.data() + sources[row] * source.width;
        auto *outPixels = reinterpret_cast<std::uint32_t *>(out);
        if (sameWidth) {
            std::memcpy(out, in, targetRowBytes);
        } else if (growAcross) {
            for (std::size_t j = 0; j < columnsOf.size(); ++j)
                outPixels[j] = in[columnsOf[j]];
        } else {
            across.add(rowBytes(source, sources[row]), 1);
            across.emit(1, out);
        }
    }
}

} // namespace

Raster scaleRaster(const Raster &source, int width, int height)
{
    Raster target;
    target.width = std::max(width, 0);
    target.height = std::max(height, 0);
    target.hasAlpha = source.hasAlpha;
    if (target.empty())
        return target;
    if (source.empty())
        return Raster {}; // nothing to sample
    checkPictureSize(target.width, target.height);
    target.pixels.resize(static_cast<std::size_t>(target.width) * target.height);
    if (target.height < source.height)
        shrinkRows(source, target);
    else
        growRows(source, target);
    return target;
}

} // namespace formats
