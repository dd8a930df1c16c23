// Nothing answered is lost: the board is killed (SIGKILL) at random moments while clients submit, started
// again on the same store, and at the end every acknowledged run is stored once at its count and the bests,
// score counts and ranks agree with a recount from the stored runs. HOOPSTREAK_BOARD_KILLS sets how many
// kills (20 unless told). And two board processes on one PostgreSQL under load agree on every rank.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <nlohmann/json.hpp>
#include <random>
#include <set>
#include <thread>

#include "board_fixture.h"
#include "server/service.h"

namespace board_testing {
namespace {

using nlohmann::json;

const std::string kRuns = "/v1/boards/cvaltrim_highscore/runs?install=";
constexpr uint32_t kInstalls = 40;

int killsWanted() {
    const char* v = std::getenv("HOOPSTREAK_BOARD_KILLS");
    const int n = v ? std::atoi(v) : 0;
    return n > 0 ? n : 20;
}

struct Acked {
    std::string install;
    int count;
};

// Clients that submit distinct runs (and now and then one sent before) to whichever boards are up, keeping
// what was acknowledged.
class Load {
  public:
    explicit Load(std::vector<std::atomic<int>>& ports) : ports_(ports) {}
    void start(int clients) {
        for (int i = 0; i < clients; ++i)
            threads_.emplace_back([this, i] { client(static_cast<uint32_t>(i)); });
    }
    void stop() {
        done_ = true;
        for (auto& t : threads_)
            t.join();
        threads_.clear();
    }
    std::map<std::string, Acked> acked() {
        std::lock_guard lock(mutex_);
        return acked_;
    }
    int answered() const { return answered_.load(); }

  private:
    void client(uint32_t id) {
        std::mt19937 rng(id);
        while (!done_) {
            const uint32_t k = next_++;
            // One in eight sends again a run sent earlier, by another install.
            const uint32_t n = (k % 8 == 7 && k > 16) ? k - 9 : k;
            const int count = recordCounts()[n % recordCounts().size()];
            const std::string record = variant(recordOf(count), n);
            const std::string install = installId(k % kInstalls);
            const int port = ports_[rng() % ports_.size()].load();
            httplib::Client c("127.0.0.1", port);
            c.set_connection_timeout(1, 0);
            c.set_read_timeout(10, 0);
            const httplib::Result r = c.Post(kRuns + install, record, "application/octet-stream");
            if (!r || r->status != 200) continue;  // killed mid-way, or not up yet: not acknowledged
            const json body = json::parse(r->body, nullptr, false);
            std::lock_guard lock(mutex_);
            ++answered_;
            const std::string hash = hexOf(board::sha256(record));
            if (body.is_discarded() || body["count"] != count) {
                ADD_FAILURE() << "an acknowledged run answered " << r->body;
                continue;
            }
            acked_.try_emplace(hash, Acked{install, count});  // a resend keeps the first sender
        }
    }
    std::vector<std::atomic<int>>& ports_;
    std::atomic<bool> done_{false};
    std::atomic<uint32_t> next_{0};
    std::vector<std::thread> threads_;
    std::mutex mutex_;
    std::map<std::string, Acked> acked_;
    std::atomic<int> answered_{0};
};

// Every acknowledged run is stored once at its count; bests and counts are what the runs make; and the
// ranks the board answers are the ranks a recount gives.
void checkAgainstRecount(const std::string& db, const std::map<std::string, Acked>& acked,
                         const std::vector<BoardProcess*>& boards) {
    const std::map<std::string, StoredRun> runs = storedRuns(db);
    for (const auto& [hash, a] : acked) {
        auto it = runs.find(hash);
        ASSERT_NE(it, runs.end()) << "acknowledged run " << hash << " is not stored";
        EXPECT_EQ(it->second.count, a.count) << hash;
    }
    EXPECT_EQ(recountDifference(db), "");
    std::map<std::string, int> best;
    for (const auto& [hash, r] : runs) {
        auto [it, made] = best.try_emplace(r.install, r.count);
        if (!made) it->second = std::max(it->second, r.count);
    }
    for (const auto& [install, b] : best) {
        int64_t better = 0;
        for (const auto& [other, ob] : best)
            better += ob > b;
        for (BoardProcess* board : boards) {
            const httplib::Result r =
                board->client()->Get("/v1/boards/cvaltrim_highscore?install=" + install);
            ASSERT_TRUE(r && r->status == 200);
            const json page = json::parse(r->body);
            EXPECT_EQ(page["you"]["best"], b) << install;
            EXPECT_EQ(page["you"]["rank"], better + 1) << install;
            EXPECT_EQ(page["players"], best.size());
        }
    }
}

class BoardKillTest : public testing::TestWithParam<Backend> {
  protected:
    testing_support::TempDir dir_{"board-kill"};
};

TEST_P(BoardKillTest, AcknowledgedRunsSurviveKillsAtRandomMoments) {
    BOARD_DATABASE_OR_SKIP(db, GetParam(), dir_);
    const std::vector<std::string> args = {"--workers",      "2", "--threads",      "16",
                                           "--install-rate", "0", "--address-rate", "0"};
    auto board = std::make_unique<BoardProcess>(db, args);
    ASSERT_TRUE(board->started());
    std::vector<std::atomic<int>> ports(1);
    ports[0] = board->port();
    Load load(ports);
    load.start(6);
    std::mt19937 rng(7);
    const int kills = killsWanted();
    for (int k = 0; k < kills; ++k) {
        // Each board takes some runs before it dies (a sanitizer build starts and replays slower), then
        // dies at a random moment after that.
        const int before = load.answered();
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (load.answered() == before && std::chrono::steady_clock::now() < giveUp)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        std::this_thread::sleep_for(std::chrono::milliseconds(rng() % 50));
        board->kill();
        board = std::make_unique<BoardProcess>(db, args);
        ASSERT_TRUE(board->started()) << "the board did not start again after kill " << k;
        ports[0] = board->port();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    load.stop();
    const std::map<std::string, Acked> acked = load.acked();
    std::printf("%d kills, %zu runs acknowledged\n", kills, acked.size());
    EXPECT_GE(acked.size(), static_cast<size_t>(kills));  // the load went on between the kills
    checkAgainstRecount(db, acked, {board.get()});
}

INSTANTIATE_TEST_SUITE_P(Backends, BoardKillTest, testing::Values(Backend{"sqlite"}, Backend{"postgres"}),
                         backendName);

TEST(BoardTwoProcesses, TwoBoardsOnOnePostgresCountEachRunOnce) {
    testing_support::TempDir dir("board-two");
    BOARD_DATABASE_OR_SKIP(db, Backend{"postgres"}, dir);
    const std::vector<std::string> args = {"--workers",      "2", "--threads",      "16",
                                           "--install-rate", "0", "--address-rate", "0"};
    BoardProcess one(db, args), two(db, args);
    ASSERT_TRUE(one.started() && two.started());
    std::vector<std::atomic<int>> ports(2);
    ports[0] = one.port();
    ports[1] = two.port();
    Load load(ports);
    load.start(8);
    std::this_thread::sleep_for(std::chrono::seconds(3));
    load.stop();
    const std::map<std::string, Acked> acked = load.acked();
    std::printf("%zu runs acknowledged by two boards\n", acked.size());
    EXPECT_GT(acked.size(), 50u);
    checkAgainstRecount(db, acked, {&one, &two});
}

}  // namespace
}  // namespace board_testing
