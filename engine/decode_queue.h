// Files decoded on worker threads ahead of their use (images into pixels, sounds into samples), so
// start-up does not wait on decoding while the boot frame and the logo run. Only the decoding runs on the
// workers: what the main thread makes of the result (a texture, a playable effect) it still makes itself,
// when the file is first asked for.
#pragma once

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

// A thread that runs `run` and is joined when it goes. An SDL thread, not a std::thread: SDL keeps data per
// thread (its error text, set by a decode that fails) and frees it only when a thread it started ends.
class WorkerThread {
  public:
    explicit WorkerThread(std::function<void()> run);
    ~WorkerThread();
    WorkerThread(const WorkerThread&) = delete;
    WorkerThread& operator=(const WorkerThread&) = delete;

  private:
    static int start(void* self);
    std::function<void()> run_;
    void* thread_;  // SDL_Thread
};

template <class T>
class DecodeQueue {
  public:
    // Decodes a file (a full path); null when it cannot. Runs on the workers, and on the caller's thread for
    // a file no worker has started yet. `release` frees a result nobody took.
    using Decode = std::function<T*(const std::string& path)>;
    using Release = void (*)(T*);

    DecodeQueue(int workers, Decode decode, Release release) : decode_(std::move(decode)), release_(release) {
        for (int i = 0; i < std::max(1, workers); ++i)
            workers_.push_back(std::make_unique<WorkerThread>([this] { work(); }));
    }
    // Stops the workers after the file each has in hand; frees what nobody took.
    ~DecodeQueue() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stopping_ = true;
        }
        queued_.notify_all();
        workers_.clear();  // joins them
        for (auto& [path, job] : jobs_)
            if (job.result) release_(job.result);
    }
    DecodeQueue(const DecodeQueue&) = delete;
    DecodeQueue& operator=(const DecodeQueue&) = delete;

    // Queues a file unless it is queued, being decoded or decoded and not yet taken. Files are decoded in
    // the order they were queued.
    void prefetch(const std::string& path) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (!jobs_.try_emplace(path).second) return;
            order_.push_back(path);
        }
        queued_.notify_one();
    }

    // False when the file was not prefetched (or was taken already). Otherwise hands over its result (null
    // when decoding failed) and forgets it: waits while a worker decodes it, and decodes it here when no
    // worker has started it yet.
    bool take(const std::string& path, T*& result) {
        std::unique_lock<std::mutex> lock(mutex_);
        auto it = jobs_.find(path);
        if (it == jobs_.end()) return false;
        if (it->second.state == State::Queued) {
            // Needed now and no worker has it: decoding it here is quicker than waiting for a free worker.
            order_.erase(std::find(order_.begin(), order_.end(), path));
            jobs_.erase(it);
            lock.unlock();
            result = decode_(path);
            return true;
        }
        decoded_.wait(lock, [&] { return jobs_.at(path).state == State::Done; });
        it = jobs_.find(path);
        result = it->second.result;
        jobs_.erase(it);
        return true;
    }

    // True when the file's decode is done and waits to be taken (take would not decode nor wait).
    bool isDone(const std::string& path) const {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = jobs_.find(path);
        return it != jobs_.end() && it->second.state == State::Done;
    }

    // Queued, being decoded, or decoded and not yet taken.
    bool has(const std::string& path) const {
        std::lock_guard<std::mutex> lock(mutex_);
        return jobs_.count(path) != 0;
    }

    // Files queued, being decoded or decoded and not yet taken.
    size_t size() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return jobs_.size();
    }

  private:
    enum class State { Queued, Decoding, Done };
    struct Job {
        State state = State::Queued;
        T* result = nullptr;
    };

    void work() {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            queued_.wait(lock, [&] { return stopping_ || !order_.empty(); });
            if (stopping_) return;
            const std::string path = std::move(order_.front());
            order_.pop_front();
            jobs_.at(path).state = State::Decoding;
            lock.unlock();
            T* result = decode_(path);
            lock.lock();
            Job& job = jobs_.at(path);
            job.result = result;
            job.state = State::Done;
            decoded_.notify_all();
        }
    }

    Decode decode_;
    Release release_;
    mutable std::mutex mutex_;
    std::condition_variable queued_;   // a file was queued, or the queue is stopping
    std::condition_variable decoded_;  // a worker finished a file
    std::deque<std::string> order_;    // queued files, oldest first
    std::unordered_map<std::string, Job> jobs_;
    bool stopping_ = false;
    std::vector<std::unique_ptr<WorkerThread>>
        workers_;  // joined by the destructor before anything else goes
};

}  // namespace engine
