#include "engine/quit_signals.h"

#ifdef __EMSCRIPTEN__

// A page gets no signals: it is closed by the browser, and saves as it goes.
namespace engine {
bool QuitSignals::install() {
    return false;
}
int QuitSignals::received() {
    return 0;
}
int QuitSignals::wakeFd() {
    return -1;
}
QuitAwareInput::int_type QuitAwareInput::underflow() {
    return traits_type::eof();
}
}  // namespace engine

#else

#include <SDL.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include "engine/log.h"

namespace engine {

namespace {

std::atomic<int> g_signal{0};
int g_pipe[2] = {-1, -1};
constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

void onQuitSignal(int sig) {
    const int saved = errno;
    g_signal.store(sig, std::memory_order_relaxed);
    if (g_pipe[1] >= 0) {
        const char byte = 1;
        // A full pipe already wakes its reader.
        [[maybe_unused]] ssize_t n = ::write(g_pipe[1], &byte, 1);
    }
    errno = saved;
}

}  // namespace

bool QuitSignals::install() {
    static bool installed = false;
    if (installed) return true;
    if (::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        log("signals: cannot make the wake-up pipe: %s; quit signals end the program at once",
            std::strerror(errno));
        g_pipe[0] = g_pipe[1] = -1;
        return false;
    }
    struct sigaction sa {};
    sa.sa_handler = onQuitSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = 0;  // no SA_RESTART: a blocking call returns to look at the flag
    for (int sig : kSignals) {
        if (sigaction(sig, &sa, nullptr) != 0) {
            log("signals: cannot handle signal %d: %s", sig, std::strerror(errno));
            return false;
        }
    }
    // Ours, not SDL's: it would turn only SIGINT and SIGTERM into a quit, and only in a window's events.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    installed = true;
    return true;
}

int QuitSignals::received() {
    return g_signal.load(std::memory_order_relaxed);
}

int QuitSignals::wakeFd() {
    return g_pipe[0];
}

QuitAwareInput::int_type QuitAwareInput::underflow() {
    if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
    for (;;) {
        if (QuitSignals::received()) return traits_type::eof();
        pollfd fds[2] = {{fd_, POLLIN, 0}, {QuitSignals::wakeFd(), POLLIN, 0}};
        const int n = ::poll(fds, fds[1].fd >= 0 ? 2 : 1, -1);
        if (n < 0) {
            if (errno == EINTR) continue;
            return traits_type::eof();
        }
        if (QuitSignals::received()) return traits_type::eof();
        if (!(fds[0].revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL))) continue;
        const ssize_t got = ::read(fd_, buf_, sizeof buf_);
        if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (got <= 0) return traits_type::eof();
        setg(buf_, buf_, buf_ + got);
        return traits_type::to_int_type(*gptr());
    }
}

}  // namespace engine

#endif
