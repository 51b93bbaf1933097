// bench_startup [--timeout MS] [--settle MS] [--callgrind-dump] [--save-paint FILE.ppm]
//               -- PROGRAM [ARGS...]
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

#include "XWatch.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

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

} // namespace

int main(int argc, char* argv[]) {
    double timeoutMs = 15000;
    unsigned settleMs = 1000;
    bool callgrindDump = false;
    const char* savePaint = nullptr;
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
        else if (!strcmp(argv[i], "--")) {
            ++i;
            break;
        } else
            break;
    }
    if (i >= argc) {
        std::fprintf(stderr, "usage: bench_startup [--timeout MS] [--settle MS] [--callgrind-dump] "
                             "[--save-paint FILE] -- PROGRAM [ARGS...]\n");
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
    if (savePaint && !SavePpm(savePaint, watch.PaintedPixels(), watch.PaintedWidth()))
        std::fprintf(stderr, "bench_startup: could not write %s\n", savePaint);
    std::printf("mapped_ms=%.3f painted_ms=%.3f hwm_kb=%ld pss_kb=%ld\n", watch.MappedMs(),
                watch.PaintedMs(), hwm, pss);
    watch.Kill();
    return 0;
}
