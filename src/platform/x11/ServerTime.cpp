#include "platform/x11/ServerTime.h"

#include <QElapsedTimer>
#include <cstdlib>
#include <poll.h>
#include <unistd.h>
#include <xcb/xcb.h>

namespace platform {
namespace {

// A server that takes longer than this is not worth keeping the second start waiting:
// the running copy then comes forward with the time it knows itself.
constexpr int kAnswerTimeoutMs = 1000;

// The PropertyNotify that the server sends for `window`, waited for at most the timeout.
quint32 AwaitPropertyTime(xcb_connection_t* connection, xcb_window_t window) {
    const int fd = xcb_get_file_descriptor(connection);
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection)) {
            quint32 time = 0;
            if ((event->response_type & 0x7F) == XCB_PROPERTY_NOTIFY) {
                const auto* notify = reinterpret_cast<xcb_property_notify_event_t*>(event);
                if (notify->window == window)
                    time = notify->time;
            }
            std::free(event);
            if (time != 0)
                return time;
        }
        const qint64 left = kAnswerTimeoutMs - clock.elapsed();
        if (xcb_connection_has_error(connection) || left <= 0)
            return 0;
        pollfd entry{fd, POLLIN, 0};
        ::poll(&entry, 1, int(left));
    }
}

} // namespace

quint32 X11ServerTimeNow() {
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        return 0;
    int screenNumber = 0;
    xcb_connection_t* connection = xcb_connect(nullptr, &screenNumber);
    quint32 time = 0;
    if (!xcb_connection_has_error(connection)) {
        xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
        for (int i = 0; i < screenNumber && screens.rem > 0; ++i)
            xcb_screen_next(&screens);
        if (screens.rem > 0) {
            // An input-only window that is never mapped: no window manager sees it. Appending
            // nothing to one of its properties is still a change, which the server answers
            // with a PropertyNotify that carries its time.
            const xcb_window_t window = xcb_generate_id(connection);
            const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
            xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, screens.data->root, -1, -1,
                              1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT,
                              XCB_CW_EVENT_MASK, &events);
            xcb_change_property(connection, XCB_PROP_MODE_APPEND, window, XCB_ATOM_WM_NAME,
                                XCB_ATOM_STRING, 8, 0, nullptr);
            xcb_flush(connection);
            time = AwaitPropertyTime(connection, window);
        }
    }
    // Closing the connection destroys the window.
    xcb_disconnect(connection);
    return time;
}

QByteArray StartupIdNow() {
    const quint32 time = X11ServerTimeNow();
    if (time == 0)
        return {};
    return "seekstrip-" + QByteArray::number(::getpid()) + "_TIME" + QByteArray::number(time);
}

} // namespace platform
