/*
 * Spends one token per submission from a bucket per name, refilled from the time passed since its
 * last use rather than by a timer. One mutex covers the map and the sweep, which take runs itself
 * before it looks a name up.
 */
#include "rate_limit.h"

#include <cmath>

namespace board {

int64_t RateLimiter::take(const std::string& who, std::chrono::steady_clock::time_point now) {
    if (perSecond_ <= 0) return 0;
    std::lock_guard lock(mutex_);
    if (now - lastSweep_ > std::chrono::seconds(30) ||
        (buckets_.size() > 100000 && now - lastSweep_ > std::chrono::seconds(1)))
        sweep(now);
    auto [it, made] = buckets_.try_emplace(who, Bucket{burst_, now});
    Bucket& b = it->second;
    if (!made) {
        const double elapsed = std::chrono::duration<double>(now - b.at).count();
        b.tokens = std::min(burst_, b.tokens + elapsed * perSecond_);
        b.at = now;
    }
    if (b.tokens >= 1.0) {
        b.tokens -= 1.0;
        return 0;
    }
    // Rounded up: at 20 a minute with 0.5 tokens left, 0.5 / (1/3) is 1.5, so 2 seconds.
    return static_cast<int64_t>(std::ceil((1.0 - b.tokens) / perSecond_));
}

// Needs mutex_ held by the caller.
void RateLimiter::sweep(std::chrono::steady_clock::time_point now) {
    lastSweep_ = now;
    for (auto it = buckets_.begin(); it != buckets_.end();) {
        const double elapsed = std::chrono::duration<double>(now - it->second.at).count();
        if (it->second.tokens + elapsed * perSecond_ >= burst_) {
            it = buckets_.erase(it);
        } else {
            ++it;
        }
    }
}

size_t RateLimiter::tracked() const {
    std::lock_guard lock(mutex_);
    return buckets_.size();
}

}  // namespace board
