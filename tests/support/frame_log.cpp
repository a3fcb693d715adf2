// Writes down every top-level window the X server shows, as the window
// manager creates, moves, maps and unmaps it (its frame, under a window
// manager), one line per event on standard output:
//   create WINDOW X Y WIDTH HEIGHT | configure WINDOW X Y WIDTH HEIGHT |
//   map WINDOW | unmap WINDOW | destroy WINDOW
// "ready" comes first, once the events are selected, so that a test can
// start its program knowing that nothing it maps is missed.
// usage: frame_log   (on $DISPLAY, until the display closes or it is ended)

#include <cstdio>
#include <cstdlib>
#include <xcb/xcb.h>

int main()
{
    xcb_connection_t *c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        std::fputs("frame_log: cannot open the display\n", stderr);
        return 1;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    if (xcb_generic_error_t *error
        = xcb_request_check(c, xcb_change_window_attributes_checked(c, root, XCB_CW_EVENT_MASK, &mask))) {
        std::free(error);
        std::fputs("frame_log: cannot watch the root window\n", stderr);
        return 1;
    }
    std::puts("ready");
    std::fflush(stdout);
    while (xcb_generic_event_t *event = xcb_wait_for_event(c)) {
        switch (event->response_type & 0x7f) {
        case XCB_CREATE_NOTIFY: {
            const auto *e = reinterpret_cast<const xcb_create_notify_event_t *>(event);
            if (e->parent == root)
                std::printf("create 0x%x %d %d %u %u\n", e->window, e->x, e->y, e->width, e->height);
            break;
        }
        case XCB_CONFIGURE_NOTIFY: {
            const auto *e = reinterpret_cast<const xcb_configure_notify_event_t *>(event);
            if (e->event == root)
                std::printf("configure 0x%x %d %d %u %u\n", e->window, e->x, e->y, e->width, e->height);
            break;
        }
        case XCB_MAP_NOTIFY: {
            const auto *e = reinterpret_cast<const xcb_map_notify_event_t *>(event);
            if (e->event == root)
                std::printf("map 0x%x\n", e->window);
            break;
        }
        case XCB_UNMAP_NOTIFY: {
            const auto *e = reinterpret_cast<const xcb_unmap_notify_event_t *>(event);
            if (e->event == root)
                std::printf("unmap 0x%x\n", e->window);
            break;
        }
        case XCB_DESTROY_NOTIFY: {
            const auto *e = reinterpret_cast<const xcb_destroy_notify_event_t *>(event);
            if (e->event == root)
                std::printf("destroy 0x%x\n", e->window);
            break;
        }
        default:
            break;
        }
        std::fflush(stdout);
        std::free(event);
    }
    xcb_disconnect(c);
    return 0;
}
