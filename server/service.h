// The board's two routes as functions of a request, so the HTTP server is only their transport and the
// tests can reach every answer. Every answer is JSON, errors too: {"error": "..."}.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "rate_limit.h"
#include "store.h"
#include "verify_pool.h"

namespace board {

struct Answer {
    int status = 200;
    std::string body;        // JSON
    int64_t retryAfter = 0;  // seconds; 0: no Retry-After header
};

struct ServiceOptions {
    double installPerMinute = 20, installBurst = 20;
    double addressPerMinute = 120, addressBurst = 120;
};

class Service {
  public:
    // Board reads go to `reads` when given (a read replica of the same database); submissions, and their
    // answers, always to `store`, so an answer never misses the run it stored.
    Service(Store& store, VerifyPool& pool, ServiceOptions options, Store* reads = nullptr);

    Answer handle(std::string_view method, std::string_view path, std::string_view query,
                  std::string_view body, const std::string& address);

    // The clock, so a test can put a run on another day.
    std::function<int64_t()> nowMs;

  private:
    Answer submit(const std::string& install, std::string_view body, const std::string& address);
    Answer read(Window w, const std::string& install);
    std::string answerFor(const Run& run);

    Store& store_;
    Store& reads_;
    VerifyPool& pool_;
    RateLimiter byInstall_;
    RateLimiter byAddress_;
};

Answer errorAnswer(int status, const std::string& why, int64_t retryAfter = 0);
// The SHA-256 of the bytes, raw.
std::string sha256(std::string_view bytes);
// What the board shows of an install: enough to tell entries apart, not the id itself (which is the
// install's key for submitting).
std::string playerTag(const std::string& install);

}  // namespace board
