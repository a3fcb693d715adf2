// What the windows ask of the window manager, on a real X server with no
// window manager (x11_window_test.sh gives the test an Xvfb display of its
// own): the test plays the window manager's part on the root window, one
// that answers, one that never does, and one that ended and left its
// properties behind.

#include "toolkit/x11_window.h"

#include <QGuiApplication>
#include <QWidget>
#include <array>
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

    // The check window of a window manager that supports frame requests.
    xcb_window_t announce()
    {
        const xcb_window_t check = xcb_generate_id(c);
        xcb_create_window(c, XCB_COPY_FROM_PARENT, check, root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
            XCB_COPY_FROM_PARENT, 0, nullptr);
        const xcb_atom_t name = atom("_NET_SUPPORTING_WM_CHECK");
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, check, name, XCB_ATOM_WINDOW, 32, 1, &check);
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, root, name, XCB_ATOM_WINDOW, 32, 1, &check);
        const xcb_atom_t supported = atom("_NET_REQUEST_FRAME_EXTENTS");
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

    // Answers the next frame request as a window manager does: with the
    // frame's left, right, top and bottom on the window.
    std::thread answerNextRequest(std::array<uint32_t, 4> frame)
    {
        const xcb_atom_t request = atom("_NET_REQUEST_FRAME_EXTENTS");
        const xcb_atom_t extents = atom("_NET_FRAME_EXTENTS");
        return std::thread([this, frame, request, extents] {
            for (;;) {
                pollfd fd { xcb_get_file_descriptor(c), POLLIN, 0 };
                xcb_generic_event_t *event = xcb_poll_for_event(c);
                if (!event) {
                    if (poll(&fd, 1, 5000) <= 0)
                        return;
                    continue;
                }
                const auto *message = reinterpret_cast<xcb_client_message_event_t *>(event);
                const bool asked = (event->response_type & 0x7f) == XCB_CLIENT_MESSAGE && message->type == request;
                const xcb_window_t window = message->window;
                std::free(event);
                if (asked) {
                    xcb_change_property(
                        c, XCB_PROP_MODE_REPLACE, window, extents, XCB_ATOM_CARDINAL, 32, 4, frame.data());
                    xcb_flush(c);
                    return;
                }
            }
        });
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

} // namespace
