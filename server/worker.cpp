/*
 * The loop a worker process runs: read a length and a record, replay it, write the verdict, wait
 * for the next. Answers leave in the order the records came, and nothing but the pipe's framing
 * separates them, so both ends must agree on every byte.
 */
#include <errno.h>
#include <unistd.h>

#include <string>

#include "app/run_verify.h"
#include "engine/log.h"
#include "engine/run_record.h"
#include "verify_pool.h"

namespace board {

namespace {

bool readExactly(int fd, void* data, size_t n) {
    char* p = static_cast<char*>(data);
    while (n > 0) {
        const ssize_t r = ::read(fd, p, n);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return false;
        p += r;
        n -= static_cast<size_t>(r);
    }
    return true;
}

void putU32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}

}  // namespace

int runWorker(int in, int out, const std::string& assetDir) {
    // The game's log lines are the replay's business, not the board's.
    engine::setLogToStderr(false);
    std::string record;
    for (;;) {
        unsigned char head[4];
        if (!readExactly(in, head, sizeof head)) return 0;  // the board closed the pipe: done
        const uint32_t n = static_cast<uint32_t>(head[0]) | static_cast<uint32_t>(head[1]) << 8 |
                           static_cast<uint32_t>(head[2]) << 16 | static_cast<uint32_t>(head[3]) << 24;
        // Checked before the buffer is sized, so a bad length can't ask for more than kMaxBytes.
        if (n > engine::RunRecord::kMaxBytes) return 2;  // the board never sends one: it is not the board
        record.resize(n);
        // End of file partway through a record also ends the worker, with no answer written.
        if (!readExactly(in, record.data(), n)) return 0;
        const app::record::Verdict v = app::record::verify(std::string_view(record), assetDir);
        engine::clearLogs();  // the capture would otherwise grow with every replay
        // Layout that exchange decodes: a 13-byte head, then the reason without a terminator. A
        // five-byte reason makes 18 bytes in all.
        std::string answer;
        answer.push_back(v.ok ? 1 : 0);
        putU32(answer, static_cast<uint32_t>(v.count));
        putU32(answer, v.frames);
        putU32(answer, static_cast<uint32_t>(v.reason.size()));
        answer += v.reason;
        const char* p = answer.data();
        size_t left = answer.size();
        while (left > 0) {
            const ssize_t w = ::write(out, p, left);
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) return 0;
            p += w;
            left -= static_cast<size_t>(w);
        }
    }
}

}  // namespace board
