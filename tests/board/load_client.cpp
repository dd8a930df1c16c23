// A bounded load on a board at a loopback address: CLIENTS connections, each submitting runs one after
// another until TOTAL have been sent, every run a distinct record (a real run with an unread stored value
// added, so each has its own hash and plays to the same count; the same SEED gives the same records, for
// two boards sent the same runs at once). Prints the acknowledged rate, the p50 and p99 latency, and the
// board's memory (its own and its workers') as the load goes.
//   board_load PORT BOARD_PID TOTAL CLIENTS SEED RECORD...
#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/run_record.h"

namespace {

std::string variant(const engine::RunRecord& r, uint32_t n) {
    engine::RunRecord v = r;
    v.values.emplace_back("~board-load-variant", std::to_string(n));
    return engine::encodeRunRecord(v);
}

// Resident memory of a process and its children, in KiB, from /proc.
long residentKiB(int pid) {
    long total = 0;
    for (const auto& e : std::filesystem::directory_iterator("/proc")) {
        const std::string name = e.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream status(e.path() / "status");
        std::string line;
        long rss = 0;
        int ppid = -1;
        while (std::getline(status, line)) {
            if (line.rfind("VmRSS:", 0) == 0) rss = std::atol(line.c_str() + 6);
            if (line.rfind("PPid:", 0) == 0) ppid = std::atoi(line.c_str() + 5);
        }
        if (std::atoi(name.c_str()) == pid || ppid == pid) total += rss;
    }
    return total;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 7) {
        std::fprintf(stderr, "usage: board_load PORT BOARD_PID TOTAL CLIENTS SEED RECORD...\n");
        return 2;
    }
    const int port = std::atoi(argv[1]);
    const int boardPid = std::atoi(argv[2]);
    const uint32_t total = static_cast<uint32_t>(std::atol(argv[3]));
    const int clients = std::atoi(argv[4]);
    const uint32_t seed = static_cast<uint32_t>(std::atol(argv[5]));
    std::vector<engine::RunRecord> records;
    for (int i = 6; i < argc; ++i) {
        std::ifstream in(argv[i], std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), {});
        std::string why;
        auto r = engine::decodeRunRecord(bytes, why);
        if (!r) {
            std::fprintf(stderr, "board_load: %s: %s\n", argv[i], why.c_str());
            return 2;
        }
        records.push_back(*r);
    }
    std::atomic<uint32_t> next{0};
    std::atomic<uint32_t> ok{0}, refused{0}, failed{0};
    std::mutex mutex;
    std::vector<double> latencies;
    latencies.reserve(total);
    const auto began = std::chrono::steady_clock::now();
    std::vector<std::thread> threads;
    for (int c = 0; c < clients; ++c) {
        threads.emplace_back([&] {
            httplib::Client client("127.0.0.1", port);
            client.set_keep_alive(true);
            client.set_tcp_nodelay(true);
            client.set_read_timeout(30, 0);
            std::vector<double> mine;
            for (;;) {
                const uint32_t n = next++;
                if (n >= total) break;
                const std::string body = variant(records[n % records.size()], n + 10000000u * seed);
                char install[40];
                std::snprintf(install, sizeof install, "%08x%08x%08x%08x", n % 100000, 0xb0a4d000u, seed, 7u);
                const auto t0 = std::chrono::steady_clock::now();
                auto r = client.Post(std::string("/v1/boards/cvaltrim_highscore/runs?install=") + install,
                                     body, "application/octet-stream");
                mine.push_back(
                    std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
                if (!r) {
                    ++failed;
                } else if (r->status == 200) {
                    ++ok;
                } else {
                    ++refused;
                    if (refused < 5) std::fprintf(stderr, "board_load: %d %s\n", r->status, r->body.c_str());
                }
            }
            std::lock_guard lock(mutex);
            latencies.insert(latencies.end(), mine.begin(), mine.end());
        });
    }
    // Memory every tenth of the way.
    std::thread sampler([&] {
        uint32_t step = 0;
        while (next < total) {
            const uint32_t at = next;
            if (at >= step) {
                std::printf("board_load: %u sent, board resident %ld KiB\n", at, residentKiB(boardPid));
                std::fflush(stdout);
                step += total / 10 > 0 ? total / 10 : 1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
    });
    for (auto& t : threads)
        t.join();
    sampler.join();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    std::sort(latencies.begin(), latencies.end());
    auto pct = [&](double p) {
        return latencies.empty()
                   ? 0.0
                   : latencies[std::min(latencies.size() - 1, static_cast<size_t>(p * latencies.size()))];
    };
    std::printf("board_load: %u acknowledged, %u refused, %u failed in %.1f s: %.0f a second\n", ok.load(),
                refused.load(), failed.load(), seconds, ok / seconds);
    std::printf("board_load: latency p50 %.2f ms, p99 %.2f ms, max %.2f ms (%d clients)\n", pct(0.5),
                pct(0.99), latencies.empty() ? 0.0 : latencies.back(), clients);
    std::printf("board_load: board resident %ld KiB at the end\n", residentKiB(boardPid));
    return failed == 0 && refused == 0 ? 0 : 1;
}
