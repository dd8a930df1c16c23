// Submissions per install and per client address, as token buckets held in memory only (addresses are
// never stored). A bucket that has filled up again is the same as none, so idle ones are dropped.
#pragma once

#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>

namespace board {

class RateLimiter {
  public:
    // `perMinute` tokens a minute, up to `burst` at once; 0 a minute: no limit.
    RateLimiter(double perMinute, double burst) : perSecond_(perMinute / 60.0), burst_(burst) {}
    // 0 when a submission may go; otherwise the seconds until one may.
    int64_t take(const std::string& who, std::chrono::steady_clock::time_point now);
    size_t tracked() const;

  private:
    struct Bucket {
        double tokens;
        std::chrono::steady_clock::time_point at;
    };
    void sweep(std::chrono::steady_clock::time_point now);

    double perSecond_;
    double burst_;
    mutable std::mutex mutex_;
    std::unordered_map<std::string, Bucket> buckets_;
    std::chrono::steady_clock::time_point lastSweep_{};
};

}  // namespace board
