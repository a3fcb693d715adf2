#include "formats/scale.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace formats {

namespace {

// Each channel byte is averaged on its own, so the byte order of a pixel
// does not matter and opaque stays exactly opaque (every weight sum is a
// whole multiple of 255 over its total).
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

// Scales one row horizontally. The row's channel values are `columns` (four a
// source pixel), each the sum of weights totalling `rowTotal`; writes the
// averaged pixels to out.
class RowScaler {
public:
    RowScaler(int sourceWidth, int targetWidth)
        : from_(sourceWidth)
        , to_(targetWidth)
    {
        if (to_ <= from_) {
            shares_ = boxShares(from_, to_);
            sums_.resize(static_cast<std::size_t>(to_) * kChannels);
        } else {
            sources_ = nearestSources(from_, to_);
        }
    }

    void scale(const std::uint64_t *columns, std::uint64_t rowTotal, std::uint8_t *out)
    {
        if (!shares_.empty()) {
            std::fill(sums_.begin(), sums_.end(), 0);
            for (std::size_t x = 0; x < shares_.size(); ++x) {
                const Share share = shares_[x];
                std::uint64_t *sum = &sums_[share.target * kChannels];
                const std::uint64_t *value = columns + x * kChannels;
                const auto weight = static_cast<std::uint64_t>(share.weight);
                for (int c = 0; c < kChannels; ++c)
                    sum[c] += weight * value[c];
                if (share.weight < to_) {
                    const auto rest = static_cast<std::uint64_t>(to_ - share.weight);
                    for (int c = 0; c < kChannels; ++c)
                        sum[kChannels + c] += rest * value[c];
                }
            }
            divide(sums_.data(), sums_.size(), rowTotal * static_cast<std::uint64_t>(from_), out);
        } else {
            for (std::size_t j = 0; j < sources_.size(); ++j)
                divide(columns + sources_[j] * kChannels, kChannels, rowTotal, out + j * kChannels);
        }
    }

private:
    static void divide(const std::uint64_t *sums, std::size_t count, std::uint64_t total, std::uint8_t *out)
    {
        const std::uint64_t half = total / 2;
        for (std::size_t i = 0; i < count; ++i)
            out[i] = static_cast<std::uint8_t>((sums[i] + half) / total);
    }

    std::int64_t from_;
    std::int64_t to_;
    std::vector<Share> shares_;
    std::vector<std::size_t> sources_;
    std::vector<std::uint64_t> sums_;
};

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
    const std::vector<Share> shares = boxShares(from, to);
    RowScaler across(source.width, target.width);

    // Rows lying wholly inside the current target row are added unweighted
    // (the common case, and cheap); they carry weight `to` each, applied
    // when they are folded into `columns`. 32-bit sums of bytes hold 2^24
    // rows safely.
    constexpr std::uint32_t kMaxWholeRows = 1u << 24;
    std::vector<std::uint32_t> whole(rowLength, 0);
    std::uint32_t wholeRows = 0;
    std::vector<std::uint64_t> columns(rowLength, 0);

    auto foldWhole = [&] {
        if (wholeRows == 0)
            return;
        for (std::size_t i = 0; i < rowLength; ++i) {
            columns[i] += static_cast<std::uint64_t>(whole[i]) * static_cast<std::uint64_t>(to);
            whole[i] = 0;
        }
        wholeRows = 0;
    };
    auto finish = [&](std::size_t row) {
        foldWhole();
        across.scale(columns.data(), static_cast<std::uint64_t>(from), rowBytes(target, row));
    };

    for (std::int64_t y = 0; y < from; ++y) {
        const std::uint8_t *bytes = rowBytes(source, static_cast<std::size_t>(y));
        const Share share = shares[y];
        if (share.weight == to) {
            std::uint32_t *sum = whole.data();
            for (std::size_t i = 0; i < rowLength; ++i)
                sum[i] += bytes[i];
            if (++wholeRows == kMaxWholeRows)
                foldWhole();
            if ((y + 1) * to == static_cast<std::int64_t>(share.target + 1) * from) {
                finish(share.target);
                std::fill(columns.begin(), columns.end(), 0);
            }
        } else {
            const auto weight = static_cast<std::uint64_t>(share.weight);
            const auto rest = static_cast<std::uint64_t>(to - share.weight);
            for (std::size_t i = 0; i < rowLength; ++i)
                columns[i] += weight * bytes[i];
            finish(share.target);
            for (std::size_t i = 0; i < rowLength; ++i)
                columns[i] = rest * bytes[i];
        }
    }
}

// At least as many rows as the source: each target row is the source row
// under its centre, scaled across once and copied for the repeats.
void growRows(const Raster &source, Raster &target)
{
    const std::size_t rowLength = static_cast<std::size_t>(source.width) * kChannels;
    const std::size_t targetRowBytes = static_cast<std::size_t>(target.width) * kChannels;
    const std::vector<std::size_t> sources = nearestSources(source.height, target.height);
    const bool sameWidth = source.width == target.width;
    const bool growAcross = target.width > source.width;
    const std::vector<std::size_t> columnsOf
        = growAcross ? nearestSources(source.width, target.width) : std::vector<std::size_t> {};
    RowScaler across(source.width, target.width);
    std::vector<std::uint64_t> columns;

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
            const std::uint8_t *bytes = rowBytes(source, sources[row]);
            columns.assign(bytes, bytes + rowLength);
            across.scale(columns.data(), 1, out);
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
