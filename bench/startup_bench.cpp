// Times two programs from exec to the first paint of their first window,
// seen from the X server: the window's MapNotify (of its frame, under a
// window manager) and the first DamageNotify of its contents after it. The
// programs run in turn, A B then B A, for the given number of pairs after
// one pair that is not counted; the ratios A / B are taken pair by pair.
//
// usage: orvento_startup_bench [--pairs N] [--rss] PROGRAM_A PROGRAM_B
//
// Run it on the display the programs are to use (DISPLAY). --rss also reads
// each program's resident memory half a second after its first paint.
// Both programs get QT_QPA_PLATFORM=xcb.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <optional>
#include <poll.h>
#include <set>
#include <signal.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>
#include <xcb/xcb.h>
#include <xcb/xcbext.h>

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start, Clock::time_point end)
{
    return std::chrono::duration<double, std::milli>(end - start).count();
}

// The two requests of the DAMAGE extension we need, written out by hand:
// the extension's client library is not among the build's dependencies.
xcb_extension_t damageExtension = { "DAMAGE", 0 };

struct DamageQueryVersionRequest {
    uint8_t majorOpcode;
    uint8_t minorOpcode;
    uint16_t length;
    uint32_t clientMajor;
    uint32_t clientMinor;
};

struct DamageCreateRequest {
    uint8_t majorOpcode;
    uint8_t minorOpcode;
    uint16_t length;
    uint32_t damage;
    uint32_t drawable;
    uint8_t level;
    uint8_t pad[3];
};

struct DamageNotifyEvent {
    uint8_t responseType;
    uint8_t level;
    uint16_t sequence;
    uint32_t drawable;
    uint32_t damage;
    uint32_t timestamp;
    uint8_t rest[20];
};

constexpr uint8_t DamageReportNonEmpty = 3;

template <class Request> unsigned sendDamageRequest(xcb_connection_t *c, uint8_t opcode, Request &request, bool isVoid)
{
    iovec parts[4];
    parts[2].iov_base = &request;
    parts[2].iov_len = sizeof request;
    parts[3].iov_base = nullptr;
    parts[3].iov_len = 0;
    xcb_protocol_request_t info { 2, &damageExtension, opcode, uint8_t(isVoid ? 1 : 0) };
    return xcb_send_request(c, isVoid ? 0 : XCB_REQUEST_CHECKED, parts + 2, &info);
}

struct Run {
    double map = 0;
    double paint = 0;
    double rssMb = 0;
};

class Watcher {
public:
    Watcher()
    {
        c_ = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(c_))
            fail("cannot open the display");
        root_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
        const xcb_query_extension_reply_t *damage = xcb_get_extension_data(c_, &damageExtension);
        if (!damage || !damage->present)
            fail("the X server has no DAMAGE extension");
        damageEvent_ = damage->first_event;
        DamageQueryVersionRequest version { 0, 0, 0, 1, 1 };
        free(xcb_wait_for_reply(c_, sendDamageRequest(c_, 0, version, false), nullptr));
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(c_, root_, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(c_);
    }

    ~Watcher() { xcb_disconnect(c_); }

    Run time(const char *program, bool rss)
    {
        drain();
        windows_.clear();
        frames_.clear();
        std::optional<uint32_t> mapped;
        Run run;
        const Clock::time_point start = Clock::now();
        const pid_t pid = fork();
        if (pid == 0) {
            execl(program, program, static_cast<char *>(nullptr));
            _exit(127);
        }
        if (pid < 0)
            fail("fork failed");
        const Clock::time_point deadline = start + std::chrono::seconds(20);
        while (run.paint == 0) {
            xcb_generic_event_t *event = next(deadline);
            if (!event) {
                kill(pid, SIGKILL);
                waitpid(pid, nullptr, 0);
                fail((std::string(program) + " showed no painted window within 20 s").c_str());
            }
            const Clock::time_point now = Clock::now();
            const uint8_t type = event->response_type & 0x7f;
            if (type == XCB_CREATE_NOTIFY) {
                auto *e = reinterpret_cast<xcb_create_notify_event_t *>(event);
                if (e->parent == root_ && !e->override_redirect) {
                    windows_.insert(e->window);
                    DamageCreateRequest create { 0, 0, 0, xcb_generate_id(c_), e->window, DamageReportNonEmpty, {} };
                    sendDamageRequest(c_, 1, create, true);
                    xcb_flush(c_);
                }
            } else if (type == XCB_REPARENT_NOTIFY) {
                auto *e = reinterpret_cast<xcb_reparent_notify_event_t *>(event);
                if (windows_.count(e->window))
                    frames_[e->parent] = e->window;
            } else if (type == XCB_MAP_NOTIFY && !mapped) {
                auto *e = reinterpret_cast<xcb_map_notify_event_t *>(event);
                if (auto frame = frames_.find(e->window); frame != frames_.end())
                    mapped = frame->second;
                else if (windows_.count(e->window))
                    mapped = e->window;
                if (mapped)
                    run.map = msSince(start, now);
            } else if (type == damageEvent_) {
                auto *e = reinterpret_cast<DamageNotifyEvent *>(event);
                if (mapped && e->drawable == *mapped)
                    run.paint = msSince(start, now);
            }
            free(event);
        }
        if (rss) {
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            run.rssMb = residentMb(pid);
        }
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
        return run;
    }

private:
    [[noreturn]] static void fail(const char *what)
    {
        std::fprintf(stderr, "orvento_startup_bench: %s\n", what);
        std::exit(1);
    }

    static double residentMb(pid_t pid)
    {
        std::ifstream status("/proc/" + std::to_string(pid) + "/status");
        for (std::string line; std::getline(status, line);)
            if (line.rfind("VmRSS:", 0) == 0)
                return std::atof(line.c_str() + 6) / 1024.0;
        return 0;
    }

    xcb_generic_event_t *next(Clock::time_point deadline)
    {
        for (;;) {
            if (xcb_generic_event_t *event = xcb_poll_for_event(c_))
                return event;
            if (xcb_connection_has_error(c_))
                fail("lost the display");
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            if (left.count() <= 0)
                return nullptr;
            pollfd fd { xcb_get_file_descriptor(c_), POLLIN, 0 };
            poll(&fd, 1, int(left.count()));
        }
    }

    // Events of the run before (its windows' destruction, a window
    // manager's clean-up) are not this run's.
    void drain()
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr));
        while (xcb_generic_event_t *event = xcb_poll_for_event(c_))
            free(event);
    }

    xcb_connection_t *c_ = nullptr;
    xcb_window_t root_ = 0;
    uint8_t damageEvent_ = 0;
    std::set<uint32_t> windows_;
    std::map<uint32_t, uint32_t> frames_;
};

struct Spread {
    double min, median, max;
};

Spread spread(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    const double median = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    return { values.front(), median, values.back() };
}

void print(const char *what, const std::vector<double> &values, const char *unit)
{
    const Spread s = spread(values);
    std::printf("  %-22s min %8.3f  median %8.3f  max %8.3f %s\n", what, s.min, s.median, s.max, unit);
}

std::string loadAverage()
{
    std::ifstream file("/proc/loadavg");
    std::string one, five, fifteen;
    file >> one >> five >> fifteen;
    return one + " " + five + " " + fifteen;
}

} // namespace

int main(int argc, char **argv)
{
    int pairs = 30;
    bool rss = false;
    std::vector<const char *> programs;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--pairs") == 0 && i + 1 < argc)
            pairs = std::max(1, std::atoi(argv[++i]));
        else if (std::strcmp(argv[i], "--rss") == 0)
            rss = true;
        else
            programs.push_back(argv[i]);
    }
    if (programs.size() != 2) {
        std::fprintf(stderr, "usage: orvento_startup_bench [--pairs N] [--rss] PROGRAM_A PROGRAM_B\n");
        return 2;
    }
    setenv("QT_QPA_PLATFORM", "xcb", 1);

    Watcher watcher;
    std::printf("A: %s\nB: %s\nload average before: %s\n", programs[0], programs[1], loadAverage().c_str());
    watcher.time(programs[0], false); // not counted: caches warmed
    watcher.time(programs[1], false);
    std::vector<double> mapA, mapB, paintA, paintB, mapRatio, paintRatio, rssA, rssB;
    for (int i = 0; i < pairs; ++i) {
        Run a, b;
        if (i % 2 == 0) {
            a = watcher.time(programs[0], rss);
            b = watcher.time(programs[1], rss);
        } else {
            b = watcher.time(programs[1], rss);
            a = watcher.time(programs[0], rss);
        }
        mapA.push_back(a.map);
        mapB.push_back(b.map);
        paintA.push_back(a.paint);
        paintB.push_back(b.paint);
        mapRatio.push_back(a.map / b.map);
        paintRatio.push_back(a.paint / b.paint);
        rssA.push_back(a.rssMb);
        rssB.push_back(b.rssMb);
    }
    std::printf("load average after: %s\n%d pairs:\n", loadAverage().c_str(), pairs);
    print("A map", mapA, "ms");
    print("B map", mapB, "ms");
    print("A first paint", paintA, "ms");
    print("B first paint", paintB, "ms");
    print("map ratio A/B", mapRatio, "");
    print("first paint ratio A/B", paintRatio, "");
    if (rss) {
        print("A resident", rssA, "MB");
        print("B resident", rssB, "MB");
    }
    return 0;
}
