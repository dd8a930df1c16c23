// A fixed number of database connections, each used by one thread at a time.
#pragma once

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace board {

// Opens its connections up front and lends them through Lease, whose destructor gives them back,
// so the pool must outlive its leases.
template <class Conn>
class ConnectionPool {
  public:
    ConnectionPool(int size, const std::function<std::unique_ptr<Conn>()>& open) {
        for (int i = 0; i < size; ++i)
            free_.push_back(open());
    }
    class Lease {
      public:
        Lease(ConnectionPool& pool, std::unique_ptr<Conn> c) : pool_(pool), c_(std::move(c)) {}
        ~Lease() { pool_.giveBack(std::move(c_)); }
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        Conn& operator*() { return *c_; }
        Conn* operator->() { return c_.get(); }

      private:
        ConnectionPool& pool_;
        std::unique_ptr<Conn> c_;
    };
    // Waits without a time limit until a connection is free, so a thread that takes a second lease
    // while it holds one can block itself. Lease cannot be copied or moved; it is built in place
    // in the caller.
    Lease take() {
        std::unique_lock lock(mutex_);
        ready_.wait(lock, [this] { return !free_.empty(); });
        std::unique_ptr<Conn> c = std::move(free_.back());
        free_.pop_back();
        return Lease(*this, std::move(c));
    }

  private:
    void giveBack(std::unique_ptr<Conn> c) {
        {
            std::lock_guard lock(mutex_);
            free_.push_back(std::move(c));
        }
        // Notified once the lock is released, so the woken thread does not run into a mutex still
        // held here.
        ready_.notify_one();
    }
    std::mutex mutex_;
    std::condition_variable ready_;
    std::vector<std::unique_ptr<Conn>> free_;
};

}  // namespace board
