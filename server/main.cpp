// hoopstreak-board: the leaderboard server. Runs are verified by replaying them on the game's own code in
// worker processes of this program, stored once, and ranked per day, ISO week and all time (docs/BOARD.md).
#include <httplib.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "app/runtime.h"
#include "engine/run_record.h"
#include "service.h"

namespace {

const char* const kUsage =
    "usage: hoopstreak-board --db FILE|postgresql://... [--listen HOST:PORT] [--assets DIR] [--workers N]\n"
    "  --db WHERE            a SQLite file (made if missing) or a PostgreSQL connection URL\n"
    "  --read-db URL         PostgreSQL: a read replica of --db that board reads go to\n"
    "  --listen HOST:PORT    where to answer (127.0.0.1:8787; port 0 picks a free one)\n"
    "  --assets DIR          the game's built assets the replays need (build/assets)\n"
    "  --workers N           replaying worker processes (the number of cores)\n"
    "  --threads N           connections served at once (64)\n"
    "  --time-cap MS         longest one replay may take (2000)\n"
    "  --queue-wait MS       longest a submission waits for a free worker before the board says busy (2000)\n"
    "  --max-waiting N       submissions that may wait for a worker at once (as many as --threads)\n"
    "  --install-rate N      submissions a minute per install, 0 for no limit (20)\n"
    "  --address-rate N      submissions a minute per client address, 0 for no limit (120)\n"
    "  --exit-with-parent    stop at once when the process that started the board goes (for a supervisor\n"
    "                        or a test that holds it)\n"
    "  --address-header NAME behind a load balancer: the header (X-Forwarded-For) whose last address is the\n"
    "                        client's, for --address-rate (unset: the connection's address)\n";

int usageError(const std::string& why) {
    std::fprintf(stderr, "hoopstreak-board: %s\n%s", why.c_str(), kUsage);
    return 2;
}

bool number(const char* text, long lo, long hi, long& out) {
    if (!text || !*text) return false;
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(text, &end, 10);
    if (errno != 0 || *end != '\0' || v < lo || v > hi) return false;
    out = v;
    return true;
}

// The address a submission is limited by: the connection's, or behind a load balancer the last address the
// balancer added to its header (the ones before it are the client's to write, so they are not believed).
std::string clientAddress(const httplib::Request& req, const std::string& header) {
    if (header.empty() || !req.has_header(header.c_str())) return req.remote_addr;
    const std::string value =
        req.get_header_value(header.c_str(), req.get_header_value_count(header.c_str()) - 1);
    const size_t comma = value.rfind(',');
    std::string last = comma == std::string::npos ? value : value.substr(comma + 1);
    const size_t begin = last.find_first_not_of(" \t");
    const size_t end = last.find_last_not_of(" \t");
    return begin == std::string::npos ? req.remote_addr : last.substr(begin, end - begin + 1);
}

}  // namespace

int main(int argc, char** argv) {
    std::string db, readDb, listen = "127.0.0.1:8787", assets;
    long workers = static_cast<long>(std::thread::hardware_concurrency());
    long threads = 64, timeCap = 2000, installRate = 20, addressRate = 120, queueWait = 2000, maxWaiting = -1;
    std::string addressHeader;
    bool worker = false, exitWithParent = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        auto needNumber = [&](long lo, long hi, long& out) {
            if (!number(value, lo, hi, out)) return false;
            ++i;
            return true;
        };
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (arg == "--worker") {
            worker = true;
        } else if (arg == "--exit-with-parent") {
            exitWithParent = true;
        } else if (arg == "--db" && value) {
            db = value;
            ++i;
        } else if (arg == "--read-db" && value) {
            readDb = value;
            ++i;
        } else if (arg == "--listen" && value) {
            listen = value;
            ++i;
        } else if (arg == "--assets" && value) {
            assets = value;
            ++i;
        } else if (arg == "--address-header" && value) {
            addressHeader = value;
            ++i;
        } else if (arg == "--workers") {
            if (!needNumber(1, 256, workers)) return usageError("--workers needs a number from 1 to 256");
        } else if (arg == "--threads") {
            if (!needNumber(1, 4096, threads)) return usageError("--threads needs a number from 1 to 4096");
        } else if (arg == "--time-cap") {
            if (!needNumber(1, 600000, timeCap))
                return usageError("--time-cap needs milliseconds, 1 to 600000");
        } else if (arg == "--queue-wait") {
            if (!needNumber(0, 600000, queueWait))
                return usageError("--queue-wait needs milliseconds, 0 to 600000");
        } else if (arg == "--max-waiting") {
            if (!needNumber(0, 100000, maxWaiting)) return usageError("--max-waiting needs a number");
        } else if (arg == "--install-rate") {
            if (!needNumber(0, 1000000, installRate)) return usageError("--install-rate needs a number");
        } else if (arg == "--address-rate") {
            if (!needNumber(0, 1000000, addressRate)) return usageError("--address-rate needs a number");
        } else {
            return usageError("unknown or incomplete argument: " + arg);
        }
    }
    if (assets.empty()) assets = app::Runtime::findAssetDir(argv[0]);
    if (worker) return board::runWorker(3, 4, assets);
    if (db.empty()) return usageError("--db is required");
    auto isPostgres = [](const std::string& w) {
        return w.rfind("postgresql://", 0) == 0 || w.rfind("postgres://", 0) == 0;
    };
    if (!readDb.empty() && !(isPostgres(db) && isPostgres(readDb)))
        return usageError("--read-db is a PostgreSQL replica of a PostgreSQL --db");
    const size_t colon = listen.rfind(':');
    long port = 0;
    if (colon == std::string::npos || !number(listen.c_str() + colon + 1, 0, 65535, port))
        return usageError("--listen needs HOST:PORT");
    const std::string host = listen.substr(0, colon);

    // A client gone mid-answer is that request's failure, not the board's.
    ::signal(SIGPIPE, SIG_IGN);
    // SIGTERM and SIGINT stop the server between requests; blocked here so every thread inherits that.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    // After the signals are blocked: a thread that let SIGTERM in would die of it, not stop the server.
    if (exitWithParent) {
        // Orphaned, a process is handed to another parent: nothing is left to answer for, and what was
        // acknowledged is committed already. The workers see their pipes close and end too.
        const pid_t parent = ::getppid();
        std::thread([parent] {
            while (::getppid() == parent)
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
            std::fprintf(stderr, "hoopstreak-board: the process that started it is gone; stopping\n");
            std::_Exit(1);
        }).detach();
    }

    std::unique_ptr<board::Store> store, reads;
    try {
        store = board::openStore(db, static_cast<int>(threads < 16 ? threads : 16));
        if (!readDb.empty())
            reads = board::openPostgresReplica(readDb, static_cast<int>(threads < 16 ? threads : 16));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "hoopstreak-board: cannot open the store: %s\n", e.what());
        return 1;
    }
    board::PoolOptions po;
    char self[4096];
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    po.program = n > 0 ? std::string(self, static_cast<size_t>(n)) : std::string(argv[0]);
    po.assetDir = assets;
    po.workers = static_cast<int>(workers);
    po.timeCap = std::chrono::milliseconds(timeCap);
    po.queueWait = std::chrono::milliseconds(queueWait);
    po.maxWaiting = static_cast<int>(maxWaiting < 0 ? threads : maxWaiting);
    std::unique_ptr<board::VerifyPool> pool;
    try {
        pool = std::make_unique<board::VerifyPool>(po);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "hoopstreak-board: %s\n", e.what());
        return 1;
    }
    board::ServiceOptions so;
    // A minute's worth at once: a player who has been away may send what the client kept meanwhile.
    so.installPerMinute = so.installBurst = static_cast<double>(installRate);
    so.addressPerMinute = so.addressBurst = static_cast<double>(addressRate);
    board::Service service(*store, *pool, so, reads.get());

    httplib::Server server;
    server.new_task_queue = [threads] { return new httplib::ThreadPool(static_cast<size_t>(threads)); };
    // A body past a record's limit is refused as it arrives, not read.
    server.set_payload_max_length(engine::RunRecord::kMaxBytes);
    // Answers go out as soon as they are written, not held back for more.
    server.set_tcp_nodelay(true);
    server.set_read_timeout(10, 0);
    server.set_write_timeout(10, 0);
    auto serve = [&service, &addressHeader](const httplib::Request& req, httplib::Response& res) {
        const size_t q = req.target.find('?');
        const std::string query = q == std::string::npos ? std::string() : req.target.substr(q + 1);
        const board::Answer a =
            service.handle(req.method, req.path, query, req.body, clientAddress(req, addressHeader));
        res.status = a.status;
        if (a.retryAfter > 0) res.set_header("Retry-After", std::to_string(a.retryAfter));
        res.set_content(a.body, "application/json");
    };
    server.Get(R"(/.*)", serve);
    server.Post(R"(/.*)", serve);
    server.Put(R"(/.*)", serve);
    server.Delete(R"(/.*)", serve);
    server.Patch(R"(/.*)", serve);
    // What the server library answers itself (a body over the limit, a request it cannot read): JSON too.
    server.set_error_handler([](const httplib::Request&, httplib::Response& res) {
        if (!res.body.empty()) return;
        const char* why = res.status == 413   ? "the record is larger than its limit"
                          : res.status == 404 ? "no such route"
                                              : "the request cannot be read";
        res.set_content(board::errorAnswer(res.status, why).body, "application/json");
    });
    server.set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
        res.status = 500;
        res.set_content(board::errorAnswer(500, "the board failed on this request").body, "application/json");
    });

    // The server library listens with a queue of 5: past that, a client's connection waits a second for its
    // TCP to try again. The listening socket is kept here to give it a longer queue once bound.
    int listening = -1;
    server.set_socket_options([&listening](socket_t sock) {
        httplib::default_socket_options(sock);
        listening = sock;
    });
    int bound = -1;
    if (port == 0) {
        bound = server.bind_to_any_port(host);
    } else if (server.bind_to_port(host, static_cast<int>(port))) {
        bound = static_cast<int>(port);
    }
    if (bound <= 0) {
        std::fprintf(stderr, "hoopstreak-board: cannot listen on %s\n", listen.c_str());
        return 1;
    }
    if (listening >= 0) ::listen(listening, SOMAXCONN);
    std::printf("hoopstreak-board: listening on %s:%d with %ld workers\n", host.c_str(), bound, workers);
    std::fflush(stdout);

    std::thread stopper([&server, &stopSignals] {
        int sig = 0;
        sigwait(&stopSignals, &sig);
        server.stop();
    });
    server.listen_after_bind();
    // Stopped by a signal, or the server failed: either way the stopper must not outlive main.
    if (server.is_running()) server.stop();
    ::kill(::getpid(), SIGTERM);
    stopper.join();
    std::printf("hoopstreak-board: stopped\n");
    return 0;
}
