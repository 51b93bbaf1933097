#pragma once

// Watches the X server for the first top-level window of a process that this watcher
// starts: when the window is mapped, and when it has first been painted.
//
// "Painted" is seen, not guessed: from the map on, every damage report on the window (the
// XDamage extension) and a short poll make the watcher read the window's pixels
// (GetImage); the window counts as painted as soon as its pixels are no longer all the
// same, i.e. no longer just the background or the desktop below a window without one.

#include <string>
#include <sys/types.h>
#include <vector>
#include <xcb/xcb.h>

class XWatch {
  public:
    XWatch();
    ~XWatch();
    XWatch(const XWatch&) = delete;
    XWatch& operator=(const XWatch&) = delete;

    bool Ok() const { return connection_ != nullptr; }
    xcb_connection_t* Connection() const { return connection_; }
    xcb_window_t Root() const { return root_; }

    // Starts the program (argv[0] a path) and notes the time just before the start.
    pid_t Spawn(const std::vector<std::string>& argv);
    double StartedAtMs() const { return startedAt_; }

    // Waits until a top-level window of the started process (its _NET_WM_PID) is mapped
    // and painted. Times are milliseconds on CLOCK_MONOTONIC since the start.
    bool WaitPainted(double timeoutMs, std::string& error);
    double MappedMs() const { return mappedAt_ - startedAt_; }
    double PaintedMs() const { return paintedAt_ - startedAt_; }
    xcb_window_t Window() const { return window_; }
    // The window's pixels (0x00RRGGBB) as they were when the paint was seen.
    const std::vector<uint32_t>& PaintedPixels() const { return pixels_; }
    int PaintedWidth() const { return pixelsWidth_; }

    // Ends the started process with SIGKILL and reaps it.
    void Kill();
    bool ChildAlive();

    static double NowMs();

  private:
    struct Candidate {
        xcb_window_t window;
        uint32_t damage;
    };
    void Watch(xcb_window_t window);
    bool BelongsToChild(xcb_window_t window);
    bool IsMapped(xcb_window_t window);
    void TakeMapped(xcb_window_t window);
    bool LooksPainted(xcb_window_t window);

    xcb_connection_t* connection_ = nullptr;
    xcb_window_t root_ = 0;
    xcb_atom_t pidAtom_ = 0;
    uint8_t damageEvent_ = 0;
    std::vector<Candidate> candidates_;
    pid_t child_ = -1;
    double startedAt_ = 0;
    double mappedAt_ = 0;
    double paintedAt_ = 0;
    xcb_window_t window_ = 0;
    std::vector<uint32_t> pixels_;
    int pixelsWidth_ = 0;
};
