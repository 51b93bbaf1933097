// bench_search --reps N --stamp STAMP_PROGRAM -- PROGRAM
//
// Search latency: starts PROGRAM (the strip, in a folder of its own whose settings name
// "STAMP_PROGRAM <folder>/browser.stamp" as the chosen browser), types a query into the
// search box with XTEST and then, N times, presses Enter and takes the time from the key
// event to the moment the browser records its start (bench_stamp, CLOCK_MONOTONIC).
//
// Interleaved with each search, the irreducible work of the same run: the atomic rewrite
// of a file with the bytes the history file has now (QSaveFile, in the same folder) plus
// the start of the same stamp program, timed the same way.
//
// Prints "search_med=... search_min=... search_max=... floor_med=... floor_min=...
// floor_max=... search_all=A,B,... floor_all=A,B,..." in milliseconds (the last two: every
// sample, for the spread of the ratio). The first search (the first use of the encoder and of
// the process launcher) is left out of both.

#include "XWatch.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>
#include <xcb/xtest.h>

extern char** environ;

namespace {

void SleepMs(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

long long NowNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

class Keyboard {
  public:
    explicit Keyboard(xcb_connection_t* c) : c_(c) {
        const xcb_setup_t* setup = xcb_get_setup(c);
        min_ = setup->min_keycode;
        const int count = setup->max_keycode - setup->min_keycode + 1;
        xcb_get_keyboard_mapping_reply_t* map = xcb_get_keyboard_mapping_reply(
            c, xcb_get_keyboard_mapping(c, min_, uint8_t(count)), nullptr);
        if (map) {
            per_ = map->keysyms_per_keycode;
            const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(map);
            syms_.assign(syms, syms + xcb_get_keyboard_mapping_keysyms_length(map));
            free(map);
        }
    }
    // The keycode whose first (unshifted) keysym is `sym`; 0 when there is none.
    uint8_t Code(xcb_keysym_t sym) const {
        for (size_t i = 0; per_ && i < syms_.size(); i += per_) {
            if (syms_[i] == sym)
                return uint8_t(min_ + i / per_);
        }
        return 0;
    }
    void Press(uint8_t code) {
        xcb_test_fake_input(c_, XCB_KEY_PRESS, code, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_flush(c_);
    }
    void Release(uint8_t code) {
        xcb_test_fake_input(c_, XCB_KEY_RELEASE, code, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_flush(c_);
    }

  private:
    xcb_connection_t* c_;
    uint8_t min_ = 8;
    int per_ = 0;
    std::vector<xcb_keysym_t> syms_;
};

// Waits for `name` in the watched folder to be closed after writing; returns the clock
// value that the stamp program wrote into it, or -1.
long long WaitStamp(int inotifyFd, const std::string& folder, const std::string& name,
                    int timeoutMs) {
    const long long deadline = NowNs() + static_cast<long long>(timeoutMs) * 1000000LL;
    alignas(inotify_event) char buffer[4096];
    while (NowNs() < deadline) {
        pollfd p{inotifyFd, POLLIN, 0};
        if (::poll(&p, 1, 50) <= 0)
            continue;
        const ssize_t n = ::read(inotifyFd, buffer, sizeof buffer);
        bool seen = false;
        for (ssize_t off = 0; off < n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + off);
            if (event->len && name == event->name)
                seen = true;
            off += ssize_t(sizeof(inotify_event) + event->len);
        }
        if (seen) {
            QFile file(QString::fromStdString(folder + "/" + name));
            if (file.open(QIODevice::ReadOnly)) {
                const QByteArray text = file.readAll().trimmed();
                if (!text.isEmpty())
                    return text.toLongLong();
            }
        }
    }
    return -1;
}

struct Stats {
    double median, min, max;
};

// The samples as "a,b,c," (the trailing comma keeps a single sample a list).
std::string Samples(const std::vector<double>& v) {
    std::string out;
    for (const double x : v)
        out += std::to_string(x) + ',';
    return out;
}

Stats Summary(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    if (v.empty())
        return {-1, -1, -1};
    const size_t n = v.size();
    const double median = n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
    return {median, v.front(), v.back()};
}

} // namespace

int main(int argc, char* argv[]) {
    int reps = 10;
    std::string stamp;
    int i = 1;
    for (; i < argc; ++i) {
        if (!strcmp(argv[i], "--reps") && i + 1 < argc)
            reps = std::max(1, atoi(argv[++i]));
        else if (!strcmp(argv[i], "--stamp") && i + 1 < argc)
            stamp = argv[++i];
        else if (!strcmp(argv[i], "--")) {
            ++i;
            break;
        } else
            break;
    }
    if (i >= argc || stamp.empty()) {
        std::fprintf(stderr, "usage: bench_search --reps N --stamp STAMP_PROGRAM -- PROGRAM\n");
        return 2;
    }
    const std::vector<std::string> args(argv + i, argv + argc);
    const std::string folder =
        QFileInfo(QString::fromStdString(args[0])).absolutePath().toStdString();

    XWatch watch;
    if (!watch.Ok()) {
        std::fprintf(stderr, "bench_search: no X display with the DAMAGE extension\n");
        return 1;
    }
    xcb_connection_t* c = watch.Connection();
    if (!xcb_get_extension_data(c, &xcb_test_id)->present) {
        std::fprintf(stderr, "bench_search: the X server has no XTEST\n");
        return 1;
    }
    const int inotifyFd = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    inotify_add_watch(inotifyFd, folder.c_str(), IN_CLOSE_WRITE);

    if (watch.Spawn(args) <= 0)
        return 1;
    std::string error;
    if (!watch.WaitPainted(60000, error)) {
        std::fprintf(stderr, "bench_search: %s\n", error.c_str());
        return 1;
    }
    // The search box has the keyboard focus once the strip is the focused window.
    bool focused = false;
    for (int tries = 0; tries < 300 && !focused; ++tries) {
        xcb_get_input_focus_reply_t* f =
            xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr);
        focused = f && f->focus == watch.Window();
        free(f);
        if (!focused)
            SleepMs(10);
    }
    if (!focused) {
        std::fprintf(stderr, "bench_search: the strip never got the keyboard focus\n");
        return 1;
    }
    SleepMs(300);

    Keyboard keys(c);
    for (const char letter : std::string("bench")) {
        const uint8_t code = keys.Code(xcb_keysym_t(letter));
        keys.Press(code);
        keys.Release(code);
        SleepMs(20);
    }
    const uint8_t enter = keys.Code(0xFF0D);
    if (!enter) {
        std::fprintf(stderr, "bench_search: no Return key in the keyboard map\n");
        return 1;
    }
    SleepMs(200);

    const std::string historyPath = folder + "/history.dat";
    const std::string browserStamp = "browser.stamp";
    const std::string floorStamp = "floor.stamp";
    const std::string floorStampPath = folder + "/" + floorStamp;
    std::vector<double> searches;
    std::vector<double> floors;
    for (int rep = 0; rep <= reps; ++rep) {
        ::unlink((folder + "/" + browserStamp).c_str());
        const long long pressed = NowNs();
        keys.Press(enter);
        keys.Release(enter);
        const long long started = WaitStamp(inotifyFd, folder, browserStamp, 20000);
        if (started < 0) {
            std::fprintf(stderr, "bench_search: the browser never started\n");
            return 1;
        }
        SleepMs(150);

        // The same bytes, written the way every save is (a new file beside the old one,
        // flushed and renamed over it), then the browser's start.
        QFile history(QString::fromStdString(historyPath));
        if (!history.open(QIODevice::ReadOnly))
            return 1;
        const QByteArray bytes = history.readAll();
        history.close();
        ::unlink(floorStampPath.c_str());
        const long long floorStart = NowNs();
        QSaveFile save(QString::fromStdString(folder + "/floor.dat"));
        save.setDirectWriteFallback(false);
        if (!save.open(QIODevice::WriteOnly) || save.write(bytes) != bytes.size() || !save.commit())
            return 1;
        pid_t pid = -1;
        std::vector<char*> stampArgs = {stamp.data(), const_cast<char*>(floorStampPath.c_str()),
                                        const_cast<char*>("http://example.invalid/"), nullptr};
        if (posix_spawn(&pid, stamp.c_str(), nullptr, nullptr, stampArgs.data(), environ) != 0)
            return 1;
        const long long floorEnd = WaitStamp(inotifyFd, folder, floorStamp, 20000);
        int status = 0;
        waitpid(pid, &status, 0);
        if (floorEnd < 0)
            return 1;
        if (rep > 0) {
            searches.push_back(double(started - pressed) / 1e6);
            floors.push_back(double(floorEnd - floorStart) / 1e6);
        }
        SleepMs(100);
        if (!watch.ChildAlive()) {
            std::fprintf(stderr, "bench_search: the program ended\n");
            return 1;
        }
    }
    const Stats s = Summary(searches);
    const Stats f = Summary(floors);
    std::printf("search_med=%.3f search_min=%.3f search_max=%.3f floor_med=%.3f floor_min=%.3f "
                "floor_max=%.3f search_all=%s floor_all=%s\n",
                s.median, s.min, s.max, f.median, f.min, f.max, Samples(searches).c_str(),
                Samples(floors).c_str());
    return 0;
}
