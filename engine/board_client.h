// The desktop's leaderboard client: each finished run's record is queued as a file of its own in the data
// folder (board/outbox/) and sent to the board server by a thread of its own, so the frame never waits for
// the disk or the network. A sent run's answer gives the line the bottom strip shows ("Today #12 of 1,204
// · top 1 %"). Runs wait in the outbox across sessions until the board takes or refuses them.
#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace engine {

// Where the board is: http://host[:port][/prefix].
struct BoardEndpoint {
    std::string host;
    int port = 80;
    std::string prefix;  // "" or "/path" without a trailing slash
};

// The URL's parts, or nothing and why (another scheme, no host, a bad port, a query or fragment).
std::optional<BoardEndpoint> parseBoardUrl(const std::string& url, std::string& why);

// Whether this build has the HTTP client (Debian's libcpp-httplib-dev when it was built).
bool boardClientBuilt();

// "Today #12 of 1,204 · top 1 %": the day's rank of the players, and the top share rounded up (at least 1).
std::string boardStandingLine(long long rank, long long players);

// The install id kept in `dir`/install: 32 lowercase hex characters, made once from the system's random
// source. A file that holds anything else is logged and moved aside (install.broken-<time>) and a new id
// made; one that cannot be written is logged and the id used for this session only. Without `mayWrite` (a
// second copy of the game on the folder) nothing is written: a missing or broken id gives one for the
// session.
std::string loadInstallId(const std::string& dir, bool mayWrite = true);

class BoardClient {
  public:
    struct Options {
        BoardEndpoint endpoint;
        std::string dir;    // <data-dir>/board: the install id and outbox/
        std::string board;  // the board's name in the URL
        // Back-off after a failed send without Retry-After: from the first wait, doubling up to the last.
        double firstRetrySeconds = 2.0;
        double lastRetrySeconds = 300.0;
        double standingSeconds = 5.0;  // how long the strip shows the line
    };

    explicit BoardClient(Options options);
    ~BoardClient();
    BoardClient(const BoardClient&) = delete;
    BoardClient& operator=(const BoardClient&) = delete;

    // Reads (or makes) the install id and starts the sender, which first sends what waits in the outbox.
    void start();
    // The game's thread: the game submitted the run's count. The run's record, once it is finished (at the
    // end of that frame), is handed over; each finished run at most once.
    void runSubmitted();
    // The game's thread: the bytes of a finished run. Handed over under a short lock; the sender
    // writes the file and sends it.
    void submit(std::string record);

    // The game's thread, once a frame: a submitted run's record is handed over, the sender's log lines are
    // printed and the standing shown. Nothing is allocated while there is nothing new.
    static void frame();

    const std::string& installId() const { return install_; }
    // This copy of the game holds the folder's outbox (a lock on board/outbox.lock); a second copy on the
    // same folder sends its own runs from memory and leaves the outbox to the first.
    bool ownsOutbox() const { return ownsOutbox_; }

  private:
    struct Item {
        std::string path;   // the outbox file ("" when it could not be written)
        std::string bytes;  // kept in memory only when there is no file
        uint64_t serial = 0;
    };
    enum class Outcome { Sent, Refused, Retry };

    void run();
    // Takes what the game handed over and writes each to the outbox.
    void takeSubmissions(std::unique_lock<std::mutex>& lock);
    Outcome send(const Item& item, double& retryAfter);
    void note(std::string line);
    void post(std::string standing);
    // Waits until `seconds` have passed or the client stops, writing what is submitted meanwhile.
    void waitFor(double seconds);

    Options options_;
    std::string install_;
    std::string outbox_;
    int lock_ = -1;
    bool ownsOutbox_ = false;

    std::mutex mutex_;
    std::condition_variable wake_;
    std::vector<std::string> submitted_;  // guarded: from the game's thread
    std::vector<std::string> lines_;      // guarded: log lines for the game's thread
    std::string standing_;                // guarded: the line to show ("" none new)
    bool stopping_ = false;               // guarded
    std::atomic<bool> news_{false};
    // The game's thread's own.
    bool takeRun_ = false;    // a count was submitted: its run's record goes once it is finished
    uint32_t takenRuns_ = 0;  // the recorder's finished runs already handed over
    void* http_ = nullptr;    // guarded: the request under way, so stopping can cut it short

    // The sender's own.
    std::deque<Item> queue_;
    uint64_t serial_ = 0;
    uint64_t latest_ = 0;  // this session's last run: its answer gives the strip's line
    uint64_t named_ = 0;
    std::thread thread_;
};

}  // namespace engine
