// Times the town window's photo path on the real windows against a bare
// libjpeg decode of the same file, interleaved photo by photo:
//   open/<size>: Form2->fill(t), show, and the events of the first paint up
//     to the end of Image1's paint (the window paints its controls in
//     stacking order; the rest of the window is also reported);
//   next/<size>: the "next" command and Image1's repaint.
// Each sample is divided by the bare decode taken right beside it; the
// medians and 95th percentiles of times and ratios end up as counters and
// in a table after the run. Run with QT_QPA_PLATFORM=offscreen;
// --kernels=NAME forces a kernel set of the scaler (portable, sse41, avx2).

#include "app/startup.h"
#include "bench/bench_kernels.h"
#include "bench/bench_photos.h"
#include "toolkit/application.h"
#include "toolkit/image.h"
#include "toolkit/speed_button.h"
#include "ui/main.h"
#include "ui/pics.h"

#include <QApplication>
#include <QEvent>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <jpeglib.h>
#include <map>
#include <memory>
#include <stdexcept>

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The yardstick: plain libjpeg at its default settings, full size, into
// 32-bit pixels in a buffer taken once outside the timing. With
// `repeatedChroma`, at the one setting the photo path changes for a photo it
// shrinks fourfold or more: the second yardstick, for what the path itself
// adds.
class BareDecoder {
public:
    explicit BareDecoder(std::size_t maxPixels)
        : pixels_(maxPixels)
    {
    }

    double decodeMs(const std::vector<std::uint8_t> &bytes, bool repeatedChroma = false)
    {
        const auto start = Clock::now();
        jpeg_decompress_struct info;
        jpeg_error_mgr errors;
        info.err = jpeg_std_error(&errors);
        jpeg_create_decompress(&info);
        jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
        jpeg_read_header(&info, TRUE);
        info.out_color_space = JCS_EXT_BGRA;
        info.do_fancy_upsampling = repeatedChroma ? FALSE : TRUE;
        jpeg_start_decompress(&info);
        if (std::size_t(info.output_width) * info.output_height > pixels_.size())
            throw std::runtime_error("bare decode buffer too small");
        while (info.output_scanline < info.output_height) {
            JSAMPROW rows[16];
            const JDIMENSION first = info.output_scanline;
            const JDIMENSION wanted = std::min<JDIMENSION>(16, info.output_height - first);
            for (JDIMENSION i = 0; i < wanted; ++i)
                rows[i] = reinterpret_cast<JSAMPROW>(pixels_.data() + std::size_t(first + i) * info.output_width);
            jpeg_read_scanlines(&info, rows, wanted);
        }
        jpeg_finish_decompress(&info);
        jpeg_destroy_decompress(&info);
        const double ms = msSince(start);
        benchmark::DoNotOptimize(pixels_.data());
        return ms;
    }

private:
    std::vector<std::uint32_t> pixels_;
};

// Watches every paint of the application: counts Image1's, to be sure each
// timed step really painted it, and notes when the paint after Image1's
// begins, which is when Image1's has ended.
class PaintWatch : public QObject {
public:
    QObject *photo = nullptr;
    int paints = 0;
    bool inPhoto = false;
    Clock::time_point photoStart;
    Clock::time_point photoDone;
    // With ORVENTO_BENCH_TRACE set: when each paint began, and of what.
    bool tracing = false;
    std::vector<std::pair<Clock::time_point, QString>> trace;

protected:
    bool eventFilter(QObject *target, QEvent *event) override
    {
        if (event->type() != QEvent::Paint)
            return false;
        if (tracing)
            trace.emplace_back(Clock::now(),
                target->objectName().isEmpty() ? QString::fromLatin1(target->metaObject()->className())
                                               : target->objectName());
        if (inPhoto) {
            photoDone = Clock::now();
            inPhoto = false;
        }
        if (target == photo) {
            ++paints;
            inPhoto = true;
            photoStart = Clock::now();
        }
        return false;
    }
};

struct Samples {
    std::vector<double> bare;
    std::vector<double> ours;
    std::vector<double> fill; // open: the fill alone
    std::vector<double> window; // open: until the whole window is painted
    std::vector<double> show; // open: from the end of the fill to the start of Image1's paint
    std::vector<double> ratio;
    std::vector<double> same; // the bare decode at the photo path's settings
    std::vector<double> sameRatio;
    double target = 0;

    void add(double oursMs, double bareMs, double sameMs)
    {
        bare.push_back(bareMs);
        ours.push_back(oursMs);
        ratio.push_back(oursMs / bareMs);
        same.push_back(sameMs);
        sameRatio.push_back(oursMs / sameMs);
    }
};

double percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    // Nearest rank.
    const auto rank = static_cast<std::size_t>(std::max(1.0, std::ceil(p * double(v.size()))));
    return v[std::min(rank, v.size()) - 1];
}

struct Fixture {
    bench::PhotoSet large;
    bench::PhotoSet small;
    std::unique_ptr<bench::DataFolder> folder;
    std::unique_ptr<BareDecoder> bare;
    PaintWatch counter;
    std::map<std::string, Samples> results;
};

Fixture *fixture = nullptr;

constexpr int kLargeTown = 2; // Углич, 10 photos
constexpr int kSmallTown = 13; // Рыбинск, 10 photos
// A page with an author's description (a table, pictures) opens within
// this much of the same page with the demo's short one.
constexpr double kDescribedPageTarget = 1.2;

const bench::PhotoSet &photosOf(int tag)
{
    return tag == kLargeTown ? fixture->large : fixture->small;
}

// The two yardsticks of sample i, one right before it and the other right
// after, in turn.
struct Yardsticks {
    int sample;
    const std::vector<std::uint8_t> &photo;
    double bare = 0;
    double same = 0;

    void before() { take(sample % 2 == 0); }
    void after() { take(sample % 2 == 1); }

private:
    void take(bool plain)
    {
        if (plain)
            bare = fixture->bare->decodeMs(photo);
        else
            same = fixture->bare->decodeMs(photo, true);
    }
};

void settle()
{
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void record(benchmark::State &state, const std::string &name, Samples &s)
{
    state.counters["bare_med_ms"] = percentile(s.bare, 0.5);
    state.counters["ours_med_ms"] = percentile(s.ours, 0.5);
    state.counters["ours_p95_ms"] = percentile(s.ours, 0.95);
    state.counters["ratio_med"] = percentile(s.ratio, 0.5);
    state.counters["ratio_p95"] = percentile(s.ratio, 0.95);
    state.counters["same_med_ms"] = percentile(s.same, 0.5);
    state.counters["ratio_same_med"] = percentile(s.sameRatio, 0.5);
    if (!s.fill.empty()) {
        state.counters["fill_med_ms"] = percentile(s.fill, 0.5);
        state.counters["window_med_ms"] = percentile(s.window, 0.5);
        state.counters["show_med_ms"] = percentile(s.show, 0.5);
    }
    auto &all = fixture->results[name];
    all.target = s.target;
    all.bare.insert(all.bare.end(), s.bare.begin(), s.bare.end());
    all.ours.insert(all.ours.end(), s.ours.begin(), s.ours.end());
    all.ratio.insert(all.ratio.end(), s.ratio.begin(), s.ratio.end());
    all.same.insert(all.same.end(), s.same.begin(), s.same.end());
    all.sameRatio.insert(all.sameRatio.end(), s.sameRatio.begin(), s.sameRatio.end());
    all.fill.insert(all.fill.end(), s.fill.begin(), s.fill.end());
    all.window.insert(all.window.end(), s.window.begin(), s.window.end());
    all.show.insert(all.show.end(), s.show.begin(), s.show.end());
}

void checkPainted(int before, const char *what)
{
    if (fixture->counter.paints == before)
        throw std::runtime_error(std::string("Image1 was not painted by ") + what);
}

// Shows the town window and returns once its first paint, the whole
// window with Image1 in it, is done: the offscreen platform exposes a
// window shown anew through its event queue, as a real one does.
// Returns when Image1's paint ended.
Clock::time_point showAndPaint(int before)
{
    Form2->show();
    for (int spins = 0; fixture->counter.paints == before; ++spins) {
        if (spins == 1000)
            throw std::runtime_error("the town window was never painted");
        QCoreApplication::processEvents();
    }
    if (fixture->counter.inPhoto) { // painted last
        fixture->counter.photoDone = Clock::now();
        fixture->counter.inPhoto = false;
    }
    return fixture->counter.photoDone;
}

// Prints, for one more open, when each control's paint began after the
// start of the fill: where the time before the photo's paint goes.
void traceOneOpen(int tag, const bench::PhotoSet &photos)
{
    PaintWatch &watch = fixture->counter;
    watch.trace.clear();
    watch.tracing = true;
    const auto start = Clock::now();
    Form2->fill(tag);
    const auto filled = Clock::now();
    showAndPaint(watch.paints);
    const auto done = Clock::now();
    watch.tracing = false;
    Form2->hide();
    settle();
    auto ms = [&](Clock::time_point t) { return std::chrono::duration<double, std::milli>(t - start).count(); };
    std::fprintf(stderr, "trace of one open of town %d (%dx%d): fill ends at %.2f ms\n", tag, photos.width,
        photos.height, ms(filled));
    for (const auto &[when, what] : watch.trace)
        std::fprintf(stderr, "  %7.2f ms  paint %s\n", ms(when), qPrintable(what));
    std::fprintf(stderr, "  %7.2f ms  all painted\n", ms(done));
}

// One town opened on a different first photo each time; with a
// description, that file is the town's for the while.
void BM_Open(benchmark::State &state, int tag, double target, const std::string &name, const char *description)
{
    const bench::PhotoSet &photos = photosOf(tag);
    if (description)
        fixture->folder->useDescription(tag, std::string(ORVENTO_CORPUS_DIR "/") + description);
    Samples s;
    s.target = target;
    int i = 0;
    for (auto _ : state) {
        const int photo = i % static_cast<int>(photos.paths.size());
        fixture->folder->arrange(tag, photos, photo);
        settle();
        Yardsticks yardsticks { i, photos.bytes[photo] };
        yardsticks.before();
        const int before = fixture->counter.paints;
        const auto start = Clock::now();
        Form2->fill(tag);
        const double fill = msSince(start);
        const auto photoDone = showAndPaint(before);
        const double window = msSince(start);
        const double ours = std::chrono::duration<double, std::milli>(photoDone - start).count();
        yardsticks.after();
        state.SetIterationTime(ours / 1000);
        Form2->hide();
        settle();
        s.add(ours, yardsticks.bare, yardsticks.same);
        s.fill.push_back(fill);
        s.window.push_back(window);
        s.show.push_back(std::chrono::duration<double, std::milli>(fixture->counter.photoStart - start).count() - fill);
        ++i;
    }
    record(state, name, s);
    if (qEnvironmentVariableIsSet("ORVENTO_BENCH_TRACE"))
        traceOneOpen(tag, photos);
    if (description)
        fixture->folder->useDescription(tag, {});
}

// Steps through a town; at its last photo it is reopened (untimed) with
// the photos rotated, so every photo is stepped to.
void BM_Next(benchmark::State &state, int tag, double target, const std::string &name, const char *)
{
    const bench::PhotoSet &photos = photosOf(tag);
    const int n = bench::DataFolder::photoCount(tag);
    Samples s;
    s.target = target;
    int round = 0;
    auto reopen = [&] {
        Form2->hide();
        fixture->folder->arrange(tag, photos, round);
        settle();
        Form2->fill(tag);
        showAndPaint(fixture->counter.paints);
        settle();
    };
    reopen();
    int i = 0;
    for (auto _ : state) {
        if (!Form2->BitBtn2->Enabled()) {
            ++round;
            reopen();
        }
        const int k = Form2->Image1->Tag; // shown now; the next is k + 1
        const auto photo = static_cast<std::size_t>(round + k) % photos.paths.size();
        Yardsticks yardsticks { i, photos.bytes[photo] };
        yardsticks.before();
        const int before = fixture->counter.paints;
        const auto start = Clock::now();
        Form2->Action2Execute(nullptr);
        Form2->Image1->repaint();
        const double ours = msSince(start);
        checkPainted(before, "next");
        if (Form2->Image1->Tag != k + 1)
            throw std::runtime_error("the next command did not step");
        yardsticks.after();
        state.SetIterationTime(ours / 1000);
        settle();
        s.add(ours, yardsticks.bare, yardsticks.same);
        ++i;
        (void)n;
    }
    Form2->hide();
    settle();
    record(state, name, s);
}

void printSummary(const char *kernels)
{
    std::printf("\nscaler kernels: %s\n", kernels);
    std::printf("%-10s %7s %9s %9s %9s %9s %9s %7s %4s %9s %10s %9s %9s %10s\n", "case", "samples", "bare med",
        "ours med", "ours p95", "ratio med", "ratio p95", "target", "met", "same med", "same ratio", "fill med",
        "show med", "window med");
    for (const auto &[name, s] : fixture->results) {
        if (s.target == 0)
            continue; // a page against its normal open, below
        const double ratio = percentile(s.ratio, 0.5);
        std::printf("%-10s %7zu %7.1fms %7.1fms %7.1fms %9.3f %9.3f %7.2f %4s", name.c_str(), s.ours.size(),
            percentile(s.bare, 0.5), percentile(s.ours, 0.5), percentile(s.ours, 0.95), ratio,
            percentile(s.ratio, 0.95), s.target, ratio <= s.target ? "yes" : "NO");
        std::printf(" %7.1fms %10.3f", percentile(s.same, 0.5), percentile(s.sameRatio, 0.5));
        if (s.fill.empty())
            std::printf("\n");
        else
            std::printf(" %7.1fms %7.1fms %8.1fms\n", percentile(s.fill, 0.5), percentile(s.show, 0.5),
                percentile(s.window, 0.5));
    }
    std::printf("ours: open = fill + show until Image1's paint ends; next = the command + Image1's repaint.\n"
                "ratio: ours / the bare decode of the same photo taken beside it. same: the bare decode with\n"
                "the chroma repeated, as the photo path decodes these photos; same ratio: ours / that one.\n"
                "show: from the end of the fill to the start of Image1's paint. window: open until the whole\n"
                "town window is painted.\n");
    // An author's description on the same page: its open against the
    // page's open with the demo's description.
    for (const auto &[name, s] : fixture->results) {
        if (s.target != 0)
            continue;
        const auto normalRun = fixture->results.find(name.substr(0, name.find('+')));
        if (normalRun == fixture->results.end() || normalRun->second.ours.empty()) {
            std::printf("%s: the normal page's case was not run beside it\n", name.c_str());
            continue;
        }
        const Samples &normal = normalRun->second;
        const double ours = percentile(s.ours, 0.5) / percentile(normal.ours, 0.5);
        const double window = percentile(s.window, 0.5) / percentile(normal.window, 0.5);
        std::printf("%s: ours med %.2fms (p95 %.2fms), window med %.2fms; of the normal page's: ours %.3f, window "
                    "%.3f (target %.2f: %s)\n",
            name.c_str(), percentile(s.ours, 0.5), percentile(s.ours, 0.95), percentile(s.window, 0.5), ours, window,
            kDescribedPageTarget, std::max(ours, window) <= kDescribedPageTarget ? "met" : "NOT met");
    }
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const char *kernels = bench::forcedKernels(argc, argv);
    benchmark::Initialize(&argc, argv);
    QApplication app(argc, argv);
    vcl::TApplication application;
    application.Initialize();

    Fixture f;
    fixture = &f;
    std::fprintf(stderr, "making or reading the cached photos...\n");
    f.large = bench::cameraPhotos(4000, 3000, 10, 1000);
    f.small = bench::cameraPhotos(1600, 1200, 10, 2000);
    f.folder = std::make_unique<bench::DataFolder>();
    f.bare = std::make_unique<BareDecoder>(std::size_t(4000) * 3000);

    startBrochure(application);
    Form1->Show();
    settle();
    f.counter.photo = Form2->Image1;
    app.installEventFilter(&f.counter);

    const struct {
        const char *name;
        void (*run)(benchmark::State &, int, double, const std::string &, const char *);
        int tag;
        double target; // 0: against the same case without the description
        int iterations;
        const char *description = nullptr; // the town's description, from the authors' documents
    } cases[] = {
        { "open/12MP", BM_Open, kLargeTown, 1.15, 30 },
        { "next/12MP", BM_Next, kLargeTown, 1.15, 45 },
        { "open/2MP", BM_Open, kSmallTown, 1.25, 30 },
        { "next/2MP", BM_Next, kSmallTown, 1.25, 45 },
        { "open/2MP+pandoc", BM_Open, kSmallTown, 0, 30, "pandoc-docx.rtf" },
        { "open/2MP+writer", BM_Open, kSmallTown, 0, 30, "lo-writer-odt.rtf" },
    };
    for (const auto &c : cases) {
        const std::string name = c.name;
        benchmark::RegisterBenchmark(c.name,
            [run = c.run, tag = c.tag, target = c.target, name, description = c.description](
                benchmark::State &state) { run(state, tag, target, name, description); })
            ->UseManualTime()
            ->Iterations(c.iterations)
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::RunSpecifiedBenchmarks();
    printSummary(kernels);
    benchmark::Shutdown();
    return 0;
}
