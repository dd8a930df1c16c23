/*
 * Hands each record to an idle worker process over a pair of pipes and turns the bytes that come
 * back into a verdict. A caller claims a slot under the mutex, talks to its worker without the
 * mutex, then frees the slot and wakes one waiter. The busy flag is what gives a caller sole use
 * of a slot's pid and descriptors in between. A worker that fails or runs late is replaced before
 * its slot is freed.
 */
#include "verify_pool.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <stdexcept>

extern char** environ;

namespace board {

namespace {

bool writeAll(int fd, const void* data, size_t n) {
    const char* p = static_cast<const char*>(data);
    while (n > 0) {
        // A pipe may take only part of the data, so the loop advances by what was accepted.
        const ssize_t w = ::write(fd, p, n);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return false;
        p += w;
        n -= static_cast<size_t>(w);
    }
    return true;
}

// Reads exactly n bytes, waiting until `deadline`. 0: done, 1: the other end closed or failed, 2: out of
// time.
int readAll(int fd, void* data, size_t n, std::chrono::steady_clock::time_point deadline) {
    char* p = static_cast<char*>(data);
    while (n > 0) {
        // Rounded up: a cap of a few milliseconds must not run out before it was waited for.
        const auto left =
            std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        // Recomputed on every pass, so an answer arriving in pieces shares one deadline instead of
        // getting a fresh allowance per piece.
        if (left.count() <= 0) return 2;
        pollfd pfd{fd, POLLIN, 0};
        const int ready = ::poll(&pfd, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) continue;
        if (ready < 0) return 1;
        if (ready == 0) return 2;
        const ssize_t r = ::read(fd, p, n);
        if (r < 0 && errno == EINTR) continue;
        // Zero is end of file: no process holds the write end any more.
        if (r <= 0) return 1;
        p += r;
        n -= static_cast<size_t>(r);
    }
    return 0;
}

// Lowest byte first, whatever the machine: 300 goes out as 2c 01 00 00. The worker's reader and
// writer use the same order.
void putU32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}

uint32_t getU32(const unsigned char* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

}  // namespace

VerifyPool::VerifyPool(PoolOptions options) : options_(std::move(options)) {
    // At least one slot, and the vector is never resized afterwards: verify keeps pointers into it
    // while the mutex is released.
    workers_.resize(static_cast<size_t>(options_.workers < 1 ? 1 : options_.workers));
    for (Worker& w : workers_)
        start(w);
}

VerifyPool::~VerifyPool() {
    std::lock_guard lock(mutex_);
    for (Worker& w : workers_)
        stop(w);
}

uint64_t VerifyPool::restarts() const {
    std::lock_guard lock(mutex_);
    return restarts_;
}

void VerifyPool::start(Worker& w) {
    int in[2], out[2];
    if (::pipe2(in, O_CLOEXEC) != 0) throw std::runtime_error(std::string("pipe: ") + std::strerror(errno));
    if (::pipe2(out, O_CLOEXEC) != 0) {
        ::close(in[0]);
        ::close(in[1]);
        throw std::runtime_error(std::string("pipe: ") + std::strerror(errno));
    }
    // The worker's ends become its descriptors 3 and 4; every other descriptor of the board is close-on-exec.
    posix_spawn_file_actions_t actions;
    // The pipes are close-on-exec, but the copies dup2 makes at 3 and 4 are not, so just those
    // survive into the worker.
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 3);
    posix_spawn_file_actions_adddup2(&actions, out[1], 4);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    std::vector<char*> argv = {const_cast<char*>(options_.program.c_str()), const_cast<char*>("--worker"),
                               const_cast<char*>("--assets"), const_cast<char*>(options_.assetDir.c_str()),
                               nullptr};
    pid_t pid = -1;
    const int rc = ::posix_spawn(&pid, options_.program.c_str(), &actions, nullptr, argv.data(), environ);
    // Our copies of the worker's ends are closed next, whether or not the spawn worked. Were
    // out[1] kept open here, a dead worker would never show as end of file on out[0].
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    ::close(out[1]);
    // posix_spawn returns the error number itself, hence strerror(rc) and not errno.
    if (rc != 0) {
        ::close(in[1]);
        ::close(out[0]);
        throw std::runtime_error("cannot start a worker (" + options_.program + "): " + std::strerror(rc));
    }
    // Set only on success, so a failed start leaves the slot as stop left it, with pid -1.
    w.pid = pid;
    w.toWorker = in[1];
    w.fromWorker = out[0];
}

// Does nothing on a slot already stopped. The waitpid reaps the killed child so no zombie stays,
// and the resets to -1 keep a second call from closing descriptor numbers reused since.
void VerifyPool::stop(Worker& w) {
    if (w.pid > 0) {
        ::kill(w.pid, SIGKILL);
        ::waitpid(w.pid, nullptr, 0);
    }
    if (w.toWorker >= 0) ::close(w.toWorker);
    if (w.fromWorker >= 0) ::close(w.fromWorker);
    w.pid = -1;
    w.toWorker = w.fromWorker = -1;
}

Verdict VerifyPool::verify(std::string_view record) {
    Worker* w = nullptr;
    {
        std::unique_lock lock(mutex_);
        auto freeOne = [this]() -> Worker* {
            for (Worker& x : workers_)
                if (!x.busy) return &x;
            return nullptr;
        };
        w = freeOne();
        if (!w) {
            if (waiting_ >= options_.maxWaiting)
                return Verdict{Verdict::Kind::Busy, 0, 0, "every worker is busy"};
            ++waiting_;
            // The predicate also stores the slot it finds in w. It runs once more at the time-out,
            // so a worker freed at the last moment still counts.
            freed_.wait_for(lock, options_.queueWait, [&] { return (w = freeOne()) != nullptr; });
            --waiting_;
            if (!w) return Verdict{Verdict::Kind::Busy, 0, 0, "every worker is busy"};
        }
        // Marked under the same lock that found it free, so two callers can't claim one worker.
        w->busy = true;
    }
    Verdict v = exchange(*w, record);
    {
        std::lock_guard lock(mutex_);
        w->busy = false;
    }
    freed_.notify_one();
    return v;
}

Verdict VerifyPool::exchange(Worker& w, std::string_view record) {
    std::string frame;
    putU32(frame, static_cast<uint32_t>(record.size()));
    frame.append(record);
    // Starts as a failure, so a stopped slot or a failed write takes the same restart path as a
    // worker that died.
    int got = 1;
    // One verdict byte, then count, frames and reason length at offsets 1, 5 and 9, four bytes
    // each, as runWorker writes them.
    unsigned char head[13];
    // The cap is the replay's: it starts once the worker has the whole record (a worker just started
    // takes that long to read it).
    std::chrono::steady_clock::time_point deadline;
    if (w.pid > 0 && writeAll(w.toWorker, frame.data(), frame.size())) {
        deadline = std::chrono::steady_clock::now() + options_.timeCap;
        got = readAll(w.fromWorker, head, sizeof head, deadline);
    }
    std::string reason;
    if (got == 0) {
        reason.resize(getU32(head + 9));
        if (reason.size() > 65536)
            got = 1;
        else
            got = readAll(w.fromWorker, reason.data(), reason.size(), deadline);
    }
    // Even a merely late worker is replaced: its answer could still arrive in the pipe and be
    // taken for the next record's.
    if (got != 0) {
        // Out of time, or the worker is gone: a fresh one takes its place for the next record.
        {
            // Guards the counter alone; the slot is still marked busy, so the restart below needs
            // no lock.
            std::lock_guard lock(mutex_);
            ++restarts_;
        }
        stop(w);
        try {
            start(w);
        } catch (const std::exception&) {
            // Left stopped: the next record through this slot tries again.
        }
        if (got == 2)
            return Verdict{Verdict::Kind::Refused, 0, 0,
                           "the replay took longer than " + std::to_string(options_.timeCap.count()) + " ms"};
        return Verdict{Verdict::Kind::Refused, 0, 0, "the replay stopped without a verdict"};
    }
    Verdict v;
    v.kind = head[0] ? Verdict::Kind::Verified : Verdict::Kind::Refused;
    v.count = static_cast<int32_t>(getU32(head + 1));
    v.frames = getU32(head + 5);
    v.reason = std::move(reason);
    return v;
}

}  // namespace board
