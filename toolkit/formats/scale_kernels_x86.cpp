// The scaler's SSE2 and AVX2 kernels (see scale_kernels.h). Each function
// carries its instruction set as a target attribute, so the file builds with
// the project's flags and only the chosen set ever runs.

#include "toolkit/formats/scale_kernels.h"

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))

#include <algorithm>
#include <cstring>
#include <immintrin.h>

#define ORVENTO_SSE2 __attribute__((target("sse2")))
#define ORVENTO_SSE2_INLINE __attribute__((target("sse2"), always_inline)) inline
#define ORVENTO_AVX2 __attribute__((target("avx2")))
#define ORVENTO_AVX2_INLINE __attribute__((target("avx2"), always_inline)) inline

namespace formats::scaling {

namespace {

// floor((sum + total / 2) / total) in doubles, exact for sums below 2^48
// and totals below 2^40 (the argument is at the portable Divider): an
// integer below 2^52 or'ed into the mantissa of 2^52 is 2^52 plus it, so
// subtracting 2^52 - total / 2 - 1/2 gives sum + total / 2 + 1/2 exactly.
struct DoubleDivision {
    // The bit pattern of the double 2^52, kept as an integer so that it can be or'ed with a 64-bit
    // sum.
    std::int64_t exponent;
    // The extra half keeps exact multiples off the integer boundary, where a slightly low
    // reciprocal would truncate to one less. With total 10, sum 25 becomes 30.5 and then 3.05,
    // giving 3; sum 24 becomes 29.5 and then 2.95, giving 2.
    double offset;
    double reciprocal;

    // The total must not be zero, since its reciprocal is taken here.
    explicit DoubleDivision(std::uint64_t total)
        : exponent(0x4330000000000000LL)
        , offset(4503599627370496.0 - static_cast<double>(total / 2) - 0.5)
        , reciprocal(1.0 / static_cast<double>(total))
    {
    }
};

// ---- SSE2 ----

template <int Rows> struct Sse2RowGroup {
    ORVENTO_SSE2 static void add(std::uint16_t *sums, const std::uint8_t *rows, std::size_t stride, std::size_t i,
        std::size_t length, bool fresh)
    {
        const __m128i zero = _mm_setzero_si128();
        for (; i + 16 <= length; i += 16) {
            __m128i low = zero, high = zero;
            for (int r = 0; r < Rows; ++r) {
                const __m128i in = _mm_loadu_si128(
                    reinterpret_cast<const __m128i *>(rows + static_cast<std::size_t>(r) * stride + i));
                low = _mm_add_epi16(low, _mm_unpacklo_epi8(in, zero));
                high = _mm_add_epi16(high, _mm_unpackhi_epi8(in, zero));
            }
            auto *sum = reinterpret_cast<__m128i *>(sums + i);
            if (!fresh) {
                low = _mm_add_epi16(low, _mm_loadu_si128(sum));
                high = _mm_add_epi16(high, _mm_loadu_si128(sum + 1));
            }
            _mm_storeu_si128(sum, low);
            _mm_storeu_si128(sum + 1, high);
        }
        PortableRowGroup<Rows>::add(sums, rows, stride, i, length, fresh);
    }
};

ORVENTO_SSE2 void addRowsSse2(
    std::uint16_t *sums, const std::uint8_t *rows, std::size_t stride, int count, std::size_t length, bool fresh)
{
    addRowsInGroups<Sse2RowGroup>(sums, rows, stride, count, length, fresh);
}

// The four values of a pixel in 32-bit lanes.
ORVENTO_SSE2_INLINE __m128i pixelSse2(const std::uint16_t *p)
{
    return _mm_unpacklo_epi16(_mm_loadl_epi64(reinterpret_cast<const __m128i *>(p)), _mm_setzero_si128());
}
ORVENTO_SSE2_INLINE __m128i pixelSse2(const std::uint8_t *p)
{
    std::uint32_t bytes;
    std::memcpy(&bytes, p, sizeof bytes);
    const __m128i zero = _mm_setzero_si128();
    return _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(bytes)), zero), zero);
}

// Two neighbouring pixels, as 16-bit lanes.
ORVENTO_SSE2_INLINE __m128i pixelPairSse2(const std::uint16_t *p)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
}
ORVENTO_SSE2_INLINE __m128i pixelPairSse2(const std::uint8_t *p)
{
    return _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i *>(p)), _mm_setzero_si128());
}

// The sum of `count` pixels from p on, per channel in 32-bit lanes.
template <typename Value> ORVENTO_SSE2_INLINE __m128i runSumSse2(const Value *p, std::size_t count)
{
    const __m128i zero = _mm_setzero_si128();
    __m128i first = zero, second = zero;
    std::size_t i = 0;
    for (; i + 2 <= count; i += 2) {
        const __m128i pair = pixelPairSse2(p + i * kChannels);
        first = _mm_add_epi32(first, _mm_unpacklo_epi16(pair, zero));
        second = _mm_add_epi32(second, _mm_unpackhi_epi16(pair, zero));
    }
    __m128i sum = _mm_add_epi32(first, second);
    if (i < count)
        sum = _mm_add_epi32(sum, pixelSse2(p + i * kChannels));
    return sum;
}

// A row scaled across into one pixel, as 64-bit lanes: channels 0 and 2 in
// `even`, 1 and 3 in `odd`.
struct Sse2Across {
    __m128i even;
    __m128i odd;
};

template <typename Value>
ORVENTO_SSE2_INLINE Sse2Across acrossSse2(const Value *row, const ColumnSpan &span, __m128i wholeWeight)
{
    const __m128i whole
        = runSumSse2(row + std::size_t { span.wholeBegin } * kChannels, span.wholeEnd - span.wholeBegin);
    const __m128i left = pixelSse2(row + std::size_t { span.left } * kChannels);
    const __m128i right = pixelSse2(row + std::size_t { span.right } * kChannels);
    const __m128i leftWeight = _mm_set1_epi32(static_cast<int>(span.leftWeight));
    const __m128i rightWeight = _mm_set1_epi32(static_cast<int>(span.rightWeight));
    const __m128i even
        = _mm_add_epi64(_mm_add_epi64(_mm_mul_epu32(whole, wholeWeight), _mm_mul_epu32(left, leftWeight)),
            _mm_mul_epu32(right, rightWeight));
    const __m128i odd = _mm_add_epi64(_mm_add_epi64(_mm_mul_epu32(_mm_srli_epi64(whole, 32), wholeWeight),
                                          _mm_mul_epu32(_mm_srli_epi64(left, 32), leftWeight)),
        _mm_mul_epu32(_mm_srli_epi64(right, 32), rightWeight));
    return { even, odd };
}

// The sums of a span are kept as [0, 2] and [1, 3], the lanes of
// Sse2Across; only this kernel reads them.
ORVENTO_SSE2 void rowPassSse2(const RowPass &pass)
{
    const __m128i wholeWeight = _mm_set1_epi32(static_cast<int>(pass.wholeWeight));
    const __m128i recentWeight = _mm_set1_epi32(static_cast<int>(pass.recentWeight));
    const __m128i splitWeight = _mm_set1_epi32(static_cast<int>(pass.splitWeight));
    const __m128i restWeight = _mm_set1_epi32(static_cast<int>(pass.restWeight));
    const DoubleDivision division(pass.out ? pass.total : 1);
    const __m128i exponent = _mm_set1_epi64x(division.exponent);
    const __m128d offset = _mm_set1_pd(division.offset);
    const __m128d reciprocal = _mm_set1_pd(division.reciprocal);
    for (std::size_t t = 0; t < pass.spans.size(); ++t) {
        const ColumnSpan &span = pass.spans[t];
        auto *slot = reinterpret_cast<__m128i *>(pass.sums + t * kChannels);
        __m128i even = _mm_loadu_si128(slot);
        __m128i odd = _mm_loadu_si128(slot + 1);
        if (pass.recent) {
            const Sse2Across a = acrossSse2(pass.recent, span, wholeWeight);
            even = _mm_add_epi64(even, _mm_mul_epu32(a.even, recentWeight));
            odd = _mm_add_epi64(odd, _mm_mul_epu32(a.odd, recentWeight));
        }
        __m128i restEven = _mm_setzero_si128(), restOdd = _mm_setzero_si128();
        if (pass.split) {
            const Sse2Across a = acrossSse2(pass.split, span, wholeWeight);
            even = _mm_add_epi64(even, _mm_mul_epu32(a.even, splitWeight));
            odd = _mm_add_epi64(odd, _mm_mul_epu32(a.odd, splitWeight));
            restEven = _mm_mul_epu32(a.even, restWeight);
            restOdd = _mm_mul_epu32(a.odd, restWeight);
        }
        if (!pass.out) {
            _mm_storeu_si128(slot, even);
            _mm_storeu_si128(slot + 1, odd);
            continue;
        }
        _mm_storeu_si128(slot, restEven);
        _mm_storeu_si128(slot + 1, restOdd);
        const auto divide = [&](__m128i sum) {
            const __m128d n = _mm_sub_pd(_mm_castsi128_pd(_mm_or_si128(sum, exponent)), offset);
            return _mm_cvttpd_epi32(_mm_mul_pd(n, reciprocal));
        };
        // Quotients [0, 2] and [1, 3] in the low lanes, into channel order.
        const __m128i words = _mm_unpacklo_epi32(divide(even), divide(odd));
        const __m128i packed = _mm_packus_epi16(_mm_packs_epi32(words, words), _mm_setzero_si128());
        const auto pixel = static_cast<std::uint32_t>(_mm_cvtsi128_si32(packed));
        std::memcpy(pass.out + t * kChannels, &pixel, sizeof pixel);
    }
}

// ---- AVX2 ----

template <int Rows> struct Avx2RowGroup {
    ORVENTO_AVX2 static void add(std::uint16_t *sums, const std::uint8_t *rows, std::size_t stride, std::size_t i,
        std::size_t length, bool fresh)
    {
        for (; i + 16 <= length; i += 16) {
            // The first row starts the sum, so no zeroed register is needed and Rows must be at
            // least 1.
            __m256i group = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i *>(rows + i)));
            for (int r = 1; r < Rows; ++r)
                group = _mm256_add_epi16(group,
                    _mm256_cvtepu8_epi16(_mm_loadu_si128(
                        reinterpret_cast<const __m128i *>(rows + static_cast<std::size_t>(r) * stride + i))));
            auto *sum = reinterpret_cast<__m256i *>(sums + i);
            // The old sums are loaded only when the group is not fresh.
            _mm256_storeu_si256(sum, fresh ? group : _mm256_add_epi16(_mm256_loadu_si256(sum), group));
        }
        PortableRowGroup<Rows>::add(sums, rows, stride, i, length, fresh);
    }
};

ORVENTO_AVX2 void addRowsAvx2(
    std::uint16_t *sums, const std::uint8_t *rows, std::size_t stride, int count, std::size_t length, bool fresh)
{
    addRowsInGroups<Avx2RowGroup>(sums, rows, stride, count, length, fresh);
}

// The four values of a pixel, widened to 32-bit lanes.
ORVENTO_AVX2_INLINE __m128i pixelAvx2(const std::uint16_t *p)
{
    return _mm_cvtepu16_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i *>(p)));
}
ORVENTO_AVX2_INLINE __m128i pixelAvx2(const std::uint8_t *p)
{
    std::uint32_t bytes;
    std::memcpy(&bytes, p, sizeof bytes);
    return _mm_cvtepu8_epi32(_mm_cvtsi32_si128(static_cast<int>(bytes)));
}

// Two neighbouring pixels, widened to 32-bit lanes.
ORVENTO_AVX2_INLINE __m256i pixelPairAvx2(const std::uint16_t *p)
{
    return _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i *>(p)));
}
ORVENTO_AVX2_INLINE __m256i pixelPairAvx2(const std::uint8_t *p)
{
    // Eight bytes are exactly two pixels, so the load stays within the pair.
    return _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i *>(p)));
}

// The sum of `count` pixels from p on, per channel, two pixels a step.
template <typename Value> ORVENTO_AVX2_INLINE __m128i runSumAvx2(const Value *p, std::size_t count)
{
    __m256i pairs = _mm256_setzero_si256();
    std::size_t i = 0;
    for (; i + 2 <= count; i += 2)
        pairs = _mm256_add_epi32(pairs, pixelPairAvx2(p + i * kChannels));
    __m128i sum = _mm_add_epi32(_mm256_castsi256_si128(pairs), _mm256_extracti128_si256(pairs, 1));
    if (i < count)
        sum = _mm_add_epi32(sum, pixelAvx2(p + i * kChannels));
    return sum;
}

// A row scaled across into one pixel, 32 bits a channel.
template <typename Value>
ORVENTO_AVX2_INLINE __m128i acrossAvx2(const Value *row, const ColumnSpan &span, __m128i wholeWeight)
{
    const __m128i whole
        = runSumAvx2(row + std::size_t { span.wholeBegin } * kChannels, span.wholeEnd - span.wholeBegin);
    const __m128i left = _mm_mullo_epi32(
        pixelAvx2(row + std::size_t { span.left } * kChannels), _mm_set1_epi32(static_cast<int>(span.leftWeight)));
    const __m128i right = _mm_mullo_epi32(
        pixelAvx2(row + std::size_t { span.right } * kChannels), _mm_set1_epi32(static_cast<int>(span.rightWeight)));
    return _mm_add_epi32(_mm_mullo_epi32(whole, wholeWeight), _mm_add_epi32(left, right));
}

// 32-bit lanes times a 32-bit weight, as four 64-bit lanes in channel order.
ORVENTO_AVX2_INLINE __m256i weightedAvx2(__m128i values, __m256i weight)
{
    // Widening first puts each value in the low half of a 64-bit lane, which is the part the
    // multiply reads, and the product is kept whole.
    return _mm256_mul_epu32(_mm256_cvtepu32_epi64(values), weight);
}

// Does the arithmetic of rowPassSse41 with all four channels in one register. Both must give the
// same pixels, so a change to the weighting or rounding belongs in both.
ORVENTO_AVX2 void rowPassAvx2(const RowPass &pass)
{
    const __m128i wholeWeight = _mm_set1_epi32(static_cast<int>(pass.wholeWeight));
    const __m256i recentWeight = _mm256_set1_epi64x(pass.recentWeight);
    const __m256i splitWeight = _mm256_set1_epi64x(pass.splitWeight);
    const __m256i restWeight = _mm256_set1_epi64x(pass.restWeight);
    const DoubleDivision division(pass.out ? pass.total : 1);
    const __m256i exponent = _mm256_set1_epi64x(division.exponent);
    const __m256d offset = _mm256_set1_pd(division.offset);
    const __m256d reciprocal = _mm256_set1_pd(division.reciprocal);
    for (std::size_t t = 0; t < pass.spans.size(); ++t) {
        const ColumnSpan &span = pass.spans[t];
        auto *slot = reinterpret_cast<__m256i *>(pass.sums + t * kChannels);
        __m256i sum = _mm256_loadu_si256(slot);
        if (pass.recent)
            sum = _mm256_add_epi64(sum, weightedAvx2(acrossAvx2(pass.recent, span, wholeWeight), recentWeight));
        __m256i rest = _mm256_setzero_si256();
        if (pass.split) {
            const __m256i bytes = _mm256_cvtepu32_epi64(acrossAvx2(pass.split, span, wholeWeight));
            sum = _mm256_add_epi64(sum, _mm256_mul_epu32(bytes, splitWeight));
            rest = _mm256_mul_epu32(bytes, restWeight);
        }
        if (!pass.out) {
            _mm256_storeu_si256(slot, sum);
            continue;
        }
        // As in the SSE4.1 pass, the finished sum lives on in its register while the slot takes
        // the rest.
        _mm256_storeu_si256(slot, rest);
        const __m256d n = _mm256_sub_pd(_mm256_castsi256_pd(_mm256_or_si256(sum, exponent)), offset);
        // Four doubles become four 32-bit values in channel order, so no unpack is needed here.
        const __m128i words = _mm256_cvttpd_epi32(_mm256_mul_pd(n, reciprocal));
        const __m128i packed = _mm_packus_epi16(_mm_packus_epi32(words, words), _mm_setzero_si128());
        const auto pixel = static_cast<std::uint32_t>(_mm_cvtsi128_si32(packed));
        std::memcpy(pass.out + t * kChannels, &pixel, sizeof pixel);
    }
}

bool runsSse2()
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("sse2");
}

bool runsAvx2()
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");
}

constexpr Kernels kSse2 { "sse2", runsSse2, addRowsSse2, rowPassSse2 };
constexpr Kernels kAvx2 { "avx2", runsAvx2, addRowsAvx2, rowPassAvx2 };

} // namespace

const Kernels *sse2Kernels()
{
    return &kSse2;
}

const Kernels *avx2Kernels()
{
    return &kAvx2;
}

} // namespace formats::scaling

#else

namespace formats::scaling {

const Kernels *sse2Kernels()
{
    return nullptr;
}

const Kernels *avx2Kernels()
{
    return nullptr;
}

} // namespace formats::scaling

#endif
