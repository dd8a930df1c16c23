/*
 * Carries finished game records from the game's thread to an HTTP board through one background
 * sender. start() takes the folder lock, loads the install id and fills the queue before it
 * launches the thread, so the sender reads those without locking. Records go over through a
 * mutex-guarded list, become outbox files (or stay in memory), and leave the queue head once they
 * are sent or refused. Log lines and the standing travel back the same way, and frame() prints
 * them on the game's thread. Destruction stops the thread, joins it, and only then gives up the
 * folder lock.
 */
#include "engine/board_client.h"

#include <fcntl.h>
#include <sys/file.h>
#ifndef __EMSCRIPTEN__
#include <sys/random.h>
#endif
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <random>

#include <nlohmann/json.hpp>

#ifdef HOOPSTREAK_HAVE_HTTP_CLIENT
#include <httplib.h>
#endif

#include "engine/file_utils.h"
#include "engine/log.h"
#include "engine/run_record.h"
#include "engine/standing_line.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

// The client that the static frame() works on. start() stores it after the lock, id and queue are
// set up, and the destructor clears it. frame() uses the raw pointer without holding anything, so
// a client must not be destroyed while frame() runs on another thread.
std::atomic<BoardClient*> g_active{nullptr};

bool isInstallId(const std::string& s) {
    return s.size() == 32 && std::all_of(s.begin(), s.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

// Sixteen random bytes give the 32 characters isInstallId() accepts, two per byte with the high
// half first: 0x3f becomes "3f".
std::string newInstallId() {
    unsigned char bytes[16];
    size_t got = 0;
#ifndef __EMSCRIPTEN__  // the page's C library has no getrandom; its random_device draws from the browser
    // getrandom may return fewer bytes than asked or be interrupted by a signal, so the loop adds
    // up what it got and retries on EINTR. Any other failure ends it with got short, which
    // triggers the fallback below.
    while (got < sizeof bytes) {
        const ssize_t n = getrandom(bytes + got, sizeof bytes - got, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<size_t>(n);
    }
#endif
    if (got < sizeof bytes) {
        // No getrandom (an old kernel): the library's device source.
        std::random_device device;
        // Refills the whole array, including bytes getrandom may already have delivered.
        for (unsigned char& b : bytes)
            b = static_cast<unsigned char>(device());
    }
    static const char digits[] = "0123456789abcdef";
    std::string id;
    for (unsigned char b : bytes) {
        id.push_back(digits[b >> 4]);
        id.push_back(digits[b & 15]);
    }
    return id;
}

// UTC, in a form without colons or spaces, so it can be part of a file name. It resolves to one
// second only, so callers must handle two equal stamps.
std::string timeStamp() {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&now, &tm);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &tm);
    return text;
}

std::string withCommas(long long n) {
    const std::string digits = std::to_string(n < 0 ? -n : n);
    std::string out = n < 0 ? "-" : "";
    for (size_t i = 0; i < digits.size(); ++i) {
        // A comma goes in wherever the digits still to come are a multiple of three: for 1204, at
        // i = 1 three are left, giving "1,204". The i > 0 test keeps 123456 from starting with a
        // comma.
        if (i > 0 && (digits.size() - i) % 3 == 0) out.push_back(',');
        out.push_back(digits[i]);
    }
    return out;
}

}  // namespace

std::optional<BoardEndpoint> parseBoardUrl(const std::string& url, std::string& why) {
    const std::string scheme = "http://";
    if (url.rfind(scheme, 0) != 0) {
        why = url.rfind("https://", 0) == 0 ? "https is not supported; use an http:// URL"
                                            : "the URL must start with http://";
        return std::nullopt;
    }
    std::string rest = url.substr(scheme.size());
    if (rest.find_first_of("?#") != std::string::npos) {
        why = "the URL may not have a query or fragment";
        return std::nullopt;
    }
    const size_t slash = rest.find('/');
    // Without a slash the position is npos, so the authority is the whole rest and the prefix
    // stays empty.
    std::string authority = rest.substr(0, slash);
    BoardEndpoint e;
    if (slash != std::string::npos) e.prefix = rest.substr(slash);
    // Trailing slashes go because send() appends "/v1/..." to the prefix; a bare "/" becomes an
    // empty prefix.
    while (!e.prefix.empty() && e.prefix.back() == '/')
        e.prefix.pop_back();
    // Checked before the port, since the last colon in "user:word@host" would otherwise be taken
    // for a port separator and the wrong reason given.
    if (authority.find('@') != std::string::npos) {
        why = "the URL may not carry a user name or password";
        return std::nullopt;
    }
    const size_t colon = authority.rfind(':');
    if (colon != std::string::npos) {
        const std::string port = authority.substr(colon + 1);
        // The order matters: std::stoi throws on text without digits and on values out of range,
        // so it is reached only for one to five digits.
        if (port.empty() || port.size() > 5 ||
            !std::all_of(port.begin(), port.end(), [](char c) { return c >= '0' && c <= '9'; }) ||
            std::stoi(port) < 1 || std::stoi(port) > 65535) {
            why = "the port must be a number from 1 to 65535";
            return std::nullopt;
        }
        e.port = std::stoi(port);
        authority.erase(colon);
    }
    // Brackets and colons are not accepted, so an IPv6 literal is turned down.
    const bool hostOk = !authority.empty() && std::all_of(authority.begin(), authority.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-';
    });
    if (!hostOk) {
        why = "the URL needs a host name or IPv4 address";
        return std::nullopt;
    }
    e.host = authority;
    const bool pathOk = std::all_of(e.prefix.begin(), e.prefix.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || std::strchr("/-._~", c);
    });
    if (!pathOk) {
        why = "the URL's path may hold only letters, digits and / - . _ ~";
        return std::nullopt;
    }
    return e;
}

bool boardClientBuilt() {
#ifdef HOOPSTREAK_HAVE_HTTP_CLIENT
    return true;
#else
    return false;
#endif
}

std::string boardStandingLine(long long rank, long long players) {
    // Adding players - 1 before dividing rounds the share up: rank 700 of 1204 is (70000 + 1203) /
    // 1204 = 59, where the exact share is about 58.1. No players gives 100 instead of a division
    // by zero.
    long long top = players > 0 ? (rank * 100 + players - 1) / players : 100;
    // Keeps the share within 1 to 100 when the rank doesn't fit the count: rank 0 would give 0,
    // and a rank above the number of players more than 100.
    top = std::clamp(top, 1LL, 100LL);
    return "Today #" + withCommas(rank) + " of " + withCommas(players) + " \u00b7 top " +
           std::to_string(top) + " %";
}

std::string loadInstallId(const std::string& dir, bool mayWrite) {
    const std::string path = (fs::path(dir) / "install").string();
    FileUtils* files = FileUtils::getInstance();
    std::error_code ec;
    // Without the right to write, the file is neither moved nor created, so an id made here lasts
    // only as long as the caller keeps it.
    if (!mayWrite) {
        std::string id = files->getDataFromFile(path).value_or("");
        // The file is written with a newline at its end, which has to go before the length check;
        // a carriage return is dropped too.
        while (!id.empty() && (id.back() == '\n' || id.back() == '\r'))
            id.pop_back();
        return isInstallId(id) ? id : newInstallId();
    }
    // symlink_status looks at the link itself, so a dangling link counts as existing and is moved
    // aside like any other bad entry.
    if (fs::exists(fs::symlink_status(path, ec))) {
        std::optional<std::string> text = files->getDataFromFile(path);
        std::string id = text.value_or("");
        while (!id.empty() && (id.back() == '\n' || id.back() == '\r'))
            id.pop_back();
        if (text && isInstallId(id)) return id;
        std::string aside = path + ".broken-" + timeStamp();
        for (int n = 2; fs::exists(fs::symlink_status(aside, ec)); ++n)
            aside = path + ".broken-" + timeStamp() + "-" + std::to_string(n);  // never over an older one
        fs::rename(path, aside, ec);
        if (ec) {
            // Left as it is, not written over: this session sends under an id of its own.
            log("board: the install id in \"%s\" is not 32 lowercase hex characters and cannot be moved "
                "aside (%s); this session sends under a new one",
                path.c_str(), ec.message().c_str());
            return newInstallId();
        }
        log("board: the install id in \"%s\" is not 32 lowercase hex characters; kept as \"%s\", a new one "
            "made",
            path.c_str(), aside.c_str());
    }
    const std::string id = newInstallId();
    fs::create_directories(dir, ec);
    // A failed write doesn't stop the caller, who still gets a usable id; the next session will
    // make a different one.
    if (!files->writeFileAtomically(path, id + "\n"))
        log("board: cannot keep the install id in \"%s\"; this session sends under a new one", path.c_str());
    return id;
}

BoardClient::BoardClient(Options options) : options_(std::move(options)) {
    outbox_ = (fs::path(options_.dir) / "outbox").string();
}

BoardClient::~BoardClient() {
    BoardClient* self = this;
    // Clears the pointer only if it still names this client, so one started later stays active.
    g_active.compare_exchange_strong(self, nullptr);
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
#ifdef HOOPSTREAK_HAVE_HTTP_CLIENT
        // A request under way would otherwise hold up the join below until it finished or timed
        // out. The mutex ensures http_ still points at a live client, since send() clears it under
        // the same mutex before that client goes out of scope.
        if (http_) static_cast<httplib::Client*>(http_)->stop();
#endif
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
    // Closed after the join, as this releases the folder: another copy could otherwise take over
    // the outbox while this sender was still using it.
    if (lock_ >= 0) ::close(lock_);
    // What the sender said last (it wrote every run handed over before it stopped).
    for (const std::string& line : lines_)
        log("%s", line.c_str());
}

void BoardClient::start() {
    std::error_code ec;
    fs::create_directories(options_.dir, ec);
    // One copy of the game sends a data folder's queue, as one writes its saves.
    const std::string lockPath = (fs::path(options_.dir) / "outbox.lock").string();
    // O_CLOEXEC keeps a program started from the game from inheriting the descriptor and with it
    // the lock.
    lock_ = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    // LOCK_NB makes this fail at once instead of waiting for the other copy. The kernel drops the
    // lock when the holder exits, even after a crash, so a leftover lock file does no harm.
    ownsOutbox_ = lock_ >= 0 && flock(lock_, LOCK_EX | LOCK_NB) == 0;
    // Saved straight away because later calls may overwrite errno. If the open failed, flock is
    // not called and this is the open's error.
    const int lockError = ownsOutbox_ ? 0 : errno;
    // Comes after the lock, whose result decides whether the id file may be changed.
    install_ = loadInstallId(options_.dir, ownsOutbox_);
    if (!ownsOutbox_) {
        if (lock_ >= 0 && lockError == EWOULDBLOCK)
            log("board: another copy of the game sends the runs of \"%s\"; this one sends its own from "
                "memory (lost if it quits before the board takes them)",
                options_.dir.c_str());
        else
            log("board: cannot lock \"%s\" (%s); runs are sent from memory", lockPath.c_str(),
                std::strerror(lockError));
        g_active.store(this);
        thread_ = std::thread([this] { run(); });
        return;
    }
    fs::create_directories(outbox_, ec);
    if (ec)
        log("board: cannot make the outbox \"%s\" (%s); runs are sent from memory and lost if the game quits "
            "before the board takes them",
            outbox_.c_str(), ec.message().c_str());
    // What earlier sessions left, oldest first (names sort by when they were queued).
    std::vector<std::string> waiting;
    for (const auto& entry : fs::directory_iterator(outbox_, ec))
        if (entry.path().extension() == ".rec") waiting.push_back(entry.path().string());
    std::sort(waiting.begin(), waiting.end());
    for (std::string& path : waiting)
        queue_.push_back({std::move(path), {}, ++serial_});
    // The strings were moved into the queue, but the vector still has its size.
    if (!waiting.empty()) log("board: %zu run(s) waiting from earlier sessions", waiting.size());
    g_active.store(this);
    thread_ = std::thread([this] { run(); });
}

void BoardClient::submit(std::string record) {
    {
        std::lock_guard lock(mutex_);
        submitted_.push_back(std::move(record));
    }
    wake_.notify_all();
}

void BoardClient::runSubmitted() {
    takeRun_ = true;
}

void BoardClient::frame() {
    BoardClient* c = g_active.load(std::memory_order_acquire);
    if (!c) return;
    // The request stays set while the recorder is still recording, so a later frame picks up the
    // record.
    if (c->takeRun_) {
        // The count is submitted in the frame that reaches the result, whose end finishes the record.
        const RunRecorder& recorder = RunRecorder::instance();
        // A count that differs from the last one taken means another run has finished; remembering
        // it keeps the same record from being handed over twice.
        if (recorder.finishedCount() != c->takenRuns_) {
            c->takeRun_ = false;
            c->takenRuns_ = recorder.finishedCount();
            if (recorder.lastRecord()) c->submit(encodeRunRecord(*recorder.lastRecord()));
        } else if (!recorder.isRecording()) {
            c->takeRun_ = false;  // that run kept no record (the recorder logged why), or was sent already
        }
    }
    // The atomic flag spares frames without news from taking the mutex.
    if (!c->news_.load(std::memory_order_acquire)) return;
    std::vector<std::string> lines;
    std::string standing;
    {
        std::lock_guard lock(c->mutex_);
        lines.swap(c->lines_);
        standing.swap(c->standing_);
        // Cleared under the mutex that note() and post() hold when they set it, so a line added
        // just after the swap raises the flag again.
        c->news_.store(false, std::memory_order_release);
    }
    for (const std::string& line : lines)
        log("%s", line.c_str());
    if (!standing.empty()) {
        log("board: %s", standing.c_str());
        showStandingLine(standing, c->options_.standingSeconds);
    }
}

void BoardClient::note(std::string line) {
    std::lock_guard lock(mutex_);
    lines_.push_back(std::move(line));
    news_.store(true, std::memory_order_release);
}

void BoardClient::post(std::string standing) {
    std::lock_guard lock(mutex_);
    // Replaces a standing not yet shown; only the newest matters.
    standing_ = std::move(standing);
    news_.store(true, std::memory_order_release);
}

// Called with the lock held and returns with it held, but releases it while writing files so that
// submit() doesn't wait for the disk. stopping_ may change meanwhile, so callers must check it
// again afterwards.
void BoardClient::takeSubmissions(std::unique_lock<std::mutex>& lock) {
    if (submitted_.empty()) return;
    std::vector<std::string> records;
    records.swap(submitted_);
    lock.unlock();
    for (std::string& bytes : records) {
        // Names sort in the order runs were queued, across sessions and within one.
        const auto now = std::chrono::system_clock::now().time_since_epoch();
        char name[64];
        // Zero padding makes text order equal numeric order, which the sort in start() relies on.
        // The process id and the counter keep names apart when two runs fall in the same
        // microsecond.
        std::snprintf(
            name, sizeof name, "%020lld-%06d-%04llu.rec",
            static_cast<long long>(std::chrono::duration_cast<std::chrono::microseconds>(now).count()),
            static_cast<int>(getpid() % 1000000), static_cast<unsigned long long>(++named_ % 10000));
        const std::string path = (fs::path(outbox_) / name).string();
        Item item{path, {}, ++serial_};
        if (!ownsOutbox_) {
            // An empty path tells send() to use the bytes in memory and run() that there is no
            // file to remove.
            item.path.clear();
            item.bytes = std::move(bytes);
        } else if (!FileUtils::getInstance()->writeFileAtomically(path, bytes)) {
            note("board: cannot queue the run in \"" + path + "\"; it is sent from memory");
            item.path.clear();
            item.bytes = std::move(bytes);
        }
        // With several records in one batch the last one wins.
        latest_ = item.serial;
        queue_.push_back(std::move(item));
    }
    lock.lock();
}

void BoardClient::waitFor(double seconds) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        takeSubmissions(lock);
        // stopping_ is tested again because takeSubmissions() may have let go of the lock; a stop
        // notified in that gap would be missed and the full wait sat out.
        if (stopping_ || wake_.wait_until(lock, until) == std::cv_status::timeout) break;
    }
    takeSubmissions(lock);
}

// Works strictly from the front of the queue: a run that has to be retried holds back those behind
// it, which keeps them in order.
void BoardClient::run() {
    double backoff = options_.firstRetrySeconds;
    for (;;) {
        {
            std::unique_lock lock(mutex_);
            takeSubmissions(lock);
            if (stopping_) break;
            if (queue_.empty()) {
                // The predicate covers spurious wakeups and anything submitted before the wait
                // began.
                wake_.wait(lock, [this] { return stopping_ || !submitted_.empty(); });
                continue;
            }
        }
        double retryAfter = -1;
        // The reference stays valid while waitFor() appends to the queue, because a deque's
        // push_back doesn't move existing elements.
        const Item& item = queue_.front();
        const Outcome outcome = send(item, retryAfter);
        if (outcome == Outcome::Retry) {
            std::unique_lock lock(mutex_);
            // When stopping, the item is not removed, so a run with a file remains in the outbox.
            if (stopping_) break;
            lock.unlock();
            // A server's wait is held between one second and one hour: 0 becomes 1 and 7200
            // becomes 3600.
            const double wait = retryAfter >= 0 ? std::clamp(retryAfter, 1.0, 3600.0) : backoff;
            // With the defaults the waits are 2, 4, 8 and so on to 256, then 300. A wait named by
            // the server leaves the back-off as it is.
            if (retryAfter < 0) backoff = std::min(backoff * 2, options_.lastRetrySeconds);
            waitFor(wait);
            continue;
        }
        backoff = options_.firstRetrySeconds;
        if (!item.path.empty()) {
            std::error_code ec;
            // The file goes only after the board took or refused the run, so a crash before this
            // point means it is sent again.
            fs::remove(item.path, ec);
            if (ec) note("board: cannot remove \"" + item.path + "\" (" + ec.message() + ")");
        }
        queue_.pop_front();
    }
    // Nothing handed over is left unwritten: the next session sends it.
    std::unique_lock lock(mutex_);
    takeSubmissions(lock);
}

BoardClient::Outcome BoardClient::send(const Item& item, double& retryAfter) {
    std::string bytes = item.bytes;
    if (!item.path.empty()) {
        std::optional<std::string> read = FileUtils::getInstance()->getDataFromFile(item.path);
        if (!read) {
            note("board: the queued run \"" + item.path + "\" cannot be read; dropped");
            // Refused makes run() drop the item; a retry would let one unreadable file block the
            // queue.
            return Outcome::Refused;
        }
        bytes = std::move(*read);
    }
    const std::string what = item.path.empty() ? std::string("the run") : "\"" + item.path + "\"";
#ifdef HOOPSTREAK_HAVE_HTTP_CLIENT
    httplib::Client http(options_.endpoint.host, options_.endpoint.port);
    http.set_connection_timeout(3, 0);
    http.set_write_timeout(10, 0);
    http.set_read_timeout(20, 0);  // the board replays the run before it answers
    {
        std::lock_guard lock(mutex_);
        // Checked under the same lock that publishes http_: either the destructor finds the
        // request, or this sees the stop and never begins it.
        if (stopping_) return Outcome::Retry;
        http_ = &http;
    }
    const std::string path =
        options_.endpoint.prefix + "/v1/boards/" + options_.board + "/runs?install=" + install_;
    httplib::Result res = http.Post(path, bytes, "application/octet-stream");
    {
        std::lock_guard lock(mutex_);
        http_ = nullptr;
    }
    if (!res) {
        note("board: cannot reach " + options_.endpoint.host + ":" + std::to_string(options_.endpoint.port) +
             " (" + httplib::to_string(res.error()) + "); " + what + " waits and is sent again later");
        return Outcome::Retry;
    }
    const int status = res->status;
    // With exceptions turned off, a body that isn't JSON gives a discarded value, for which
    // is_object() is false.
    nlohmann::json answer = nlohmann::json::parse(res->body, nullptr, false);
    if (status == 200) {
        const nlohmann::json* day = answer.is_object() && answer.contains("day") ? &answer["day"] : nullptr;
        if (day && day->is_object() && (*day)["rank"].is_number_integer() &&
            (*day)["players"].is_number_integer()) {
            // Serials start at 1 and latest_ at 0, so runs left from earlier sessions never match
            // and their answers don't reach the strip.
            if (item.serial == latest_)
                post(boardStandingLine((*day)["rank"].get<long long>(), (*day)["players"].get<long long>()));
        } else {
            note("board: the board took " + what + " but its answer has no day rank");
        }
        return Outcome::Sent;
    }
    // Without a JSON error text, the first 200 bytes of the body are logged instead.
    std::string error = answer.is_object() && answer.contains("error") && answer["error"].is_string()
                            ? answer["error"].get<std::string>()
                            : res->body.substr(0, 200);
    // These answers are final for this record. Other statuses apart from 200, such as 500, go on
    // to a retry.
    if (status == 400 || status == 404 || status == 413 || status == 422) {
        note("board: the board refused " + what + " (" + std::to_string(status) + ": " + error +
             "); dropped, it would never be accepted");
        return Outcome::Refused;
    }
    if (res->has_header("Retry-After")) {
        const std::string value = res->get_header_value("Retry-After");
        char* end = nullptr;
        const double seconds = std::strtod(value.c_str(), &end);
        // Only a plain number counts. The date form of Retry-After fails the end test, leaving
        // retryAfter negative so that run() uses its own back-off.
        if (end != value.c_str() && *end == '\0' && seconds >= 0) retryAfter = seconds;
    }
    note("board: the board answered " + std::to_string(status) + " (" + error + ") for " + what +
         "; it waits and is sent again " +
         (retryAfter >= 0 ? "in " + std::to_string(static_cast<long long>(retryAfter)) + " s" : "later"));
    return Outcome::Retry;
#else
    (void)bytes;
    (void)retryAfter;
    // Retry keeps the run queued, so files collect in the outbox for a build that can send them.
    note("board: this build has no HTTP client; " + what + " waits");
    return Outcome::Retry;
#endif
}

}  // namespace engine
