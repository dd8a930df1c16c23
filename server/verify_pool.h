// Replays run in worker processes of the board's own program (`--worker`): a replay resets its process's
// game, so one process replays one record at a time. Each worker reads length-prefixed records on a pipe
// and answers a verdict; one that runs past the time cap is killed and a new one started in its place.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace board {

struct Verdict {
    enum class Kind { Verified, Refused, Busy };
    Kind kind = Kind::Refused;
    int32_t count = 0;
    uint32_t frames = 0;
    std::string reason;
};

struct PoolOptions {
    std::string program;   // the board's program, started with --worker
    std::string assetDir;  // what the workers replay with
    int workers = 1;
    std::chrono::milliseconds timeCap{2000};  // one replay
    // How long a submission waits for a free worker, and how many may wait, before the board answers busy.
    std::chrono::milliseconds queueWait{2000};
    int maxWaiting = 64;
};

class VerifyPool {
  public:
    explicit VerifyPool(PoolOptions options);
    ~VerifyPool();
    VerifyPool(const VerifyPool&) = delete;
    VerifyPool& operator=(const VerifyPool&) = delete;

    Verdict verify(std::string_view record);
    // Workers started over (after a time-out or a death), for the logs and the tests.
    uint64_t restarts() const;

  private:
    struct Worker {
        pid_t pid = -1;
        int toWorker = -1;
        int fromWorker = -1;
        bool busy = false;
    };
    void start(Worker& w);
    void stop(Worker& w);
    Verdict exchange(Worker& w, std::string_view record);

    PoolOptions options_;
    mutable std::mutex mutex_;
    std::condition_variable freed_;
    std::vector<Worker> workers_;
    int waiting_ = 0;
    uint64_t restarts_ = 0;
};

// The worker's side: answers records on `in` until it closes. Returns the process's exit status.
int runWorker(int in, int out, const std::string& assetDir);

}  // namespace board
