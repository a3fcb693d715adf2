#include "toolkit/x11_window.h"

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QGuiApplication>
#include <QHash>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <QWindow>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <poll.h>
#include <xcb/xcb.h>

namespace vcl::x11 {

namespace {

xcb_connection_t *connection()
{
    // Only the X11 platform talks to a window manager (the offscreen one
    // may sit on an X display too, for OpenGL).
    if (!qGuiApp || QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    auto *app = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return app ? app->connection() : nullptr;
}

struct FreeReply {
    void operator()(void *reply) const { std::free(reply); }
};
template <class Reply> using ReplyPtr = std::unique_ptr<Reply, FreeReply>;

xcb_atom_t atom(xcb_connection_t *c, const char *name)
{
    static QHash<QByteArray, xcb_atom_t> known;
    if (known.isEmpty()) {
        // Every name this file uses, asked for in one round trip.
        static const char *const names[] = {
            "UTF8_STRING",
            "_MOTIF_WM_HINTS",
            "_NET_FRAME_EXTENTS",
            "_NET_REQUEST_FRAME_EXTENTS",
            "_NET_SUPPORTED",
            "_NET_SUPPORTING_WM_CHECK",
            "_NET_WM_ICON_NAME",
            "_NET_WM_NAME",
        };
        xcb_intern_atom_cookie_t cookies[std::size(names)];
        for (std::size_t i = 0; i < std::size(names); ++i)
            cookies[i] = xcb_intern_atom(c, 0, uint16_t(strlen(names[i])), names[i]);
        for (std::size_t i = 0; i < std::size(names); ++i) {
            ReplyPtr<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(c, cookies[i], nullptr));
            known.insert(QByteArray(names[i]), reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE));
        }
    }
    const QByteArray key(name);
    if (auto it = known.constFind(key); it != known.constEnd())
        return *it;
    ReplyPtr<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, key.size(), key.constData()), nullptr));
    const xcb_atom_t result = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    known.insert(key, result);
    return result;
}

xcb_window_t rootOf(xcb_connection_t *c)
{
    return xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
}

// The window manager's check window, if one runs: the root window names it
// and it names itself. A window manager that ended leaves the root's
// properties behind, naming a window that no longer exists.
xcb_window_t liveManager(xcb_connection_t *c)
{
    const xcb_atom_t check = atom(c, "_NET_SUPPORTING_WM_CHECK");
    const auto windowIn = [&](xcb_window_t window) -> xcb_window_t {
        ReplyPtr<xcb_get_property_reply_t> reply(
            xcb_get_property_reply(c, xcb_get_property(c, 0, window, check, XCB_ATOM_WINDOW, 0, 1), nullptr));
        if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) != 4)
            return XCB_WINDOW_NONE;
        return *static_cast<const xcb_window_t *>(xcb_get_property_value(reply.get()));
    };
    const xcb_window_t manager = windowIn(rootOf(c));
    return manager != XCB_WINDOW_NONE && windowIn(manager) == manager ? manager : xcb_window_t(XCB_WINDOW_NONE);
}

// Whether the running window manager lists `feature` in _NET_SUPPORTED.
bool managerSupports(xcb_connection_t *c, const char *feature)
{
    ReplyPtr<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        c, xcb_get_property(c, 0, rootOf(c), atom(c, "_NET_SUPPORTED"), XCB_ATOM_ATOM, 0, 4096), nullptr));
    if (!reply || reply->format != 32)
        return false;
    const auto *atoms = static_cast<const xcb_atom_t *>(xcb_get_property_value(reply.get()));
    const int count = xcb_get_property_value_length(reply.get()) / 4;
    const xcb_atom_t wanted = atom(c, feature);
    for (int i = 0; i < count; ++i)
        if (atoms[i] == wanted)
            return true;
    return false;
}

std::optional<QMargins> readFrameExtents(xcb_connection_t *c, xcb_window_t window)
{
    ReplyPtr<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        c, xcb_get_property(c, 0, window, atom(c, "_NET_FRAME_EXTENTS"), XCB_ATOM_CARDINAL, 0, 4), nullptr));
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) != 16)
        return std::nullopt;
    const auto *v = static_cast<const quint32 *>(xcb_get_property_value(reply.get()));
    // left, right, top, bottom
    return QMargins(int(v[0]), int(v[2]), int(v[1]), int(v[3]));
}

// What is known of the running window manager: whether it answers a
// request for a window's frame, and the frames it gave.
struct ManagerKnowledge {
    xcb_window_t manager = XCB_WINDOW_NONE;
    bool answers = false;
    QHash<xcb_window_t, QMargins> frames;
    QHash<int, QMargins> framesOfKind; // by Qt::WindowType
};

ManagerKnowledge &knowledge()
{
    static ManagerKnowledge known;
    return known;
}

// The frame a live window manager would put round the unmapped `window`,
// asked of it with _NET_REQUEST_FRAME_EXTENTS. Its answer is the property
// it sets on the window; the change is waited for on a connection of our
// own (Qt's reads its events on a thread of its own), at most a tenth of a
// second. A window manager that once let that time pass is not asked again;
// a frame it gave is remembered for the window.
std::optional<QMargins> askFrameExtents(xcb_connection_t *c, xcb_window_t window)
{
    ManagerKnowledge &known = knowledge();
    const xcb_window_t manager = liveManager(c);
    if (manager != known.manager) {
        known = ManagerKnowledge();
        known.manager = manager;
        known.answers = manager != XCB_WINDOW_NONE && managerSupports(c, "_NET_REQUEST_FRAME_EXTENTS");
    }
    if (auto frame = known.frames.constFind(window); frame != known.frames.constEnd())
        return *frame;
    if (!known.answers)
        return std::nullopt;

    static xcb_connection_t *own = nullptr;
    if (!own) {
        own = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(own)) {
            xcb_disconnect(own);
            own = nullptr;
            known.answers = false;
            return std::nullopt;
        }
    }
    const xcb_atom_t property = atom(c, "_NET_FRAME_EXTENTS");
    const uint32_t propertyChanges = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(own, window, XCB_CW_EVENT_MASK, &propertyChanges);
    // Sent after the selection, on the same connection: the answer cannot
    // come before we listen for it.
    xcb_client_message_event_t request {};
    request.response_type = XCB_CLIENT_MESSAGE;
    request.format = 32;
    request.window = window;
    request.type = atom(c, "_NET_REQUEST_FRAME_EXTENTS");
    xcb_send_event(own, 0, rootOf(own), XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
        reinterpret_cast<const char *>(&request));
    xcb_flush(own);

    std::optional<QMargins> extents;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(100);
    while (!extents && !xcb_connection_has_error(own)) {
        std::unique_ptr<xcb_generic_event_t, FreeReply> event(xcb_poll_for_event(own));
        if (!event) {
            const auto left
                = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0)
                break;
            pollfd fd { xcb_get_file_descriptor(own), POLLIN, 0 };
            poll(&fd, 1, int(left.count()) + 1);
            continue;
        }
        if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
            continue;
        const auto *change = reinterpret_cast<const xcb_property_notify_event_t *>(event.get());
        if (change->window == window && change->atom == property && change->state == XCB_PROPERTY_NEW_VALUE)
            extents = readFrameExtents(own, window);
    }
    const uint32_t nothing = 0;
    xcb_change_window_attributes(own, window, XCB_CW_EVENT_MASK, &nothing);
    xcb_flush(own);
    if (extents)
        known.frames.insert(window, *extents);
    else
        known.answers = false;
    return extents;
}

void setText(xcb_connection_t *c, xcb_window_t window, xcb_atom_t property, const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    xcb_change_property(
        c, XCB_PROP_MODE_REPLACE, window, property, atom(c, "UTF8_STRING"), 8, utf8.size(), utf8.constData());
}

} // namespace

void setTitleBar(QWidget *window, bool closeBox, bool minimisable)
{
    xcb_connection_t *c = connection();
    if (!c)
        return;
    // The Motif hints: flags, functions, decorations, input mode, status.
    // Qt asks for a bare title bar with the functions alone, which leaves
    // window managers free to draw every box; the decorations say which.
    constexpr quint32 HintFunctions = 1, HintDecorations = 2;
    constexpr quint32 FuncMove = 4, FuncMinimize = 8, FuncClose = 32;
    constexpr quint32 DecorBorder = 2, DecorTitle = 8;
    const quint32 hints[5] = {
        HintFunctions | HintDecorations,
        FuncMove | (minimisable ? FuncMinimize : 0) | (closeBox ? FuncClose : 0),
        DecorBorder | DecorTitle,
        0,
        0,
    };
    const xcb_atom_t motif = atom(c, "_MOTIF_WM_HINTS");
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, xcb_window_t(window->winId()), motif, motif, 32, 5, hints);
    xcb_flush(c);
}

void setNames(QWidget *window, const QString &caption, const QString &iconName)
{
    xcb_connection_t *c = connection();
    if (!c)
        return;
    const auto id = xcb_window_t(window->winId());
    if (caption.isEmpty()) {
        setText(c, id, atom(c, "_NET_WM_NAME"), caption);
        setText(c, id, XCB_ATOM_WM_NAME, caption);
    }
    setText(c, id, atom(c, "_NET_WM_ICON_NAME"), iconName);
    setText(c, id, XCB_ATOM_WM_ICON_NAME, iconName);
    xcb_flush(c);
}

std::optional<QMargins> frameExtents(QWidget *window)
{
    xcb_connection_t *c = connection();
    if (!c)
        return std::nullopt;
    const auto id = xcb_window_t(window->winId());
    const int kind = int(window->windowType());
    // A frame drawn round a window is learnt for its kind; an answer for an
    // unmapped one is not, as it was not drawn.
    std::optional<QMargins> extents = readFrameExtents(c, id);
    if (extents) {
        knowledge().frames.insert(id, *extents);
        knowledge().framesOfKind.insert(kind, *extents);
    } else {
        extents = askFrameExtents(c, id);
    }
    if (auto learnt = knowledge().framesOfKind.constFind(kind);
        !extents && learnt != knowledge().framesOfKind.constEnd())
        extents = *learnt;
    if (!extents)
        return std::nullopt;
    // The window manager counts device pixels; our geometry is in Qt's.
    const qreal ratio = window->windowHandle() ? window->windowHandle()->devicePixelRatio() : 1.0;
    return QMargins(qRound(extents->left() / ratio), qRound(extents->top() / ratio), qRound(extents->right() / ratio),
        qRound(extents->bottom() / ratio));
}

namespace {

// Watches Qt's own connection for the window manager setting a window's
// frame extents, which it does once it has framed the window.
class FrameWatch : public QAbstractNativeEventFilter {
public:
    bool nativeEventFilter(const QByteArray &type, void *message, qintptr *) override
    {
        if (waiting.isEmpty() || type != "xcb_generic_event_t")
            return false;
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
            return false;
        const auto *change = reinterpret_cast<const xcb_property_notify_event_t *>(event);
        if (change->state != XCB_PROPERTY_NEW_VALUE || change->atom != frameAtom)
            return false;
        auto it = waiting.find(change->window);
        if (it == waiting.end())
            return false;
        Waiting framed = std::move(*it);
        waiting.erase(it);
        // Run once Qt has handled the event, not inside its dispatch; and
        // only while the window is being shown, not when a frame changes
        // later on (the visitor may have moved the window since).
        if (framed.window && std::chrono::steady_clock::now() < framed.until)
            QMetaObject::invokeMethod(framed.window, std::move(framed.run), Qt::QueuedConnection);
        return false;
    }

    struct Waiting {
        QPointer<QWidget> window;
        std::function<void()> run;
        std::chrono::steady_clock::time_point until;
    };
    QHash<xcb_window_t, Waiting> waiting;
    xcb_atom_t frameAtom = XCB_ATOM_NONE;
};

// Runs `framed` once, when the window manager has put its frame round the
// mapped `window`.
void whenFramed(QWidget *window, std::function<void()> framed)
{
    xcb_connection_t *c = connection();
    if (!c || liveManager(c) == XCB_WINDOW_NONE)
        return;
    static FrameWatch *watch = nullptr;
    if (!watch) {
        watch = new FrameWatch;
        watch->frameAtom = atom(c, "_NET_FRAME_EXTENTS");
        qGuiApp->installNativeEventFilter(watch);
    }
    watch->waiting.insert(xcb_window_t(window->winId()),
        FrameWatch::Waiting { window, std::move(framed), std::chrono::steady_clock::now() + std::chrono::seconds(2) });
}

} // namespace

QRect frameGeometry(QWidget *window)
{
    return window->geometry().marginsAdded(frameExtents(window).value_or(QMargins()));
}

void centreFrame(QWidget *window, const QRect &area, std::function<void()> again)
{
    const std::optional<QMargins> known = frameExtents(window);
    const QMargins frame = known.value_or(QMargins());
    QRect framed = QRect(QPoint(0, 0), window->size()).marginsAdded(frame);
    framed.moveCenter(area.center());
    window->setGeometry(QRect(framed.topLeft() + QPoint(frame.left(), frame.top()), window->size()));
    if (!known && again)
        whenFramed(window, std::move(again));
}

} // namespace vcl::x11
