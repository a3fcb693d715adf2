#include "toolkit/formats/scale_kernels.h"

#include <array>
#include <atomic>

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

// A row scaled across into one pixel, in `Lane` sums: 32 bits where they
// fit (see fitsLanes), 64 otherwise.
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

void addRowsPortable(
    std::uint16_t *sums, const std::uint8_t *rows, std::size_t stride, int count, std::size_t length, bool fresh)
{
    addRowsInGroups<PortableRowGroup>(sums, rows, stride, count, length, fresh);
}

bool always()
{
    return true;
}

constexpr Kernels kPortable { "portable", always, addRowsPortable, rowPassIn<std::uint32_t> };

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
