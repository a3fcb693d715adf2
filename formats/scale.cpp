#include "formats/scale.h"

#include "formats/scale_kernels.h"

#include <algorithm>
#include <cstring>
#include <numeric>
#include <vector>

namespace formats {

using scaling::ColumnSpan;
using scaling::kChannels;
using scaling::Kernels;
using scaling::RowPass;

namespace {

// Growing: the source cell under the centre of each target cell.
std::vector<std::uint32_t> nearestSources(std::int64_t from, std::int64_t to)
{
    std::vector<std::uint32_t> sources(static_cast<std::size_t>(to));
    for (std::int64_t j = 0; j < to; ++j)
        sources[j] = static_cast<std::uint32_t>(((2 * j + 1) * from) / (2 * to));
    return sources;
}

// How a row is reduced across to the target's width: one span a reduced
// pixel (see ColumnSpan), as many as the target has pixels when shrinking.
// Growing, the row is reduced to itself (every column a span of weight 1)
// and each target pixel copies the one under its centre.
struct Across {
    std::vector<ColumnSpan> spans;
    std::uint32_t wholeWeight = 1;
    std::uint64_t total = 1; // the weights of every span add up to it
    std::vector<std::uint32_t> grown; // growing: the span under each target pixel
};

Across acrossOf(std::int64_t from, std::int64_t to)
{
    Across across;
    if (to >= from) {
        across.spans.resize(static_cast<std::size_t>(from));
        for (std::uint32_t x = 0; x < across.spans.size(); ++x)
            across.spans[x] = { x, x + 1, 0, 0, 0, 0 };
        if (to > from)
            across.grown = nearestSources(from, to);
        return across;
    }
    // In units of 1 / (from * to): target pixel j spans [j * from, (j + 1) *
    // from), source column i spans [i * to, (i + 1) * to).
    across.wholeWeight = static_cast<std::uint32_t>(to);
    across.total = static_cast<std::uint64_t>(from);
    across.spans.resize(static_cast<std::size_t>(to));
    for (std::int64_t j = 0; j < to; ++j) {
        const std::int64_t begin = j * from;
        const std::int64_t end = begin + from;
        ColumnSpan &span = across.spans[j];
        std::int64_t first = begin / to;
        if (begin % to != 0) {
            span.left = static_cast<std::uint32_t>(first);
            span.leftWeight = static_cast<std::uint32_t>((first + 1) * to - begin);
            ++first;
        }
        const std::int64_t last = end / to;
        if (end % to != 0) {
            span.right = static_cast<std::uint32_t>(last);
            span.rightWeight = static_cast<std::uint32_t>(end - last * to);
        }
        span.wholeBegin = static_cast<std::uint32_t>(first);
        span.wholeEnd = static_cast<std::uint32_t>(last);
    }
    return across;
}

// The kernels' row pass for these sums: the chosen set's, or the 64-bit
// one where the sums outgrow its lanes (extreme shapes only).
void (*rowPassFor(const Kernels &kernels, std::uint64_t acrossTotal, std::uint64_t total))(const RowPass &)
{
    return scaling::fitsLanes(acrossTotal, total) ? kernels.rowPass : scaling::wideRowPass;
}

std::uint8_t *rowBytes(Raster &raster, std::size_t y)
{
    return reinterpret_cast<std::uint8_t *>(raster.pixels.data() + y * raster.width);
}

// Growing across: the target row from the reduced one.
void grow(const std::vector<std::uint32_t> &grown, const std::uint8_t *reduced, std::uint8_t *out)
{
    const auto *in = reinterpret_cast<const std::uint32_t *>(reduced);
    auto *pixels = reinterpret_cast<std::uint32_t *>(out);
    for (std::size_t x = 0; x < grown.size(); ++x)
        pixels[x] = in[grown[x]];
}

} // namespace

// Turns source rows, in order, into target rows.
struct StreamScaler::Lines {
    virtual ~Lines() = default;
    // `count` rows of pixels, row r at rows + r * stride bytes.
    virtual void add(const std::uint8_t *rows, std::size_t stride, int count) = 0;
};

namespace {

// Fewer rows than the source. In units of 1 / (from * to) of the height,
// source row y spans [y * to, (y + 1) * to) and target row t [t * from, (t
// + 1) * from): a row wholly inside a target row weighs `to`, and one split
// between two gives each its overlap. Whole rows are added unweighted into
// 16-bit column sums, eight at a time while they are fresh in the cache.
// When those are full, and at the end of a target row, one pass across
// reduces them (and a split row) straight into the target row's 64-bit
// sums, four a target pixel, with both axes' weights; at the end of the row
// the sums are divided out and start again from the split row's rest.
class ShrinkLines final : public StreamScaler::Lines {
public:
    ShrinkLines(const Kernels &kernels, int sourceWidth, int sourceHeight, Raster &target)
        : kernels_(kernels)
        , target_(target)
        , rowLength_(static_cast<std::size_t>(sourceWidth) * kChannels)
        , from_(sourceHeight)
        , to_(target.height)
        , across_(acrossOf(sourceWidth, target.width))
        , total_(across_.total * static_cast<std::uint64_t>(sourceHeight))
        , rowPass_(rowPassFor(kernels, across_.total, total_))
        , parts_(sourceWidth < 16 ? 4 / std::gcd(sourceWidth, 4) : 1)
        , recent_(sourceWidth <= kMaxRecentWidth ? rowLength_ * parts_ : 0)
        , sums_(across_.spans.size() * kChannels, 0)
        , reduced_(across_.grown.empty() ? 0 : across_.spans.size() * kChannels)
        , boundary_(from_)
    {
    }

    void add(const std::uint8_t *rows, std::size_t stride, int count) override
    {
        while (count > 0) {
            // The rows up to the end of the current target row are whole.
            const auto whole = static_cast<int>(std::min<std::int64_t>(count, boundary_ / to_ - y_));
            if (whole > 0) {
                addWhole(rows, stride, whole);
                rows += static_cast<std::size_t>(whole) * stride;
                count -= whole;
                y_ += whole;
                if (y_ * to_ == boundary_)
                    finishRow(nullptr, 0);
            } else {
                // Split between two target rows: the next one starts from
                // the rest of it.
                finishRow(rows, boundary_ - y_ * to_);
                rows += stride;
                --count;
                ++y_;
            }
        }
    }

private:
    // Wider sources are reduced across row by row, so that no buffer
    // follows the source's width.
    static constexpr int kMaxRecentWidth = 1 << 20;
    static constexpr int kRecentRows = 256; // 16-bit sums of bytes hold 257

    RowPass pass(const std::uint16_t *recent, const std::uint8_t *split, std::int64_t splitWeight, std::uint8_t *out)
    {
        return { across_.spans, across_.wholeWeight, recent, static_cast<std::uint32_t>(to_), split,
            static_cast<std::uint32_t>(splitWeight), static_cast<std::uint32_t>(to_ - splitWeight), sums_.data(), out,
            total_ };
    }

    void addWhole(const std::uint8_t *rows, std::size_t stride, int count)
    {
        if (recent_.empty()) {
            for (int r = 0; r < count; ++r)
                rowPass_(pass(nullptr, rows + static_cast<std::size_t>(r) * stride, to_, nullptr));
            return;
        }
        const bool grouped = parts_ > 1 && stride == rowLength_;
        while (count > 0) {
            if (recentRows_ == kRecentRows)
                spillRecent();
            const int room = kRecentRows - recentRows_;
            if (grouped && count >= parts_) {
                // parts_ rows, one after the other, summed as one row.
                const int groups = std::min(count / parts_, room);
                const std::size_t length = rowLength_ * static_cast<std::size_t>(parts_);
                if (recentRows_ != 0 && recentParts_ < parts_)
                    std::fill(recent_.begin() + static_cast<std::ptrdiff_t>(rowLength_) * recentParts_, recent_.end(),
                        std::uint16_t { 0 });
                kernels_.addRows(recent_.data(), rows, length, groups, length, recentRows_ == 0);
                recentParts_ = parts_;
                recentRows_ += groups;
                rows += static_cast<std::size_t>(groups) * length;
                count -= groups * parts_;
            } else {
                const int batch = std::min(count, room);
                kernels_.addRows(recent_.data(), rows, stride, batch, rowLength_, recentRows_ == 0);
                if (recentRows_ == 0)
                    recentParts_ = 1;
                recentRows_ += batch;
                rows += static_cast<std::size_t>(batch) * stride;
                count -= batch;
            }
        }
    }

    // All but the first part of the 16-bit sums go into the target row's
    // own sums; returns the first, or null when they hold nothing.
    const std::uint16_t *spillParts()
    {
        if (recentRows_ == 0)
            return nullptr;
        for (int part = 1; part < recentParts_; ++part)
            rowPass_(pass(recent_.data() + rowLength_ * static_cast<std::size_t>(part), nullptr, 0, nullptr));
        recentRows_ = 0;
        return recent_.data();
    }

    // The 16-bit sums go into the target row's own.
    void spillRecent() { rowPass_(pass(spillParts(), nullptr, 0, nullptr)); }

    // The target row is complete with the 16-bit sums and `splitWeight` of
    // `split` (or none); the next one gets the rest of it.
    void finishRow(const std::uint8_t *split, std::int64_t splitWeight)
    {
        std::uint8_t *out = rowBytes(target_, static_cast<std::size_t>(row_));
        rowPass_(pass(spillParts(), split, splitWeight, reduced_.empty() ? out : reduced_.data()));
        if (!reduced_.empty())
            grow(across_.grown, reduced_.data(), out);
        ++row_;
        boundary_ += from_;
    }

    const Kernels &kernels_;
    Raster &target_;
    std::size_t rowLength_;
    std::int64_t from_;
    std::int64_t to_;
    Across across_;
    std::uint64_t total_; // of the weights of a target pixel
    void (*rowPass_)(const RowPass &);
    // Rows of 4 to 60 bytes that lie one after the other are summed 2 or 4
    // at a time as one row of whole 16-byte vectors, into as many parts of
    // recent_, each of them column sums of a row.
    int parts_;
    std::vector<std::uint16_t> recent_; // 16-bit column sums of whole rows
    int recentRows_ = 0; // rows added to any column of recent_; none: it holds nothing
    int recentParts_ = 0; // the parts of recent_ that hold sums
    std::vector<std::uint64_t> sums_; // the current target row's
    std::vector<std::uint8_t> reduced_; // growing across: the row before it is grown
    std::int64_t y_ = 0; // the next source row
    std::int64_t row_ = 0; // the current target row
    std::int64_t boundary_; // where it ends, in the units above
};

// At least as many rows as the source: each target row is the source row
// under its centre, scaled across once and copied for the repeats.
class GrowLines final : public StreamScaler::Lines {
public:
    GrowLines(const Kernels &kernels, int sourceWidth, int sourceHeight, Raster &target)
        : target_(target)
        , sourceWidth_(sourceWidth)
        , sources_(nearestSources(sourceHeight, target.height))
        , across_(acrossOf(sourceWidth, target.width))
        , rowPass_(rowPassFor(kernels, across_.total, across_.total))
        , sums_(target.width < sourceWidth ? across_.spans.size() * kChannels : 0, 0)
    {
    }

    void add(const std::uint8_t *rows, std::size_t stride, int count) override
    {
        for (int i = 0; i < count; ++i)
            addRow(rows + static_cast<std::size_t>(i) * stride);
    }

private:
    void addRow(const std::uint8_t *in)
    {
        const std::size_t targetRowBytes = static_cast<std::size_t>(target_.width) * kChannels;
        for (bool first = true; next_ < sources_.size() && sources_[next_] == y_; ++next_, first = false) {
            std::uint8_t *out = rowBytes(target_, next_);
            if (!first)
                std::memcpy(out, rowBytes(target_, next_ - 1), targetRowBytes);
            else if (target_.width == sourceWidth_)
                std::memcpy(out, in, targetRowBytes);
            else if (!across_.grown.empty())
                grow(across_.grown, in, out);
            else
                rowPass_(
                    { across_.spans, across_.wholeWeight, nullptr, 0, in, 1, 0, sums_.data(), out, across_.total });
        }
        ++y_;
    }

    Raster &target_;
    int sourceWidth_;
    std::vector<std::uint32_t> sources_;
    Across across_;
    void (*rowPass_)(const RowPass &);
    std::vector<std::uint64_t> sums_;
    std::size_t next_ = 0;
    std::uint32_t y_ = 0;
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
    requirePictureWithinLimits(target_.width, target_.height);
    target_.pixels.resize(static_cast<std::size_t>(target_.width) * target_.height);
    const Kernels &kernels = scaling::kernels();
    if (target_.height < sourceHeight)
        lines_ = std::make_unique<ShrinkLines>(kernels, sourceWidth, sourceHeight, target_);
    else
        lines_ = std::make_unique<GrowLines>(kernels, sourceWidth, sourceHeight, target_);
}

StreamScaler::~StreamScaler() = default;

void StreamScaler::addRows(const std::uint32_t *rows, int count, std::size_t stride)
{
    if (!lines_)
        return;
    if (stride == 0)
        stride = static_cast<std::size_t>(sourceWidth_);
    lines_->add(reinterpret_cast<const std::uint8_t *>(rows), stride * sizeof *rows, count);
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
