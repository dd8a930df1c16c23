// Preloaded into the game to make its disk slow: every fsync and fdatasync waits SLOW_FSYNC_MS first, and
// one asked for by any thread but the first (where the frames run) also waits while the file
// SLOW_FSYNC_HOLD exists: a disk that hangs until the test lets it go. Each call writes a line to the file
// SLOW_FSYNC_LOG saying which thread asked ("main" or "other").
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

void note() {
    const char* log = std::getenv("SLOW_FSYNC_LOG");
    if (!log) return;
    const bool main = syscall(SYS_gettid) == getpid();
    const int fd = open(log, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return;
    const char* line = main ? "main\n" : "other\n";
    ssize_t ignored = write(fd, line, std::strlen(line));
    (void)ignored;
    close(fd);
}

void sleepMs(long ms) {
    timespec t{ms / 1000, (ms % 1000) * 1000000L};
    while (ms > 0 && nanosleep(&t, &t) != 0 && errno == EINTR) {
    }
}

void slow() {
    const char* ms = std::getenv("SLOW_FSYNC_MS");
    sleepMs(ms ? std::atol(ms) : 0);
    const char* hold = std::getenv("SLOW_FSYNC_HOLD");
    if (!hold || syscall(SYS_gettid) == getpid()) return;
    while (access(hold, F_OK) == 0)
        sleepMs(10);
}

template <class Fn>
Fn real(const char* name) {
    return reinterpret_cast<Fn>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" int fsync(int fd) {
    static auto next = real<int (*)(int)>("fsync");
    note();
    slow();
    return next ? next(fd) : 0;
}

extern "C" int fdatasync(int fd) {
    static auto next = real<int (*)(int)>("fdatasync");
    note();
    slow();
    return next ? next(fd) : 0;
}
