#include "platform/x11/X11WindowSystem.h"

#include "platform/TwipsScale.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <xcb/xcb.h>

namespace platform {
namespace {

xcb_connection_t* X11Connection() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

// The X window of the top-level `window`, made now if it has none yet. Never through
// QWidget::winId() on a window not yet made: that marks it as wanting a native window, and
// Qt then gives every child of its parent a native window too (the options dialog's tab
// page and buttons as X windows of their own, once the engine editor is placed over it).
// Made as showing it would make it, nothing else becomes native.
xcb_window_t XWindowOf(QWidget* window) {
    Q_ASSERT(window->isWindow());
    if (!window->internalWinId())
        window->createWinId();
    return static_cast<xcb_window_t>(window->internalWinId());
}

// The three atoms the strip's requests use, asked for together (one round trip to the X
// server instead of three, each a wait at start-up) and kept for the program's life.
struct NetAtoms {
    xcb_atom_t state = XCB_ATOM_NONE;
    xcb_atom_t skipTaskbar = XCB_ATOM_NONE;
    xcb_atom_t skipPager = XCB_ATOM_NONE;
};

// Asks for all the atoms in one round trip; XCB_ATOM_NONE for any the server refused.
template <std::size_t N>
std::array<xcb_atom_t, N> InternAtoms(xcb_connection_t* connection, const char* const (&names)[N]) {
    xcb_intern_atom_cookie_t cookies[N];
    for (std::size_t i = 0; i < N; ++i)
        cookies[i] =
            xcb_intern_atom(connection, 0, static_cast<uint16_t>(qstrlen(names[i])), names[i]);
    std::array<xcb_atom_t, N> found{};
    for (std::size_t i = 0; i < N; ++i) {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookies[i], nullptr);
        found[i] = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
    }
    return found;
}

const NetAtoms& Atoms(xcb_connection_t* connection) {
    static const NetAtoms atoms = [connection] {
        const char* const names[] = {"_NET_WM_STATE", "_NET_WM_STATE_SKIP_TASKBAR",
                                     "_NET_WM_STATE_SKIP_PAGER"};
        const auto found = InternAtoms(connection, names);
        return NetAtoms{found[0], found[1], found[2]};
    }();
    return atoms;
}

// The atoms of a start's activation, asked for when a later start first comes.
struct StartupAtoms {
    xcb_atom_t startupId = XCB_ATOM_NONE;
    xcb_atom_t utf8String = XCB_ATOM_NONE;
    xcb_atom_t activeWindow = XCB_ATOM_NONE;
    xcb_atom_t infoBegin = XCB_ATOM_NONE;
    xcb_atom_t info = XCB_ATOM_NONE;
};

const StartupAtoms& ActivationAtoms(xcb_connection_t* connection) {
    static const StartupAtoms atoms = [connection] {
        const char* const names[] = {"_NET_STARTUP_ID", "UTF8_STRING", "_NET_ACTIVE_WINDOW",
                                     "_NET_STARTUP_INFO_BEGIN", "_NET_STARTUP_INFO"};
        const auto found = InternAtoms(connection, names);
        return StartupAtoms{found[0], found[1], found[2], found[3], found[4]};
    }();
    return atoms;
}

xcb_window_t RootOf(xcb_connection_t* connection) {
    const xcb_setup_t* setup = xcb_get_setup(connection);
    return xcb_setup_roots_iterator(setup).data->root;
}

// _NET_FRAME_EXTENTS of the window (left, right, top, bottom, in device pixels), when set.
std::optional<QMargins> FrameExtentsOf(xcb_connection_t* connection, xcb_window_t window,
                                       xcb_atom_t extents) {
    const auto cookie = xcb_get_property(connection, 0, window, extents, XCB_ATOM_CARDINAL, 0, 4);
    xcb_get_property_reply_t* reply = xcb_get_property_reply(connection, cookie, nullptr);
    if (!reply)
        return std::nullopt;
    std::optional<QMargins> margins;
    if (reply->format == 32 && reply->type == XCB_ATOM_CARDINAL &&
        xcb_get_property_value_length(reply) == 4 * 4) {
        const auto* v = static_cast<const uint32_t*>(xcb_get_property_value(reply));
        margins = QMargins(int(v[0]), int(v[2]), int(v[1]), int(v[3]));
    }
    std::free(reply);
    return margins;
}

// Whether the running window manager lists `atom` in _NET_SUPPORTED.
bool WindowManagerSupports(xcb_connection_t* connection, xcb_atom_t supported, xcb_atom_t atom) {
    const auto cookie =
        xcb_get_property(connection, 0, RootOf(connection), supported, XCB_ATOM_ATOM, 0, 4096);
    xcb_get_property_reply_t* reply = xcb_get_property_reply(connection, cookie, nullptr);
    if (!reply)
        return false;
    bool found = false;
    if (reply->format == 32 && reply->type == XCB_ATOM_ATOM) {
        const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
        const int count = xcb_get_property_value_length(reply) / int(sizeof(xcb_atom_t));
        found = std::find(atoms, atoms + count, atom) != atoms + count;
    }
    std::free(reply);
    return found;
}

// Whether the X server is XWayland: a Wayland compositor's own server for X11 programs.
// XWayland 23.1 and later name themselves by an extension; the earlier ones (Debian 12's
// 22.1) only by their screens, which they call XWAYLAND0, XWAYLAND1 and so on.
bool IsXWayland(xcb_connection_t* connection) {
    const QList<QScreen*> screens = QGuiApplication::screens();
    if (std::any_of(screens.begin(), screens.end(), [](const QScreen* screen) {
            return screen->name().startsWith(QLatin1String("XWAYLAND"));
        }))
        return true;
    static const char name[] = "XWAYLAND";
    const auto cookie = xcb_query_extension(connection, sizeof name - 1, name);
    xcb_query_extension_reply_t* reply = xcb_query_extension_reply(connection, cookie, nullptr);
    const bool present = reply && reply->present;
    std::free(reply);
    return present;
}

// How often the button is looked at while the window manager makes a move.
constexpr int kMoveButtonWatchMs = 30;

// Whether the left button is down, asked of the X server: during a move the window manager
// makes, the program gets no mouse events.
bool LeftButtonDown() {
    xcb_connection_t* connection = X11Connection();
    if (!connection)
        return false;
    const auto cookie = xcb_query_pointer(connection, RootOf(connection));
    xcb_query_pointer_reply_t* reply = xcb_query_pointer_reply(connection, cookie, nullptr);
    const bool down = reply && (reply->mask & XCB_BUTTON_MASK_1) != 0;
    std::free(reply);
    return down;
}

// The frame the window manager puts, or will put, around `window`. A window manager that
// lists _NET_REQUEST_FRAME_EXTENTS among what it supports (openbox, mutter, kwin, xfwm4)
// answers that request by setting _NET_FRAME_EXTENTS on a window it has not framed yet, so
// a dialog can be placed by its whole frame before it is shown. It answers at once; a busy
// one is waited for up to half a second. Without the support, or an answer, no frame.
QMargins FrameOf(xcb_connection_t* connection, xcb_window_t window) {
    static const auto atoms = [connection] {
        const char* const names[] = {"_NET_REQUEST_FRAME_EXTENTS", "_NET_FRAME_EXTENTS",
                                     "_NET_SUPPORTED"};
        return InternAtoms(connection, names);
    }();
    const xcb_atom_t request = atoms[0];
    const xcb_atom_t extents = atoms[1];
    if (request == XCB_ATOM_NONE || extents == XCB_ATOM_NONE)
        return {};
    if (const auto known = FrameExtentsOf(connection, window, extents))
        return *known;
    if (!WindowManagerSupports(connection, atoms[2], request))
        return {};
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = request;
    xcb_send_event(connection, 0, RootOf(connection),
                   XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&event));
    xcb_flush(connection);
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 500) {
        if (const auto answer = FrameExtentsOf(connection, window, extents))
            return *answer;
        QThread::msleep(2);
    }
    return {};
}

// The EWMH way to change the state of a mapped window: ask the window manager.
void SendNetWmState(xcb_connection_t* connection, xcb_window_t window, bool add, xcb_atom_t first,
                    xcb_atom_t second) {
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = Atoms(connection).state;
    event.data.data32[0] = add ? 1 : 0;
    event.data.data32[1] = first;
    event.data.data32[2] = second;
    event.data.data32[3] = 1; // the request comes from a normal application
    xcb_send_event(connection, 0, RootOf(connection),
                   XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&event));
}

// Before a window is mapped its state is a property that the window manager reads when it
// maps it; Qt merges its own atoms into what is already there.
void SetUnmappedNetWmState(xcb_connection_t* connection, xcb_window_t window, bool add,
                           const QList<xcb_atom_t>& changed) {
    const xcb_atom_t property = Atoms(connection).state;
    QList<xcb_atom_t> atoms;
    const auto cookie = xcb_get_property(connection, 0, window, property, XCB_ATOM_ATOM, 0, 1024);
    if (xcb_get_property_reply_t* reply = xcb_get_property_reply(connection, cookie, nullptr)) {
        if (reply->format == 32 && reply->type == XCB_ATOM_ATOM) {
            const auto* data = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
            const int count = xcb_get_property_value_length(reply) / int(sizeof(xcb_atom_t));
            for (int i = 0; i < count; ++i)
                atoms.append(data[i]);
        }
        free(reply);
    }
    for (xcb_atom_t atom : changed) {
        atoms.removeAll(atom);
        if (add)
            atoms.append(atom);
    }
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, property, XCB_ATOM_ATOM, 32,
                        static_cast<uint32_t>(atoms.size()), atoms.constData());
}

// The X server time of the launcher's event, from the id's "_TIME<digits>" (0: none).
xcb_timestamp_t LauncherTime(const QByteArray& startupId) {
    const qsizetype mark = startupId.lastIndexOf("_TIME");
    if (mark < 0)
        return XCB_CURRENT_TIME;
    qsizetype end = mark + 5;
    while (end < startupId.size() && startupId.at(end) >= '0' && startupId.at(end) <= '9')
        ++end;
    bool ok = false;
    const qulonglong time = startupId.mid(mark + 5, end - mark - 5).toULongLong(&ok);
    return ok && time <= 0xFFFFFFFFu ? static_cast<xcb_timestamp_t>(time) : XCB_CURRENT_TIME;
}

// A startup-notification message: text in 20-byte pieces, the first of type
// _NET_STARTUP_INFO_BEGIN, to every client listening on the root window.
void SendStartupMessage(xcb_connection_t* connection, xcb_window_t sender, const QByteArray& text) {
    const StartupAtoms& atoms = ActivationAtoms(connection);
    const QByteArray message = text + '\0';
    for (qsizetype sent = 0; sent < message.size(); sent += 20) {
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 8;
        event.window = sender;
        event.type = sent == 0 ? atoms.infoBegin : atoms.info;
        const qsizetype piece = std::min<qsizetype>(message.size() - sent, 20);
        std::memcpy(event.data.data8, message.constData() + sent, size_t(piece));
        xcb_send_event(connection, 0, RootOf(connection), XCB_EVENT_MASK_PROPERTY_CHANGE,
                       reinterpret_cast<const char*>(&event));
    }
}

// A value of a startup-notification message, quoted, with quotes and backslashes escaped.
QByteArray Quoted(const QByteArray& value) {
    QByteArray quoted = "\"";
    for (const char c : value) {
        if (c == '"' || c == '\\')
            quoted += '\\';
        quoted += c;
    }
    return quoted + '"';
}

} // namespace

void BeginStartupActivation(QWidget* window, const QByteArray& startupId) {
    xcb_connection_t* connection = X11Connection();
    if (!connection || startupId.isEmpty())
        return;
    const StartupAtoms& atoms = ActivationAtoms(connection);
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, XWindowOf(window), atoms.startupId,
                        atoms.utf8String, 8, static_cast<uint32_t>(startupId.size()),
                        startupId.constData());
    xcb_flush(connection);
}

void EndStartupActivation(QWidget* window, const QByteArray& startupId) {
    xcb_connection_t* connection = X11Connection();
    if (!connection || startupId.isEmpty())
        return;
    const auto id = XWindowOf(window);
    if (const xcb_timestamp_t time = LauncherTime(startupId); time != XCB_CURRENT_TIME) {
        // Qt's own request carries the time of the last event this program saw, which a
        // window manager may find older than the user's last action elsewhere.
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = id;
        event.type = ActivationAtoms(connection).activeWindow;
        event.data.data32[0] = 1; // the request comes from a normal application
        event.data.data32[1] = time;
        xcb_send_event(connection, 0, RootOf(connection),
                       XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                       reinterpret_cast<const char*>(&event));
    }
    SendStartupMessage(connection, id, "remove: ID=" + Quoted(startupId));
    xcb_flush(connection);
}

TwipsScale X11WindowSystem::Twips() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return TwipsScale::ForDpi(96.0, 96.0);
    return TwipsScale::ForDpi(screen->logicalDotsPerInchX(), screen->logicalDotsPerInchY());
}

double X11WindowSystem::ScreenWidthTwips() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const int width = screen ? screen->geometry().width() : 0;
    return Twips().ToTwipsX(width);
}

bool X11WindowSystem::TrayAvailable() {
    return QSystemTrayIcon::isSystemTrayAvailable();
}

void X11WindowSystem::PlaceTopmost(QWidget* window, bool topmost, const QRect& geometry) {
    const Qt::WindowFlags flags = window->windowFlags().setFlag(Qt::WindowStaysOnTopHint, topmost);
    if (QWindow* handle = window->windowHandle();
        handle && window->testAttribute(Qt::WA_WState_Created)) {
        // QWidget::setWindowFlags would hide the window and map it again; telling the widget
        // and its native window separately makes xcb send the window manager one
        // _NET_WM_STATE request instead.
        window->overrideWindowFlags(flags);
        handle->setFlags(flags);
    } else {
        // Not created yet: the flag goes into the state the window is first mapped with.
        window->setWindowFlags(flags);
    }
    window->setGeometry(geometry);
}

void X11WindowSystem::MoveTo(QWidget* window, const QPoint& topLeft) {
    window->move(topLeft);
}

QPoint X11WindowSystem::PlaceOf(QWidget* window) {
    xcb_connection_t* connection = X11Connection();
    if (!connection || !window->testAttribute(Qt::WA_WState_Created))
        return window->pos();
    const auto cookie =
        xcb_translate_coordinates(connection, XWindowOf(window), RootOf(connection), 0, 0);
    xcb_translate_coordinates_reply_t* reply =
        xcb_translate_coordinates_reply(connection, cookie, nullptr);
    if (!reply)
        return window->pos();
    const qreal ratio = window->devicePixelRatioF();
    const QPoint inner(qRound(reply->dst_x / ratio), qRound(reply->dst_y / ratio));
    std::free(reply);
    // From the inner area's corner to the frame's, by the frame Qt knows.
    return inner - (window->geometry().topLeft() - window->frameGeometry().topLeft());
}

void X11WindowSystem::CentreOn(QWidget* window, const QRect& area) {
    QMargins frame;
    if (xcb_connection_t* connection = X11Connection()) {
        const QMargins device = FrameOf(connection, XWindowOf(window));
        const qreal ratio = window->devicePixelRatioF();
        frame = QMargins(qRound(device.left() / ratio), qRound(device.top() / ratio),
                         qRound(device.right() / ratio), qRound(device.bottom() / ratio));
    }
    const QSize outer = window->size().grownBy(frame);
    const QPoint frameTopLeft =
        area.center() - QPoint((outer.width() - 1) / 2, (outer.height() - 1) / 2);
    // The inner area's place, which Qt and the window manager read the same way whether or
    // not the frame is known yet; move() would take the frame Qt knows, none before it is
    // shown.
    window->setGeometry(QRect(frameTopLeft + QPoint(frame.left(), frame.top()), window->size()));
}

bool X11WindowSystem::StartWindowManagerMove(QWidget* window, const QPoint& pressedAt,
                                             std::function<void()> ended) {
    xcb_connection_t* connection = X11Connection();
    if (!connection || !window->testAttribute(Qt::WA_WState_Created))
        return false;
    // Under XWayland the compositor makes such a move from its own input: the X server sees
    // neither the move nor the release, and goes on reporting the button down until the
    // pointer next moves. The strip's own move is exact there, and the compositor places
    // the window as it is asked.
    static const bool xwayland = IsXWayland(connection);
    if (xwayland)
        return false;
    static const auto atoms = [connection] {
        const char* const names[] = {"_NET_WM_MOVERESIZE", "_NET_SUPPORTED"};
        return InternAtoms(connection, names);
    }();
    const xcb_atom_t moveResize = atoms[0];
    if (moveResize == XCB_ATOM_NONE || !WindowManagerSupports(connection, atoms[1], moveResize))
        return false;
    // The window manager must grab the pointer, which the program holds since the press
    // (the implicit grab, XInput 2 included): a core ungrab lets go of either. Sent here
    // rather than through QWindow::startSystemMove, which gives the window manager the
    // pointer's place at the last event: the window would then trail the pointer by as far
    // as it went before the hand-over. From the place of the press, the window manager
    // keeps the point pressed under the pointer.
    xcb_ungrab_pointer(connection, XCB_CURRENT_TIME);
    const qreal ratio = window->devicePixelRatioF();
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = XWindowOf(window);
    event.type = moveResize;
    event.data.data32[0] = static_cast<uint32_t>(qRound(pressedAt.x() * ratio));
    event.data.data32[1] = static_cast<uint32_t>(qRound(pressedAt.y() * ratio));
    event.data.data32[2] = 8; // _NET_WM_MOVERESIZE_MOVE
    event.data.data32[3] = 1; // with the left button
    event.data.data32[4] = 1; // asked by a normal application
    xcb_send_event(connection, 0, RootOf(connection),
                   XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&event));
    xcb_flush(connection);
    // The window manager holds the pointer until the release: the button is watched. One
    // watch a window: a later drag's hand-over replaces an earlier one still waiting.
    static const QString watchName = QStringLiteral("windowManagerMoveWatch");
    delete window->findChild<QTimer*>(watchName, Qt::FindDirectChildrenOnly);
    auto* watch = new QTimer(window);
    watch->setObjectName(watchName);
    watch->setInterval(kMoveButtonWatchMs);
    QObject::connect(watch, &QTimer::timeout, watch, [watch, ended = std::move(ended)] {
        if (LeftButtonDown())
            return;
        watch->stop();
        watch->deleteLater();
        ended();
    });
    watch->start();
    return true;
}

void X11WindowSystem::SetSkipTaskbar(QWidget* window, bool skip) {
    xcb_connection_t* connection = X11Connection();
    if (!connection)
        return;
    const auto id = XWindowOf(window);
    const xcb_atom_t taskbar = Atoms(connection).skipTaskbar;
    const xcb_atom_t pager = Atoms(connection).skipPager;
    if (window->isVisible())
        SendNetWmState(connection, id, skip, taskbar, pager);
    else
        SetUnmappedNetWmState(connection, id, skip, {taskbar, pager});
    xcb_flush(connection);
}

void X11WindowSystem::Flush() {
    if (xcb_connection_t* connection = X11Connection())
        xcb_flush(connection);
}

} // namespace platform
