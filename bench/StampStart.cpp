// The benchmark's "browser": writes CLOCK_MONOTONIC (nanoseconds) as the first thing it
// does into the file named by its first argument, then ends. Linked statically, so that
// its own start costs no more than an exec.

#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <unistd.h>

int main(int argc, char* argv[]) {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    if (argc < 2)
        return 2;
    char text[32];
    const int length =
        std::snprintf(text, sizeof text, "%lld\n",
                      static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
    const int fd = ::open(argv[1], O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return 1;
    const bool ok = ::write(fd, text, length) == length;
    ::close(fd);
    return ok ? 0 : 1;
}
