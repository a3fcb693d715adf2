// The scaler's SSE4.1 and AVX2 kernels (see scale_kernels.h). Each function
// carries its instruction set as a target attribute, so the file builds with
// the project's flags and only the chosen set ever runs.

#include "formats/scale_kernels.h"

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))

#include <algorithm>
#include <cstring>
#include <immintrin.h>

#define ORVENTO_SSE41 __attribute__((target("sse4.1")))
#define ORVENTO_SSE41_INLINE __attribute__((target("sse4.1"), always_inline)) inline
#define ORVENTO_AVX2 __attribute__((target("avx2")))
#define ORVENTO_AVX2_INLINE __attribute__((target("avx2"), always_inline)) inline

namespace formats::scaling {

namespace {

// floor((sum + total / 2) / total) in doubles, exact for sums below 2^48
// and totals below 2^40 (the argument is at the portable Divider): an
// integer below 2^52 or'ed into the mantissa of 2^52 is 2^52 plus it, so
// subtracting 2^52 - total / 2 - 1/2 gives sum + total / 2 + 1/2 exactly.
struct DoubleDivision {
    std::int64_t exponent;
    double offset;
    double reciprocal;

    explicit DoubleDivision(std::uint64_t total)
        : exponent(0x4330000000000000LL)
        , offset(4503599627370496.0 - static_cast<double>(total / 2) - 0.5)
        , reciprocal(1.0 / static_cast<double>(total))
    {
    }
};

// The four values of a pixel, widened to 32-bit lanes (both sets).
ORVENTO_SSE41_INLINE __m128i pixelAt(const std::uint16_t *p)
{
    return _mm_cvtepu16_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i *>(p)));
}
ORVENTO_SSE41_INLINE __m128i pixelAt(const std::uint8_t *p)
{
    std::uint32_t bytes;
    std::memcpy(&bytes, p, sizeof bytes);
    return _mm_cvtepu8_epi32(_mm_cvtsi32_si128(static_cast<int>(bytes)));
}

// A row (of bytes or of 16-bit sums) scaled across into one target pixel,
// unnormalised, 32 bits a channel: `whole` is the sum of the span's whole
// columns.
template <typename Value>
ORVENTO_SSE41_INLINE __m128i across(const Value *row, const ColumnSpan &span, __m128i whole, __m128i wholeWeight)
{
    const __m128i left = _mm_mullo_epi32(
        pixelAt(row + std::size_t { span.left } * kChannels), _mm_set1_epi32(static_cast<int>(span.leftWeight)));
    const __m128i right = _mm_mullo_epi32(
        pixelAt(row + std::size_t { span.right } * kChannels), _mm_set1_epi32(static_cast<int>(span.rightWeight)));
    return _mm_add_epi32(_mm_mullo_epi32(whole, wholeWeight), _mm_add_epi32(left, right));
}

// ---- SSE4.1 ----

template <int Rows> struct Sse41RowGroup {
    ORVENTO_SSE41 static void add(std::uint16_t *sums, const std::uint8_t *rows, std::size_t stride, std::size_t i,
        std::size_t length, bool fresh)
    {
        for (; i + 16 <= length; i += 16) {
            __m128i low = _mm_setzero_si128(), high = _mm_setzero_si128();
            // Unrolled, so that the sums stay in their registers.
#pragma GCC unroll 8
            for (int r = 0; r < Rows; ++r) {
                const std::uint8_t *in = rows + static_cast<std::size_t>(r) * stride + i;
                low = _mm_add_epi16(low, _mm_cvtepu8_epi16(_mm_loadl_epi64(reinterpret_cast<const __m128i *>(in))));
                high = _mm_add_epi16(
                    high, _mm_cvtepu8_epi16(_mm_loadl_epi64(reinterpret_cast<const __m128i *>(in + 8))));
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

ORVENTO_SSE41 void addRowsSse41(
    std::uint16_t *sums, const std::uint8_t *rows, std::size_t stride, int count, std::size_t length, bool fresh)
{
    addRowsInGroups<Sse41RowGroup>(sums, rows, stride, count, length, fresh);
}

// The sum of `count` pixels from p on, per channel.
template <typename Value> ORVENTO_SSE41_INLINE __m128i runSumSse41(const Value *p, std::size_t count)
{
    __m128i first = _mm_setzero_si128(), second = _mm_setzero_si128();
    std::size_t i = 0;
    for (; i + 2 <= count; i += 2) {
        first = _mm_add_epi32(first, pixelAt(p + i * kChannels));
        second = _mm_add_epi32(second, pixelAt(p + (i + 1) * kChannels));
    }
    if (i < count)
        first = _mm_add_epi32(first, pixelAt(p + i * kChannels));
    return _mm_add_epi32(first, second);
}

// The AVX2 row pass in 128-bit halves: the sums of a span are channels 0
// and 1, 2 and 3.
ORVENTO_SSE41 void rowPassSse41(const RowPass &pass)
{
    const __m128i wholeWeight = _mm_set1_epi32(static_cast<int>(pass.wholeWeight));
    const __m128i recentWeight = _mm_set1_epi64x(pass.recentWeight);
    const __m128i splitWeight = _mm_set1_epi64x(pass.splitWeight);
    const __m128i restWeight = _mm_set1_epi64x(pass.restWeight);
    const DoubleDivision division(pass.out ? pass.total : 1);
    const __m128i exponent = _mm_set1_epi64x(division.exponent);
    const __m128d offset = _mm_set1_pd(division.offset);
    const __m128d reciprocal = _mm_set1_pd(division.reciprocal);
    for (std::size_t t = 0; t < pass.spans.size(); ++t) {
        const ColumnSpan &span = pass.spans[t];
        auto *slot = reinterpret_cast<__m128i *>(pass.sums + t * kChannels);
        __m128i low = _mm_loadu_si128(slot);
        __m128i high = _mm_loadu_si128(slot + 1);
        const std::size_t first = std::size_t { span.wholeBegin } * kChannels;
        const std::size_t count = span.wholeEnd - span.wholeBegin;
        if (pass.recent) {
            const __m128i a = across(pass.recent, span, runSumSse41(pass.recent + first, count), wholeWeight);
            low = _mm_add_epi64(low, _mm_mul_epu32(_mm_cvtepu32_epi64(a), recentWeight));
            high = _mm_add_epi64(high, _mm_mul_epu32(_mm_cvtepu32_epi64(_mm_srli_si128(a, 8)), recentWeight));
        }
        __m128i restLow = _mm_setzero_si128(), restHigh = _mm_setzero_si128();
        if (pass.split) {
            const __m128i a = across(pass.split, span, runSumSse41(pass.split + first, count), wholeWeight);
            const __m128i a01 = _mm_cvtepu32_epi64(a);
            const __m128i a23 = _mm_cvtepu32_epi64(_mm_srli_si128(a, 8));
            low = _mm_add_epi64(low, _mm_mul_epu32(a01, splitWeight));
            high = _mm_add_epi64(high, _mm_mul_epu32(a23, splitWeight));
            restLow = _mm_mul_epu32(a01, restWeight);
            restHigh = _mm_mul_epu32(a23, restWeight);
        }
        if (!pass.out) {
            _mm_storeu_si128(slot, low);
            _mm_storeu_si128(slot + 1, high);
            continue;
        }
        _mm_storeu_si128(slot, restLow);
        _mm_storeu_si128(slot + 1, restHigh);
        const __m128d n01 = _mm_sub_pd(_mm_castsi128_pd(_mm_or_si128(low, exponent)), offset);
        const __m128d n23 = _mm_sub_pd(_mm_castsi128_pd(_mm_or_si128(high, exponent)), offset);
        const __m128i words = _mm_unpacklo_epi64(
            _mm_cvttpd_epi32(_mm_mul_pd(n01, reciprocal)), _mm_cvttpd_epi32(_mm_mul_pd(n23, reciprocal)));
        const __m128i packed = _mm_packus_epi16(_mm_packus_epi32(words, words), _mm_setzero_si128());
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
            __m256i group = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i *>(rows + i)));
            for (int r = 1; r < Rows; ++r)
                group = _mm256_add_epi16(group,
                    _mm256_cvtepu8_epi16(_mm_loadu_si128(
                        reinterpret_cast<const __m128i *>(rows + static_cast<std::size_t>(r) * stride + i))));
            auto *sum = reinterpret_cast<__m256i *>(sums + i);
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

// Two neighbouring pixels, widened to 32-bit lanes.
ORVENTO_AVX2_INLINE __m256i pixelPairAvx2(const std::uint16_t *p)
{
    return _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i *>(p)));
}
ORVENTO_AVX2_INLINE __m256i pixelPairAvx2(const std::uint8_t *p)
{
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
        sum = _mm_add_epi32(sum, pixelAt(p + i * kChannels));
    return sum;
}

// A row scaled across into one pixel, 32 bits a channel.
template <typename Value>
ORVENTO_AVX2_INLINE __m128i acrossAvx2(const Value *row, const ColumnSpan &span, __m128i wholeWeight)
{
    return across(row, span,
        runSumAvx2(row + std::size_t { span.wholeBegin } * kChannels, span.wholeEnd - span.wholeBegin), wholeWeight);
}

// 32-bit lanes times a 32-bit weight, as four 64-bit lanes in channel order.
ORVENTO_AVX2_INLINE __m256i weightedAvx2(__m128i values, __m256i weight)
{
    return _mm256_mul_epu32(_mm256_cvtepu32_epi64(values), weight);
}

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
        _mm256_storeu_si256(slot, rest);
        const __m256d n = _mm256_sub_pd(_mm256_castsi256_pd(_mm256_or_si256(sum, exponent)), offset);
        const __m128i words = _mm256_cvttpd_epi32(_mm256_mul_pd(n, reciprocal));
        const __m128i packed = _mm_packus_epi16(_mm_packus_epi32(words, words), _mm_setzero_si128());
        const auto pixel = static_cast<std::uint32_t>(_mm_cvtsi128_si32(packed));
        std::memcpy(pass.out + t * kChannels, &pixel, sizeof pixel);
    }
}

bool runsSse41()
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("sse4.1");
}

bool runsAvx2()
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");
}

constexpr Kernels kSse41 { "sse41", runsSse41, addRowsSse41, rowPassSse41 };
constexpr Kernels kAvx2 { "avx2", runsAvx2, addRowsAvx2, rowPassAvx2 };

} // namespace

const Kernels *sse41Kernels()
{
    return &kSse41;
}

const Kernels *avx2Kernels()
{
    return &kAvx2;
}

} // namespace formats::scaling

#else

namespace formats::scaling {

const Kernels *sse41Kernels()
{
    return nullptr;
}

const Kernels *avx2Kernels()
{
    return nullptr;
}

} // namespace formats::scaling

#endif
