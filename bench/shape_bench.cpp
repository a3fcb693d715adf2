// Times the worst shapes a bitmap may have within the pixel limit on the
// road the brochure gives it: read, then scaled to the arms frame (114 x
// 125) or the photo frame (285 x 225). Each file is a 1 KB RLE bitmap that
// declares its size and ends at once, the rest of the picture taking the
// first palette colour. Besides the time, each case reports the peak of the
// heap it took (everything allocated through operator new during the case,
// the decoded picture included) and the scaler's share of it.
//
// --kernels=NAME forces a kernel set of the scaler (portable, sse41, avx2).

#include "bench/bench_kernels.h"
#include "formats/bmp_reader.h"
#include "formats/scale.h"
#include "tools/imagewrite/image_writer.h"

#include <algorithm>
#include <atomic>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <malloc.h>
#include <new>
#include <vector>

namespace {

// Heap in use and its peak, counted by the operators below.
std::atomic<std::int64_t> heapInUse { 0 };
std::atomic<std::int64_t> heapPeak { 0 };

void *allocate(std::size_t size)
{
    void *p = std::malloc(size == 0 ? 1 : size);
    if (!p)
        throw std::bad_alloc();
    const std::int64_t now = heapInUse += static_cast<std::int64_t>(malloc_usable_size(p));
    for (std::int64_t peak = heapPeak; now > peak && !heapPeak.compare_exchange_weak(peak, now);) { }
    return p;
}

void release(void *p)
{
    if (!p)
        return;
    heapInUse -= static_cast<std::int64_t>(malloc_usable_size(p));
    std::free(p);
}

// The peak of the heap above what was in use at the start.
class HeapWatch {
public:
    HeapWatch()
        : base_(heapInUse)
    {
        heapPeak = base_;
    }
    double peakMb() const { return static_cast<double>(heapPeak - base_) / (1024.0 * 1024.0); }

private:
    std::int64_t base_;
};

// An RLE8 bitmap of width x height whose data is one run of 200 pixels of
// colour 1 on the bottom row (cut to the width) and the end-of-bitmap code.
std::vector<std::uint8_t> tinyRleBitmap(int width, int height)
{
    std::vector<std::uint8_t> data = { static_cast<std::uint8_t>(std::min(width, 200)), 1, 0, 1 };
    const std::uint32_t offBits = 14 + 40 + 256 * 4;
    std::vector<std::uint8_t> out = { 'B', 'M' };
    imagewrite::put32(out, offBits + static_cast<std::uint32_t>(data.size()));
    imagewrite::put32(out, 0);
    imagewrite::put32(out, offBits);
    imagewrite::put32(out, 40);
    imagewrite::put32(out, static_cast<std::uint32_t>(width));
    imagewrite::put32(out, static_cast<std::uint32_t>(height));
    imagewrite::put16(out, 1);
    imagewrite::put16(out, 8);
    imagewrite::put32(out, 1); // RLE8
    imagewrite::put32(out, static_cast<std::uint32_t>(data.size()));
    imagewrite::put32(out, 2835);
    imagewrite::put32(out, 2835);
    imagewrite::put32(out, 256);
    imagewrite::put32(out, 0);
    for (std::uint32_t i = 0; i < 256; ++i)
        imagewrite::put32(out, 0x102030u + i * 0x010101u);
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

void BM_Shape(benchmark::State &state, int width, int height, int frameWidth, int frameHeight)
{
    const std::vector<std::uint8_t> file = tinyRleBitmap(width, height);
    double peak = 0, scalerPeak = 0;
    std::vector<double> readMs, scaleMs;
    for (auto _ : state) {
        const HeapWatch heap;
        const auto start = std::chrono::steady_clock::now();
        const formats::Raster picture = formats::readBitmap(file);
        const auto read = std::chrono::steady_clock::now();
        const HeapWatch scaling;
        const formats::Raster scaled = formats::scaleRaster(picture, frameWidth, frameHeight);
        benchmark::DoNotOptimize(scaled.pixels.data());
        const auto done = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(done - start).count());
        readMs.push_back(std::chrono::duration<double, std::milli>(read - start).count());
        scaleMs.push_back(std::chrono::duration<double, std::milli>(done - read).count());
        peak = std::max(peak, heap.peakMb());
        scalerPeak = std::max(scalerPeak, scaling.peakMb());
    }
    state.counters["read_med_ms"] = median(readMs);
    state.counters["scale_med_ms"] = median(scaleMs);
    state.counters["peak_MB"] = peak;
    state.counters["scaler_peak_MB"] = scalerPeak;
}

} // namespace

void *operator new(std::size_t size)
{
    return allocate(size);
}
void *operator new[](std::size_t size)
{
    return allocate(size);
}
void operator delete(void *p) noexcept
{
    release(p);
}
void operator delete[](void *p) noexcept
{
    release(p);
}
void operator delete(void *p, std::size_t) noexcept
{
    release(p);
}
void operator delete[](void *p, std::size_t) noexcept
{
    release(p);
}

int main(int argc, char **argv)
{
    const auto kernels = bench::forcedKernels(argc, argv);
    benchmark::Initialize(&argc, argv);
    const struct {
        const char *name;
        int width;
        int height;
    } shapes[] = {
        { "1x99999999", 1, 99'999'999 },
        { "99999999x1", 99'999'999, 1 },
        { "2x50000000", 2, 50'000'000 },
        { "3x33333333", 3, 33'333'333 },
        { "50000000x2", 50'000'000, 2 },
        { "126x793650", 126, 793'650 },
        { "793650x126", 793'650, 126 },
        { "10000x9999", 10'000, 9'999 },
    };
    const struct {
        const char *name;
        int width;
        int height;
    } frames[] = { { "arms", 114, 125 }, { "photo", 285, 225 } };
    for (const auto &shape : shapes) {
        for (const auto &frame : frames) {
            const std::string name = std::string("bitmap/") + shape.name + "/" + frame.name;
            benchmark::RegisterBenchmark(name.c_str(),
                [shape, frame](
                    benchmark::State &state) { BM_Shape(state, shape.width, shape.height, frame.width, frame.height); })
                ->UseManualTime()
                ->Iterations(3)
                ->Unit(benchmark::kMillisecond);
        }
    }
    std::fprintf(stderr, "scaler kernels: %s\n", kernels);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
