#include "toolkit/x11_window.h"

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QGuiApplication>
#include <QHash>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <QWindow>
#include <algorithm>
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
            "_NET_WM_STATE",
            "_NET_WM_STATE_SKIP_PAGER",
            "_NET_WM_STATE_SKIP_TASKBAR",
            "_NET_WM_USER_TIME",
            "_NET_WM_WINDOW_TYPE",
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
// request for a window's frame, whether it frames a stand-in window, and
// the frames it gave.
struct ManagerKnowledge {
    xcb_window_t manager = XCB_WINDOW_NONE;
    bool answers = false;
    bool framesStandIns = false;
    bool boxesByDecorations = false;
    QHash<xcb_window_t, QMargins> frames;
    QHash<int, QMargins> framesOfKind; // by Qt::WindowType
};

ManagerKnowledge &knowledge()
{
    static ManagerKnowledge known;
    return known;
}

// The name the window manager gives itself on its check window.
QString managerName(xcb_connection_t *c, xcb_window_t manager)
{
    ReplyPtr<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        c, xcb_get_property(c, 0, manager, atom(c, "_NET_WM_NAME"), atom(c, "UTF8_STRING"), 0, 64), nullptr));
    if (!reply || reply->format != 8)
        return {};
    return QString::fromUtf8(
        static_cast<const char *>(xcb_get_property_value(reply.get())), xcb_get_property_value_length(reply.get()));
}

// Whether the window manager draws a minimise box only where the Motif
// decorations (icewm) or its own button layout (mutter, GNOME Shell) ask
// for one, whatever the functions allow; KWin and xfwm4 draw one wherever
// minimising is allowed.
bool drawsBoxesByDecorations(const QString &name)
{
    return name.startsWith(QLatin1String("IceWM")) || name == QLatin1String("Mutter")
        || name == QLatin1String("GNOME Shell");
}

// What is known, for the window manager that runs now: a new one (or none)
// is asked about afresh.
ManagerKnowledge &knowledgeOfManager(xcb_connection_t *c)
{
    ManagerKnowledge &known = knowledge();
    const xcb_window_t manager = liveManager(c);
    if (manager != known.manager) {
        known = ManagerKnowledge();
        known.manager = manager;
        const bool live = manager != XCB_WINDOW_NONE;
        known.answers = live && managerSupports(c, "_NET_REQUEST_FRAME_EXTENTS");
        known.framesStandIns = live && !known.answers;
        known.boxesByDecorations = live && drawsBoxesByDecorations(managerName(c, manager));
    }
    return known;
}

// A connection of our own for waiting on the window manager's answers (Qt's
// reads its events on a thread of its own); none when it cannot be made.
xcb_connection_t *ownConnection()
{
    static xcb_connection_t *own = nullptr;
    if (!own) {
        own = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(own)) {
            xcb_disconnect(own);
            own = nullptr;
        }
    }
    return own;
}

// Waits on `own`, which selected property changes on `window`, until the
// window manager sets the window's frame extents, at most `limit`.
std::optional<QMargins> waitForFrameExtents(xcb_connection_t *own, xcb_window_t window, std::chrono::milliseconds limit)
{
    const xcb_atom_t property = atom(own, "_NET_FRAME_EXTENTS");
    std::optional<QMargins> extents;
    const auto deadline = std::chrono::steady_clock::now() + limit;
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
    return extents;
}

// The frame a live window manager would put round the unmapped `window`,
// asked of it with _NET_REQUEST_FRAME_EXTENTS. Its answer is the property
// it sets on the window, waited for at most a quarter of a second. A window
// manager that once let that time pass is not asked again; a frame it gave
// is remembered for the window.
std::optional<QMargins> askFrameExtents(xcb_connection_t *c, xcb_window_t window)
{
    ManagerKnowledge &known = knowledgeOfManager(c);
    if (auto frame = known.frames.constFind(window); frame != known.frames.constEnd())
        return *frame;
    if (!known.answers)
        return std::nullopt;
    xcb_connection_t *own = ownConnection();
    if (!own) {
        known.answers = false;
        return std::nullopt;
    }
    // What Qt has written of the window (its size hints) reaches the
    // server before the window manager reads it for its answer.
    xcb_flush(c);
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

    const std::optional<QMargins> extents = waitForFrameExtents(own, window, std::chrono::milliseconds(250));
    const uint32_t nothing = 0;
    xcb_change_window_attributes(own, window, XCB_CW_EVENT_MASK, &nothing);
    xcb_flush(own);
    if (extents)
        known.frames.insert(window, *extents);
    else
        known.answers = false;
    return extents;
}

// Copies property `name` of `from` (on Qt's connection) to `to` (on ours).
void copyProperty(xcb_connection_t *c, xcb_window_t from, xcb_connection_t *own, xcb_window_t to, xcb_atom_t name)
{
    ReplyPtr<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(c, xcb_get_property(c, 0, from, name, XCB_GET_PROPERTY_TYPE_ANY, 0, 1024), nullptr));
    if (!reply || reply->type == XCB_ATOM_NONE || reply->format == 0)
        return;
    const int length = xcb_get_property_value_length(reply.get());
    xcb_change_property(own, XCB_PROP_MODE_REPLACE, to, name, reply->type, reply->format,
        uint32_t(length / (reply->format / 8)), xcb_get_property_value(reply.get()));
}

// The frame a window manager that cannot be asked puts round windows like
// the unmapped `window`, learnt from a stand-in: a window of the same size
// with the same type, class, owner, caption and title-bar hints, mapped
// minimised and left out of taskbars and pagers, so that it is framed but
// never drawn. It is destroyed once the window manager has set its frame
// extents, or after half a second; a window manager that lets that time
// pass is not tried again.
std::optional<QMargins> frameOfStandIn(xcb_connection_t *c, QWidget *window)
{
    ManagerKnowledge &known = knowledgeOfManager(c);
    if (!known.framesStandIns)
        return std::nullopt;
    xcb_connection_t *own = ownConnection();
    if (!own) {
        known.framesStandIns = false;
        return std::nullopt;
    }
    const auto real = xcb_window_t(window->winId());
    const xcb_window_t standIn = xcb_generate_id(own);
    const qreal ratio = window->windowHandle() ? window->windowHandle()->devicePixelRatio() : 1.0;
    const uint32_t propertyChanges = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(own, XCB_COPY_FROM_PARENT, standIn, rootOf(own), 0, 0,
        uint16_t(std::max(1, qRound(window->width() * ratio))), uint16_t(std::max(1, qRound(window->height() * ratio))),
        0, XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &propertyChanges);
    for (const char *name : { "_NET_WM_WINDOW_TYPE", "_MOTIF_WM_HINTS", "_NET_WM_NAME" })
        copyProperty(c, real, own, standIn, atom(c, name));
    for (const xcb_atom_t name : { XCB_ATOM_WM_CLASS, XCB_ATOM_WM_NAME, XCB_ATOM_WM_NORMAL_HINTS })
        copyProperty(c, real, own, standIn, name);
    // Qt names the owner only when it maps the window.
    if (const QWindow *owner = window->windowHandle() ? window->windowHandle()->transientParent() : nullptr) {
        const auto ownerId = xcb_window_t(owner->winId());
        xcb_change_property(
            own, XCB_PROP_MODE_REPLACE, standIn, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 32, 1, &ownerId);
    }
    // WM_HINTS: flags (the state), input, initial state (iconic).
    constexpr uint32_t StateHint = 2, IconicState = 3;
    const uint32_t hints[9] = { StateHint, 0, IconicState, 0, 0, 0, 0, 0, 0 };
    xcb_change_property(own, XCB_PROP_MODE_REPLACE, standIn, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 32, 9, hints);
    const xcb_atom_t states[2] = { atom(c, "_NET_WM_STATE_SKIP_TASKBAR"), atom(c, "_NET_WM_STATE_SKIP_PAGER") };
    xcb_change_property(own, XCB_PROP_MODE_REPLACE, standIn, atom(c, "_NET_WM_STATE"), XCB_ATOM_ATOM, 32, 2, states);
    const uint32_t neverActivated = 0;
    xcb_change_property(
        own, XCB_PROP_MODE_REPLACE, standIn, atom(c, "_NET_WM_USER_TIME"), XCB_ATOM_CARDINAL, 32, 1, &neverActivated);
    xcb_map_window(own, standIn);
    xcb_flush(own);

    const std::optional<QMargins> extents = waitForFrameExtents(own, standIn, std::chrono::milliseconds(500));
    xcb_destroy_window(own, standIn);
    xcb_flush(own);
    if (!extents)
        known.framesStandIns = false;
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
    // Minimising stays allowed where that draws no box, so that the
    // taskbar of such a window manager minimises the program too.
    const bool minimising = minimisable || knowledgeOfManager(c).boxesByDecorations;
    const quint32 hints[5] = {
        HintFunctions | HintDecorations,
        FuncMove | (minimising ? FuncMinimize : 0) | (closeBox ? FuncClose : 0),
        DecorBorder | DecorTitle,
        0,
        0,
    };
    const xcb_atom_t motif = atom(c, "_MOTIF_WM_HINTS");
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, xcb_window_t(window->winId()), motif, motif, 32, 5, hints);
    xcb_flush(c);
}

void setFixedFrame(QWidget *window)
{
    xcb_connection_t *c = connection();
    if (!c)
        return;
    const auto id = xcb_window_t(window->winId());
    const xcb_atom_t motif = atom(c, "_MOTIF_WM_HINTS");
    ReplyPtr<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(c, xcb_get_property(c, 0, id, motif, motif, 0, 5), nullptr));
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) != 20)
        return;
    quint32 hints[5];
    std::memcpy(hints, xcb_get_property_value(reply.get()), sizeof hints);
    // Functions listed one by one (not "all but"): resizing taken out.
    constexpr quint32 HintFunctions = 1, FuncAll = 1, FuncResize = 2;
    if (!(hints[0] & HintFunctions) || (hints[1] & FuncAll) || !(hints[1] & FuncResize))
        return;
    hints[1] &= ~FuncResize;
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, motif, motif, 32, 5, hints);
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
    if (!extents) {
        if (auto learnt = knowledge().framesOfKind.constFind(kind); learnt != knowledge().framesOfKind.constEnd())
            extents = *learnt;
        else if ((extents = frameOfStandIn(c, window)))
            knowledge().framesOfKind.insert(kind, *extents);
    }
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
