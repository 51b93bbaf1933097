// bench_startup [--timeout MS] [--settle MS] [--callgrind-dump] [--save-paint FILE.ppm]
//               [--again N [--again-via WORD]... [--again-floor FLOOR]] -- PROGRAM [ARGS...]
//
// Starts PROGRAM, waits for its top-level window to be mapped and painted (XWatch.h), and
// prints one line: "mapped_ms=... painted_ms=... hwm_kb=... pss_kb=...". The memory is
// read from /proc once the program has settled, --settle MS after the paint (default
// 1000), so that work done after the first frame counts too: the peak resident set
// (VmHWM) and the proportional set (Pss, smaps_rollup). Then the program is killed.
// --save-paint writes the pixels that counted as the first paint as a PPM picture.
//
// With --callgrind-dump the program runs under valgrind --tool=callgrind (which the caller
// tells to dump at the end of each frame): once the program has settled, the probe asks
// callgrind for a last dump (callgrind_control -d) of what it did since.
//
// With --again N, once the program has settled, it is started N more times while it runs
// (the second start of a desktop shortcut), each through the words given by --again-via
// (e.g. a valgrind command line) if any. Before each, a window of the probe's own is
// made the active one; after each, the probe waits for the running program's window to
// be the active one with the keyboard focus again. It prints, one line each, "again_ms=...
// status=... focused_ms=... strips=..." (exec to the end of the later start, its exit status, exec
// to the running window focused or -1, the running program's top-level windows mapped),
// before the usual last line. --again-floor FLOOR times FLOOR (a program that only links
// Qt and returns) the same way just before each later start, and adds "floor_ms=...".

#include "XWatch.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

long ProcValueKb(const std::string& path, const char* key) {
    std::ifstream in(path);
    std::string line;
    const size_t keyLength = strlen(key);
    while (std::getline(in, line)) {
        if (line.compare(0, keyLength, key) == 0)
            return std::strtol(line.c_str() + keyLength, nullptr, 10);
    }
    return -1;
}

// The pixels that counted as the first paint, as a PPM picture: what was measured.
bool SavePpm(const char* path, const std::vector<uint32_t>& pixels, int width) {
    if (width <= 0 || pixels.empty())
        return false;
    std::ofstream out(path, std::ios::binary);
    out << "P6\n" << width << ' ' << pixels.size() / width << "\n255\n";
    for (const uint32_t p : pixels) {
        const char rgb[3] = {char((p >> 16) & 0xFF), char((p >> 8) & 0xFF), char(p & 0xFF)};
        out.write(rgb, 3);
    }
    return bool(out);
}

xcb_atom_t Atom(xcb_connection_t* c, const char* name) {
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(reply);
    return atom;
}

xcb_window_t ActiveWindow(xcb_connection_t* c, xcb_window_t root, xcb_atom_t active) {
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        c, xcb_get_property(c, 0, root, active, XCB_ATOM_WINDOW, 0, 1), nullptr);
    xcb_window_t window = XCB_NONE;
    if (reply && xcb_get_property_value_length(reply) == 4)
        window = *static_cast<xcb_window_t*>(xcb_get_property_value(reply));
    free(reply);
    return window;
}

xcb_window_t InputFocus(xcb_connection_t* c) {
    xcb_get_input_focus_reply_t* reply =
        xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr);
    const xcb_window_t focus = reply ? reply->focus : XCB_NONE;
    free(reply);
    return focus;
}

// The running program's window is active and holds the keyboard focus.
bool Focused(xcb_connection_t* c, xcb_window_t root, xcb_atom_t active, xcb_window_t window) {
    return ActiveWindow(c, root, active) == window && InputFocus(c) == window;
}

// The top-level windows of `pid` that are mapped (its strips, whatever their number).
int MappedWindowsOf(xcb_connection_t* c, xcb_window_t root, pid_t pid) {
    const xcb_atom_t clients = Atom(c, "_NET_CLIENT_LIST");
    const xcb_atom_t pidAtom = Atom(c, "_NET_WM_PID");
    xcb_get_property_reply_t* list = xcb_get_property_reply(
        c, xcb_get_property(c, 0, root, clients, XCB_ATOM_WINDOW, 0, 4096), nullptr);
    int count = 0;
    if (list) {
        const auto* windows = static_cast<xcb_window_t*>(xcb_get_property_value(list));
        const int n = xcb_get_property_value_length(list) / 4;
        for (int i = 0; i < n; ++i) {
            xcb_get_property_reply_t* owner = xcb_get_property_reply(
                c, xcb_get_property(c, 0, windows[i], pidAtom, XCB_ATOM_CARDINAL, 0, 1), nullptr);
            xcb_get_window_attributes_reply_t* attributes = xcb_get_window_attributes_reply(
                c, xcb_get_window_attributes(c, windows[i]), nullptr);
            if (owner && xcb_get_property_value_length(owner) == 4 &&
                *static_cast<uint32_t*>(xcb_get_property_value(owner)) == uint32_t(pid) &&
                attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE)
                ++count;
            free(owner);
            free(attributes);
        }
        free(list);
    }
    return count;
}

// A window of the probe's own that takes the focus before each later start, as another
// program the user works in would; 300 x 60 pixels in the lower half of the screen.
class OtherWindow {
  public:
    explicit OtherWindow(XWatch& watch)
        : c_(watch.Connection()), root_(watch.Root()), active_(Atom(c_, "_NET_ACTIVE_WINDOW")) {
        window_ = xcb_generate_id(c_);
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c_)).data;
        const uint32_t values[] = {screen->white_pixel};
        xcb_create_window(c_, XCB_COPY_FROM_PARENT, window_, root_, 200, 400, 300, 60, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_BACK_PIXEL,
                          values);
        xcb_map_window(c_, window_);
        xcb_flush(c_);
    }
    ~OtherWindow() {
        xcb_destroy_window(c_, window_);
        xcb_flush(c_);
    }
    OtherWindow(const OtherWindow&) = delete;
    OtherWindow& operator=(const OtherWindow&) = delete;

    // Asks the window manager to activate this window, as a pager would, and waits (up
    // to 5 s) until it is active with the focus.
    bool TakeFocus() {
        for (int i = 0; i < 500; ++i) {
            if (i % 50 == 0) {
                xcb_client_message_event_t event{};
                event.response_type = XCB_CLIENT_MESSAGE;
                event.format = 32;
                event.window = window_;
                event.type = active_;
                event.data.data32[0] = 2; // a pager: the user's own choice
                xcb_send_event(c_, 0, root_,
                               XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY |
                                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                               reinterpret_cast<const char*>(&event));
                xcb_flush(c_);
            }
            if (Focused(c_, root_, active_, window_))
                return true;
            ::usleep(10 * 1000);
        }
        return false;
    }

  private:
    xcb_connection_t* c_;
    xcb_window_t root_;
    xcb_atom_t active_;
    xcb_window_t window_ = 0;
};

// Runs argv to its end: milliseconds from exec to the end, and the exit status.
bool RunTimed(char* const* argv, double& ms, int& exitStatus) {
    const double started = XWatch::NowMs();
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv, environ) != 0) {
        std::fprintf(stderr, "bench_startup: could not start %s\n", argv[0]);
        return false;
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    ms = XWatch::NowMs() - started;
    exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return true;
}

// The later starts: each timed from exec to its end, then the running window's focus.
bool StartAgain(XWatch& watch, pid_t running, int times, const std::vector<std::string>& via,
                const std::vector<std::string>& program, std::string floor) {
    xcb_connection_t* c = watch.Connection();
    const xcb_atom_t active = Atom(c, "_NET_ACTIVE_WINDOW");
    std::vector<std::string> words = via;
    words.insert(words.end(), program.begin(), program.end());
    std::vector<char*> argv;
    for (std::string& w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);
    OtherWindow other(watch);
    for (int round = 0; round < times; ++round) {
        // The focus elsewhere first, so that getting it back is the later start's doing.
        if (!other.TakeFocus()) {
            std::fprintf(stderr, "bench_startup: the other window never got the focus\n");
            return false;
        }
        double floorMs = -1;
        int floorStatus = 0;
        char* floorArgv[] = {floor.data(), nullptr};
        if (!floor.empty() && !RunTimed(floorArgv, floorMs, floorStatus))
            return false;
        const double started = XWatch::NowMs();
        double againMs = 0;
        int exitStatus = 0;
        if (!RunTimed(argv.data(), againMs, exitStatus))
            return false;
        double focusedAt = -1;
        for (int i = 0; i < 1000; ++i) { // up to 10 s: under valgrind the copy is slow
            if (Focused(c, watch.Root(), active, watch.Window())) {
                focusedAt = XWatch::NowMs();
                break;
            }
            ::usleep(10 * 1000);
        }
        std::printf("again_ms=%.3f status=%d focused_ms=%.3f strips=%d floor_ms=%.3f\n", againMs,
                    exitStatus, focusedAt < 0 ? -1.0 : focusedAt - started,
                    MappedWindowsOf(c, watch.Root(), running), floorMs);
    }
    return true;
}

} // namespace

int main(int argc, char* argv[]) {
    double timeoutMs = 15000;
    unsigned settleMs = 1000;
    bool callgrindDump = false;
    const char* savePaint = nullptr;
    int again = 0;
    std::vector<std::string> againVia;
    std::string againFloor;
    int i = 1;
    for (; i < argc; ++i) {
        if (!strcmp(argv[i], "--timeout") && i + 1 < argc)
            timeoutMs = std::atof(argv[++i]);
        else if (!strcmp(argv[i], "--settle") && i + 1 < argc)
            settleMs = static_cast<unsigned>(std::atoi(argv[++i]));
        else if (!strcmp(argv[i], "--save-paint") && i + 1 < argc)
            savePaint = argv[++i];
        else if (!strcmp(argv[i], "--callgrind-dump"))
            callgrindDump = true;
        else if (!strcmp(argv[i], "--again") && i + 1 < argc)
            again = std::atoi(argv[++i]);
        else if (!strcmp(argv[i], "--again-via") && i + 1 < argc)
            againVia.emplace_back(argv[++i]);
        else if (!strcmp(argv[i], "--again-floor") && i + 1 < argc)
            againFloor = argv[++i];
        else if (!strcmp(argv[i], "--")) {
            ++i;
            break;
        } else
            break;
    }
    if (i >= argc) {
        std::fprintf(stderr,
                     "usage: bench_startup [--timeout MS] [--settle MS] [--callgrind-dump] "
                     "[--save-paint FILE] [--again N [--again-via WORD]... [--again-floor FLOOR]] "
                     "-- PROGRAM [ARGS...]\n");
        return 2;
    }
    std::vector<std::string> args(argv + i, argv + argc);

    XWatch watch;
    if (!watch.Ok()) {
        std::fprintf(stderr, "bench_startup: no X display with the DAMAGE extension\n");
        return 1;
    }
    const pid_t pid = watch.Spawn(args);
    if (pid <= 0) {
        std::fprintf(stderr, "bench_startup: could not start %s\n", args[0].c_str());
        return 1;
    }
    std::string error;
    if (!watch.WaitPainted(timeoutMs, error)) {
        std::fprintf(stderr, "bench_startup: %s: %s\n", args[0].c_str(), error.c_str());
        return 1;
    }
    const std::string dump = "callgrind_control -d " + std::to_string(pid) + " >/dev/null";
    // Under callgrind the program runs many times slower: it gets ten times the time.
    ::usleep((callgrindDump ? 10 : 1) * settleMs * 1000);
    const std::string proc = "/proc/" + std::to_string(pid);
    const long hwm = ProcValueKb(proc + "/status", "VmHWM:");
    const long pss = ProcValueKb(proc + "/smaps_rollup", "Pss:");
    if (callgrindDump && std::system(dump.c_str()) != 0) {
        std::fprintf(stderr, "bench_startup: callgrind_control -d failed\n");
        return 1;
    }
    if (again > 0 && !StartAgain(watch, pid, again, againVia, args, againFloor))
        return 1;
    if (savePaint && !SavePpm(savePaint, watch.PaintedPixels(), watch.PaintedWidth()))
        std::fprintf(stderr, "bench_startup: could not write %s\n", savePaint);
    std::printf("mapped_ms=%.3f painted_ms=%.3f hwm_kb=%ld pss_kb=%ld\n", watch.MappedMs(),
                watch.PaintedMs(), hwm, pss);
    watch.Kill();
    return 0;
}
