// What the windows ask of the window manager, on a real X server with no
// window manager (x11_window_test.sh gives the test an Xvfb display of its
// own): the test plays the window manager's part on the root window, one
// that answers, one that never does, one that cannot be asked (it frames a
// stand-in, or never does), and one that ended and left its properties
// behind.

#include "toolkit/x11_window.h"

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>
#include <array>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <poll.h>
#include <thread>
#include <vector>
#include <xcb/xcb.h>

using namespace vcl;

namespace {

struct FakeManager : testing::Test {
    xcb_connection_t *c = xcb_connect(nullptr, nullptr);
    xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;

    void SetUp() override
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "needs the X11 platform (run through x11_window_test.sh)";
        ASSERT_FALSE(xcb_connection_has_error(c));
        // Requests sent to the root window come to us, as to a window manager.
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_generic_error_t *error
            = xcb_request_check(c, xcb_change_window_attributes_checked(c, root, XCB_CW_EVENT_MASK, &mask));
        ASSERT_EQ(error, nullptr) << "another window manager runs on this display";
        // Asked while none runs, the toolkit forgets the window manager of
        // the test before (the next one may get the same window id).
        QWidget window;
        window.winId();
        x11::frameExtents(&window);
    }

    ~FakeManager() override
    {
        xcb_delete_property(c, root, atom("_NET_SUPPORTING_WM_CHECK"));
        xcb_delete_property(c, root, atom("_NET_SUPPORTED"));
        sync();
        xcb_disconnect(c);
    }

    xcb_atom_t atom(const char *name)
    {
        xcb_intern_atom_reply_t *reply
            = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(strlen(name)), name), nullptr);
        const xcb_atom_t result = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return result;
    }

    void sync() { std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr)); }

    // The check window of a window manager that supports frame requests
    // (or, with `asked` false, does not).
    xcb_window_t announce(bool asked = true)
    {
        const xcb_window_t check = xcb_generate_id(c);
        xcb_create_window(c, XCB_COPY_FROM_PARENT, check, root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
            XCB_COPY_FROM_PARENT, 0, nullptr);
        const xcb_atom_t name = atom("_NET_SUPPORTING_WM_CHECK");
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, check, name, XCB_ATOM_WINDOW, 32, 1, &check);
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, root, name, XCB_ATOM_WINDOW, 32, 1, &check);
        const xcb_atom_t supported = atom(asked ? "_NET_REQUEST_FRAME_EXTENTS" : "_NET_WM_NAME");
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, root, atom("_NET_SUPPORTED"), XCB_ATOM_ATOM, 32, 1, &supported);
        sync();
        return check;
    }

    // The frame requests that reached the root window since the last call.
    std::vector<xcb_window_t> requests()
    {
        sync();
        std::vector<xcb_window_t> windows;
        const xcb_atom_t request = atom("_NET_REQUEST_FRAME_EXTENTS");
        while (xcb_generic_event_t *event = xcb_poll_for_event(c)) {
            const auto *message = reinterpret_cast<xcb_client_message_event_t *>(event);
            if ((event->response_type & 0x7f) == XCB_CLIENT_MESSAGE && message->type == request)
                windows.push_back(message->window);
            std::free(event);
        }
        return windows;
    }

    // The windows whose mapping reached the root window since the last call.
    std::vector<xcb_window_t> mapRequests()
    {
        sync();
        std::vector<xcb_window_t> windows;
        while (xcb_generic_event_t *event = xcb_poll_for_event(c)) {
            if ((event->response_type & 0x7f) == XCB_MAP_REQUEST)
                windows.push_back(reinterpret_cast<xcb_map_request_event_t *>(event)->window);
            std::free(event);
        }
        return windows;
    }

    // Property `name` of `window` as 32-bit values.
    std::vector<uint32_t> property(xcb_window_t window, const char *name) { return property(window, atom(name)); }
    std::vector<uint32_t> property(xcb_window_t window, xcb_atom_t name)
    {
        xcb_get_property_reply_t *reply = xcb_get_property_reply(
            c, xcb_get_property(c, 0, window, name, XCB_GET_PROPERTY_TYPE_ANY, 0, 64), nullptr);
        std::vector<uint32_t> values;
        if (reply && reply->format == 32) {
            const auto *v = static_cast<const uint32_t *>(xcb_get_property_value(reply));
            values.assign(v, v + xcb_get_property_value_length(reply) / 4);
        }
        std::free(reply);
        return values;
    }

    // What a stand-in window said of itself when it asked to be mapped.
    struct StandIn {
        xcb_window_t window = XCB_WINDOW_NONE;
        std::vector<uint32_t> hints, states, userTime, motif, type, owner;
    };

    // A thread that hands the events reaching the root window to `handle`
    // until it has taken one (returns true), or none came for five seconds.
    template <class Handle> std::thread onNextEvent(Handle handle)
    {
        return std::thread([this, handle] {
            for (;;) {
                pollfd fd { xcb_get_file_descriptor(c), POLLIN, 0 };
                xcb_generic_event_t *event = xcb_poll_for_event(c);
                if (!event) {
                    if (poll(&fd, 1, 5000) <= 0)
                        return;
                    continue;
                }
                const bool taken = handle(event);
                std::free(event);
                if (taken)
                    return;
            }
        });
    }

    // Sets the frame's left, right, top and bottom on `window`.
    void setFrame(xcb_window_t window, std::array<uint32_t, 4> frame)
    {
        xcb_change_property(
            c, XCB_PROP_MODE_REPLACE, window, atom("_NET_FRAME_EXTENTS"), XCB_ATOM_CARDINAL, 32, 4, frame.data());
        xcb_flush(c);
    }

    // Frames the next window mapped as a window manager does that cannot be
    // asked: by setting its frame extents once it is managed.
    std::thread frameNextMapped(std::array<uint32_t, 4> frame, StandIn &seen)
    {
        return onNextEvent([this, frame, &seen](const xcb_generic_event_t *event) {
            if ((event->response_type & 0x7f) != XCB_MAP_REQUEST)
                return false;
            const xcb_window_t window = reinterpret_cast<const xcb_map_request_event_t *>(event)->window;
            seen = { window, property(window, XCB_ATOM_WM_HINTS), property(window, "_NET_WM_STATE"),
                property(window, "_NET_WM_USER_TIME"), property(window, "_MOTIF_WM_HINTS"),
                property(window, "_NET_WM_WINDOW_TYPE"), property(window, XCB_ATOM_WM_TRANSIENT_FOR) };
            setFrame(window, frame);
            return true;
        });
    }

    // Answers the next frame request as a window manager does: with the
    // frame on the window.
    std::thread answerNextRequest(std::array<uint32_t, 4> frame)
    {
        const xcb_atom_t request = atom("_NET_REQUEST_FRAME_EXTENTS");
        return onNextEvent([this, frame, request](const xcb_generic_event_t *event) {
            const auto *message = reinterpret_cast<const xcb_client_message_event_t *>(event);
            if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE || message->type != request)
                return false;
            setFrame(message->window, frame);
            return true;
        });
    }

    bool exists(xcb_window_t window)
    {
        xcb_get_geometry_reply_t *reply = xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr);
        std::free(reply);
        return reply != nullptr;
    }

    // Whether `window` is gone within two seconds: the toolkit destroys it
    // on a connection of its own, whose requests the server may take after
    // ours.
    bool destroyedSoon(xcb_window_t window)
    {
        for (int i = 0; i < 200 && exists(window); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return !exists(window);
    }
};

TEST_F(FakeManager, AnEndedWindowManagerIsNotAskedNorWaitedFor)
{
    const xcb_window_t check = announce();
    xcb_destroy_window(c, check);
    sync();

    QWidget window;
    window.winId();
    EXPECT_EQ(x11::frameExtents(&window), std::nullopt);
    EXPECT_TRUE(requests().empty());
}

TEST_F(FakeManager, TheFrameIsTakenFromTheAnswerAndRemembered)
{
    announce();
    QWidget window;
    const auto id = xcb_window_t(window.winId());
    std::thread manager = answerNextRequest({ 1, 2, 3, 4 });
    const std::optional<QMargins> frame = x11::frameExtents(&window);
    manager.join();
    EXPECT_EQ(frame, QMargins(1, 3, 2, 4)); // left, top, right, bottom
    EXPECT_EQ(requests(), std::vector<xcb_window_t>()); // the thread took the one request

    // Gone from the window (as when a window manager withdraws it), the
    // frame is still known without asking again.
    xcb_delete_property(c, id, atom("_NET_FRAME_EXTENTS"));
    sync();
    EXPECT_EQ(x11::frameExtents(&window), QMargins(1, 3, 2, 4));
    EXPECT_TRUE(requests().empty());
}

TEST_F(FakeManager, AWindowManagerThatNeverAnswersIsAskedOnce)
{
    announce();
    QWidget first;
    const auto firstId = xcb_window_t(first.winId());
    EXPECT_EQ(x11::frameExtents(&first), std::nullopt);
    EXPECT_EQ(requests(), std::vector<xcb_window_t>({ firstId }));

    QWidget second;
    second.winId();
    EXPECT_EQ(x11::frameExtents(&second), std::nullopt);
    EXPECT_EQ(x11::frameExtents(&first), std::nullopt);
    EXPECT_TRUE(requests().empty());
}

TEST_F(FakeManager, AWindowManagerThatCannotBeAskedFramesAStandInOncePerKind)
{
    announce(false);
    QWidget owner;
    owner.winId();
    QWidget window(nullptr, Qt::Dialog);
    const auto id = xcb_window_t(window.winId());
    window.windowHandle()->setTransientParent(owner.windowHandle());
    x11::setTitleBar(&window, false);

    StandIn seen;
    std::thread manager = frameNextMapped({ 1, 2, 30, 4 }, seen);
    const std::optional<QMargins> frame = x11::frameExtents(&window);
    manager.join();
    EXPECT_EQ(frame, QMargins(1, 30, 2, 4));
    EXPECT_TRUE(requests().empty()) << "a window manager that does not list the request was sent it";

    // A window of its own, mapped minimised (WM_HINTS' state flag and
    // initial state), off the taskbar and pager, never activated, with the
    // real window's type, title-bar hints and owner; gone once it told.
    ASSERT_NE(seen.window, id);
    ASSERT_GE(seen.hints.size(), 3U);
    EXPECT_TRUE(seen.hints[0] & 2);
    EXPECT_EQ(seen.hints[2], 3U);
    EXPECT_EQ(
        seen.states, std::vector<uint32_t>({ atom("_NET_WM_STATE_SKIP_TASKBAR"), atom("_NET_WM_STATE_SKIP_PAGER") }));
    EXPECT_EQ(seen.userTime, std::vector<uint32_t>({ 0 }));
    EXPECT_EQ(seen.motif, property(id, "_MOTIF_WM_HINTS"));
    EXPECT_FALSE(seen.type.empty());
    EXPECT_EQ(seen.type, property(id, "_NET_WM_WINDOW_TYPE"));
    EXPECT_EQ(seen.owner, std::vector<uint32_t>({ uint32_t(owner.winId()) }));
    EXPECT_TRUE(destroyedSoon(seen.window));

    // Another window of the kind takes the frame without a stand-in; a
    // window of another kind has one of its own.
    QWidget second(nullptr, Qt::Dialog);
    second.winId();
    EXPECT_EQ(x11::frameExtents(&second), QMargins(1, 30, 2, 4));
    EXPECT_TRUE(mapRequests().empty());

    QWidget tool(nullptr, Qt::Tool);
    tool.winId();
    manager = frameNextMapped({ 1, 1, 20, 1 }, seen);
    EXPECT_EQ(x11::frameExtents(&tool), QMargins(1, 20, 1, 1));
    manager.join();
    EXPECT_TRUE(destroyedSoon(seen.window));
}

TEST_F(FakeManager, AWindowManagerThatNeverFramesAStandInIsTriedOnce)
{
    announce(false);
    QWidget first;
    first.winId();
    EXPECT_EQ(x11::frameExtents(&first), std::nullopt);
    const std::vector<xcb_window_t> mapped = mapRequests();
    ASSERT_EQ(mapped.size(), 1U);
    EXPECT_TRUE(destroyedSoon(mapped[0]));

    QWidget second(nullptr, Qt::Dialog);
    second.winId();
    EXPECT_EQ(x11::frameExtents(&second), std::nullopt);
    EXPECT_TRUE(mapRequests().empty());
}

} // namespace
