/*
 * Starts a program and times, on its own X connection, when that program's first top-level window
 * is mapped and when its pixels first differ from one another. The constructor selects for new
 * windows on the root, Spawn starts the child, and WaitPainted runs the event loop in which Watch
 * registers candidates, TakeMapped settles on one and LooksPainted reads its pixels. Callers check
 * Ok first, since Spawn and WaitPainted use connection_ without testing it. Once set, window_
 * switches the loop from looking for a map to looking for a paint; Kill resets it.
 */
#include "XWatch.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <xcb/damage.h>

extern char** environ;

double XWatch::NowMs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // Seconds and nanoseconds both become milliseconds: 2 s and 500,000 ns give 2000.5.
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

XWatch::XWatch() {
    int screenNumber = 0;
    xcb_connection_t* c = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        return;
    }
    // The reply belongs to xcb's own cache, so unlike the other replies here it is not freed.
    const xcb_query_extension_reply_t* damage = xcb_get_extension_data(c, &xcb_damage_id);
    if (!damage || !damage->present) {
        xcb_disconnect(c);
        return;
    }
    // Extension events are numbered from a base the server assigns, so WaitPainted adds this base
    // to recognise a damage report.
    damageEvent_ = damage->first_event;
    // The extension requires a client to negotiate the version before its other requests; the
    // numbers in the answer are not needed.
    xcb_damage_query_version_reply_t* version = xcb_damage_query_version_reply(
        c, xcb_damage_query_version(c, XCB_DAMAGE_MAJOR_VERSION, XCB_DAMAGE_MINOR_VERSION),
        nullptr);
    free(version);

    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < screenNumber; ++i)
        xcb_screen_next(&it);
    root_ = it.data->root;
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, root_, XCB_CW_EVENT_MASK, &mask);

    const char* name = "_NET_WM_PID";
    xcb_intern_atom_reply_t* atom =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(strlen(name)), name), nullptr);
    pidAtom_ = atom ? atom->atom : 0;
    free(atom);
    // Set last, so that Ok is true only when the extension, the root selection and the atom
    // request have been dealt with.
    connection_ = c;
}

XWatch::~XWatch() {
    // Kill still sends requests to destroy the damage objects, so it runs before the disconnect.
    Kill();
    if (connection_)
        xcb_disconnect(connection_);
}

pid_t XWatch::Spawn(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    // The selection on the root window is in force before the program can create anything.
    free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
    startedAt_ = NowMs();
    if (posix_spawn(&child_, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        child_ = -1;
    return child_;
}

void XWatch::Watch(xcb_window_t window) {
    const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection_, window, XCB_CW_EVENT_MASK, &mask);
    // With the non-empty level the server reports once when the damaged area stops being empty,
    // then stays silent until WaitPainted subtracts the damage.
    const uint32_t damage = xcb_generate_id(connection_);
    xcb_damage_create(connection_, damage, window, XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
    candidates_.push_back({window, damage});
    // The window manager may have mapped the window between its creation and the selection
    // just made, and that MapNotify went to nobody. Asked after the selection, the window's
    // state shows such a map; a later one comes as an event.
    if (!window_ && IsMapped(window) && BelongsToChild(window))
        TakeMapped(window);
    xcb_flush(connection_);
}

bool XWatch::IsMapped(xcb_window_t window) {
    xcb_get_window_attributes_reply_t* attributes = xcb_get_window_attributes_reply(
        connection_, xcb_get_window_attributes(connection_, window), nullptr);
    // Unviewable: mapped, while the window manager's frame around it is not yet.
    const bool mapped = attributes && attributes->map_state != XCB_MAP_STATE_UNMAPPED;
    free(attributes);
    return mapped;
}

void XWatch::TakeMapped(xcb_window_t window) {
    // This is the moment the map was noticed here, not a time stamped by the server.
    mappedAt_ = NowMs();
    window_ = window;
}

bool XWatch::BelongsToChild(xcb_window_t window) {
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection_, xcb_get_property(connection_, 0, window, pidAtom_, XCB_ATOM_CARDINAL, 0, 1),
        nullptr);
    bool mine = false;
    // Four bytes are exactly one 32-bit CARDINAL; a window without the property, or one already
    // gone, counts as not the child's.
    if (reply && xcb_get_property_value_length(reply) == 4)
        mine = *static_cast<uint32_t*>(xcb_get_property_value(reply)) == uint32_t(child_);
    free(reply);
    return mine;
}

bool XWatch::LooksPainted(xcb_window_t window) {
    xcb_get_geometry_reply_t* geometry =
        xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, window), nullptr);
    // No reply means the window no longer exists, which counts as not painted.
    if (!geometry)
        return false;
    const uint16_t width = geometry->width;
    const uint16_t height = geometry->height;
    free(geometry);
    xcb_generic_error_t* error = nullptr;
    xcb_get_image_reply_t* image = xcb_get_image_reply(
        connection_,
        xcb_get_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, window, 0, 0, width, height, ~0u),
        &error);
    free(error); // BadMatch while the window is not yet viewable
    if (!image)
        return false;
    const uint8_t* data = xcb_get_image_data(image);
    const int length = xcb_get_image_data_length(image);
    bool varied = false;
    // At these depths a pixel is read as 32 bits, and the top byte is masked off because it holds
    // no colour: 0xFF102030 and 0x00102030 count as equal.
    if (image->depth >= 24 && length >= 8) {
        const auto* pixels = reinterpret_cast<const uint32_t*>(data);
        const uint32_t first = pixels[0] & 0xFFFFFF;
        for (int i = 1; i < length / 4 && !varied; ++i)
            varied = (pixels[i] & 0xFFFFFF) != first;
        // The copy is made only when the image holds every pixel, so a 200 by 100 window needs at
        // least 20,000 of them.
        if (varied && length / 4 >= int(width) * height) {
            pixels_.assign(pixels, pixels + int(width) * height);
            pixelsWidth_ = width;
        }
    } else {
        for (int i = 1; i < length && !varied; ++i)
            varied = data[i] != data[0];
    }
    free(image);
    return varied;
}

bool XWatch::ChildAlive() {
    if (child_ <= 0)
        return false;
    int status = 0;
    const pid_t r = waitpid(child_, &status, WNOHANG);
    if (r == child_) {
        // waitpid has reaped the child, so its pid may be reused; forgetting it keeps Kill from
        // signalling another process.
        child_ = -1;
        return false;
    }
    return true;
}

bool XWatch::WaitPainted(double timeoutMs, std::string& error) {
    const int fd = xcb_get_file_descriptor(connection_);
    // The limit counts from Spawn, not from this call: with 5000 ms and a call made 1 s after the
    // start, 4 s remain.
    const double deadline = startedAt_ + timeoutMs;
    double lastPoll = NowMs();
    while (true) {
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
            // The top bit only marks events sent by another client. Errors arrive here with type
            // 0, match no branch and are just freed.
            const uint8_t type = event->response_type & 0x7F;
            if (type == XCB_CREATE_NOTIFY) {
                auto* create = reinterpret_cast<xcb_create_notify_event_t*>(event);
                // Only direct children of the root count, and override-redirect windows, which the
                // window manager leaves alone (menus, tooltips), are passed over.
                if (create->parent == root_ && !create->override_redirect)
                    Watch(create->window);
            } else if (type == XCB_MAP_NOTIFY && !window_) {
                auto* map = reinterpret_cast<xcb_map_notify_event_t*>(event);
                const bool known =
                    std::any_of(candidates_.begin(), candidates_.end(),
                                [&](const Candidate& c) { return c.window == map->window; });
                // The root selection delivers MapNotify too, with the root as its event window;
                // only the copy from the window's own selection is taken.
                if (map->event == map->window && known && BelongsToChild(map->window))
                    TakeMapped(map->window);
            } else if (damageEvent_ && type == damageEvent_ + XCB_DAMAGE_NOTIFY) {
                auto* damage = reinterpret_cast<xcb_damage_notify_event_t*>(event);
                if (window_ && damage->drawable == window_) {
                    // Emptying the damage before the pixels are read lets drawing that happens
                    // after the read raise a new report.
                    xcb_damage_subtract(connection_, damage->damage, XCB_NONE, XCB_NONE);
                    if (LooksPainted(window_)) {
                        paintedAt_ = NowMs();
                        free(event);
                        return true;
                    }
                }
            }
            free(event);
        }
        if (xcb_connection_has_error(connection_)) {
            error = "lost the X connection";
            return false;
        }
        // Between damage reports a short poll catches a paint the reports missed (one
        // made while the window was not yet viewable).
        if (window_ && LooksPainted(window_)) {
            paintedAt_ = NowMs();
            return true;
        }
        const double now = NowMs();
        // The fallback should an event still be lost: the candidates' state, now and then.
        if (!window_ && now - lastPoll >= 100) {
            lastPoll = now;
            for (const Candidate& c : candidates_) {
                if (IsMapped(c.window) && BelongsToChild(c.window)) {
                    TakeMapped(c.window);
                    break;
                }
            }
        }
        // Tested after the events and the pixel read, so a paint already there on the last pass
        // still counts.
        if (now > deadline) {
            error = window_ ? "the window was mapped but never painted" : "no window was mapped";
            return false;
        }
        if (!ChildAlive()) {
            error = "the program ended before its window was painted";
            return false;
        }
        // Requests queued in this pass, such as the damage subtraction, must reach the server
        // before the wait, or their events could not end it.
        xcb_flush(connection_);
        // The wait is at most 2 ms once a window is mapped, which bounds how late a paint is seen,
        // and 20 ms before that.
        pollfd p{fd, POLLIN, 0};
        ::poll(&p, 1, window_ ? 2 : 20);
    }
}

void XWatch::Kill() {
    if (child_ > 0) {
        ::kill(child_, SIGKILL);
        int status = 0;
        // A signal can interrupt the wait, so it is repeated until the child is reaped and no
        // zombie stays behind.
        while (waitpid(child_, &status, 0) < 0 && errno == EINTR) {
        }
        child_ = -1;
    }
    for (const Candidate& c : candidates_)
        xcb_damage_destroy(connection_, c.damage);
    candidates_.clear();
    // The times and the copied pixels are left alone, so they can still be read after the child is
    // gone.
    window_ = 0;
    if (connection_)
        xcb_flush(connection_);
}
