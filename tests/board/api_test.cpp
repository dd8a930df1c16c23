// The board's program on SQLite and on PostgreSQL, through HTTP: real runs verified and ranked, a run
// stored once whoever sends it, forged runs refused or counted at what they play to, and every refusal a
// JSON answer with its status.
#include <gtest/gtest.h>

#include <atomic>
#include <barrier>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <thread>

#include "app/run_verify.h"
#include "board_fixture.h"
#include "engine/log.h"
#include "engine/run_record.h"
#include "server/store.h"

namespace board_testing {
namespace {

using nlohmann::json;

// Ends in "install=", so a test appends an install id straight to it. Left bare it would be a
// request with an empty install.
const std::string kRuns = "/v1/boards/cvaltrim_highscore/runs?install=";
const std::string kBoard = "/v1/boards/cvaltrim_highscore";

// Runs each TEST_P once for each backend named at the end of the file. Helpers take the board as
// an argument, because some tests run two or three boards in turn on one database.
class BoardApiTest : public testing::TestWithParam<Backend> {
  protected:
    // Answers as status and parsed body; a body that is not JSON fails the test.
    struct Reply {
        // Stays 0 when no answer came at all, so a later comparison with a real HTTP status fails
        // as well.
        int status = 0;
        json body;
        // Empty when the header is absent. The tests pass it through atoi, which makes that 0, so
        // a check for at least 1 also catches a missing header.
        std::string retryAfter;
    };
    // Every answer that goes through here is held to the same contract: JSON content type, a body
    // that parses, and an "error" member on any status but 200. A broken contract marks the test
    // failed but still returns, so the caller's own checks run too.
    static Reply reply(const httplib::Result& r) {
        Reply out;
        if (!r) {
            ADD_FAILURE() << "no answer: " << httplib::to_string(r.error());
            return out;
        }
        out.status = r->status;
        out.retryAfter = r->get_header_value("Retry-After");
        EXPECT_EQ(r->get_header_value("Content-Type"), "application/json") << r->body;
        // The false turns exceptions off: a bad body comes back as a discarded value, which the
        // next line reports with the raw text, instead of ending the test by a throw.
        out.body = json::parse(r->body, nullptr, false);
        EXPECT_FALSE(out.body.is_discarded()) << r->body;
        if (r->status != 200) {
            EXPECT_TRUE(out.body.contains("error")) << r->body;
        }
        return out;
    }
    // Each call makes a client of its own, so no submission depends on a connection left over from
    // an earlier one.
    Reply submit(BoardProcess& b, const std::string& install, const std::string& record) {
        return reply(b.client()->Post(kRuns + install, record, "application/octet-stream"));
    }
    Reply read(BoardProcess& b, const std::string& query) { return reply(b.client()->Get(kBoard + query)); }

    // Made anew for each test and backend, so a SQLite board starts with no file from another
    // test.
    testing_support::TempDir dir_{"board-api"};
};

// Six submissions from three installs: 12 by a, the same bytes by b, then 5 by b, 0 by c, 3 by a
// and 8 by c. Five distinct runs remain, with bests of 12, 5 and 8.
TEST_P(BoardApiTest, RunsAreVerifiedStoredOnceAndRanked) {
    BOARD_DATABASE_OR_SKIP(db, GetParam(), dir_);
    BoardProcess board(db, {"--workers", "2"});
    ASSERT_TRUE(board.started());
    const std::string a = installId(1), b = installId(2), c = installId(3);

    Reply r = submit(board, a, recordOf(12));
    ASSERT_EQ(r.status, 200) << r.body;
    EXPECT_EQ(r.body["count"], 12);
    EXPECT_EQ(r.body["best"], 12);
    for (const char* w : {"day", "week", "all"}) {
        EXPECT_EQ(r.body[w]["rank"], 1) << w;
        EXPECT_EQ(r.body[w]["players"], 1) << w;
        EXPECT_EQ(r.body[w]["percentile"], 100.0) << w;
    }
    // Kept whole, so that the repeat is compared in every member, ranks and percentiles included.
    const json first = r.body;
    // The same bytes again, from another install: the same answer, and nothing counted twice.
    r = submit(board, b, recordOf(12));
    ASSERT_EQ(r.status, 200);
    EXPECT_EQ(r.body, first);

    // This is the first run counted for b: resending a's bytes did not give b a 12. With c's 0 the
    // order becomes 12, 5, 0, which puts c third of three.
    ASSERT_EQ(submit(board, b, recordOf(5)).status, 200);
    r = submit(board, c, recordOf(0));
    ASSERT_EQ(r.status, 200);
    EXPECT_EQ(r.body["all"]["rank"], 3);
    EXPECT_EQ(r.body["all"]["players"], 3);
    // Third of three comes to 1/3, or 33.3, just as first of one came to 100 above. The tolerance
    // of 0.05 accepts the figure rounded to one decimal or unrounded.
    EXPECT_NEAR(r.body["all"]["percentile"].get<double>(), 33.3, 0.05);
    // A lower run of a's keeps its best; a higher one of c's moves it past b.
    r = submit(board, a, recordOf(3));
    EXPECT_EQ(r.body["count"], 3);
    EXPECT_EQ(r.body["best"], 12);
    r = submit(board, c, recordOf(8));
    // c's best is now 8, between a's 12 and b's 5.
    EXPECT_EQ(r.body["all"]["rank"], 2);

    // All the runs were sent moments ago, so the day and the week hold the same three players as
    // the whole time.
    for (const char* window : {"day", "week", "all"}) {
        Reply page = read(board, std::string("?window=") + window + "&install=" + b);
        ASSERT_EQ(page.status, 200);
        EXPECT_EQ(page.body["window"], window);
        EXPECT_EQ(page.body["players"], 3);
        ASSERT_EQ(page.body["top"].size(), 3u);
        std::vector<int> bests;
        for (const json& e : page.body["top"])
            bests.push_back(e["best"]);
        EXPECT_EQ(bests, (std::vector<int>{12, 8, 5}));
        EXPECT_EQ(page.body["you"]["rank"], 3);
        EXPECT_EQ(page.body["you"]["best"], 5);
        // With only three players, the neighbourhood of b is the whole board.
        EXPECT_EQ(page.body["around"].size(), 3u);
        // No install id is shown, only a tag of it.
        EXPECT_EQ(page.body.dump().find(a), std::string::npos);
    }
    // No install: the board without "you".
    Reply anon = read(board, "");
    EXPECT_EQ(anon.body["window"], "all");
    EXPECT_TRUE(anon.body["you"].is_null());
    EXPECT_TRUE(anon.body["around"].empty());

    // A stopped board starts again with all of it.
    EXPECT_EQ(board.stop(), 0);
    BoardProcess again(db, {"--workers", "1"});
    ASSERT_TRUE(again.started());
    // 12 and not 3: a's best outlives the restart, though a lower run was the last one a sent.
    EXPECT_EQ(read(again, "?install=" + a).body["you"]["best"], 12);
    // The runs of 12, 5, 0, 3 and 8. The repeated 12 adds no row.
    EXPECT_EQ(storedRuns(db).size(), 5u);
    EXPECT_EQ(recountDifference(db), "");
}

// Changes one thing at a time in a real run of 8 and sends the result. The expected answer comes
// from replaying the same bytes in the test itself, so a change that happens to leave a playable
// run is judged by its replayed count.
TEST_P(BoardApiTest, ForgedRunsAreRefusedOrCountedAtWhatTheyPlayTo) {
    BOARD_DATABASE_OR_SKIP(db, GetParam(), dir_);
    // The forgeries all come from one address, so both rates are 0 to keep a 429 from hiding the
    // verdict on a record.
    BoardProcess board(db, {"--workers", "2", "--install-rate", "0", "--address-rate", "0"});
    ASSERT_TRUE(board.started());
    std::string why;
    const std::optional<engine::RunRecord> real = engine::decodeRunRecord(recordOf(8), why);
    ASSERT_TRUE(real) << why;
    // Returns a reference into the record, so the caller changes the event in place. It looks for
    // the first touch after frame 300 and falls back to the last event, which needs the list to
    // hold at least one.
    auto firstTap = [](engine::RunRecord& r) -> engine::RunRecord::Event& {
        for (engine::RunRecord::Event& e : r.events)
            if (e.kind == engine::RunRecord::EventKind::Began && e.frame > 300) return e;
        return r.events.back();
    };
    struct Forgery {
        const char* what;
        std::function<void(engine::RunRecord&)> change;
        // True where the board has to answer 422 whatever the local replay says. False leaves the
        // outcome to the replay, since a small change to input or timing may still give a valid
        // run.
        bool mustRefuse;
    };
    const std::vector<Forgery> forgeries = {
        {"count claimed higher", [](engine::RunRecord& r) { r.count += 5; }, true},
        {"count claimed lower", [](engine::RunRecord& r) { r.count -= 1; }, true},
        {"a tap moved a frame", [&](engine::RunRecord& r) { ++firstTap(r).frame; }, false},
        {"a tap moved off the shot area", [&](engine::RunRecord& r) { firstTap(r).y = 1100; }, false},
        {"last frame dropped", [](engine::RunRecord& r) { --r.steps.back().count; }, true},
        {"frames added",
         [](engine::RunRecord& r) {
             // Thirty more frames of 1/60 s, half a second of play that the real run did not have.
             r.steps.push_back({30, 1.0f / 60.0f});
         },
         true},
        {"a time step changed", [](engine::RunRecord& r) { r.steps.front().dt *= 1.5f; }, false},
        {"generator changed", [](engine::RunRecord& r) { r.generator[5] ^= 0x5a5a5a5a; }, false},
        {"generator cut short", [](engine::RunRecord& r) { r.generator.pop_back(); }, true},
    };
    // Raised before each use, so the forgeries are sent under installs 101, 102 and so on, one
    // apiece.
    uint32_t n = 100;
    for (const Forgery& f : forgeries) {
        // A fresh copy each time; otherwise the changes would pile up and a refusal could not be
        // put down to one of them.
        engine::RunRecord forged = *real;
        f.change(forged);
        const std::string bytes = engine::encodeRunRecord(forged);
        // The replay runs inside the test process, so its log would mix with the test's output. It
        // is switched on again straight after.
        engine::setLogToStderr(false);
        const app::record::Verdict truth =
            app::record::verify(std::string_view(bytes), HOOPSTREAK_TEST_ASSET_DIR);
        engine::setLogToStderr(true);
        Reply r = submit(board, installId(++n), bytes);
        // Checked apart from the local verdict: if the verifier began to accept such a record, the
        // board and the test would agree with each other and only this would fail.
        if (f.mustRefuse) {
            EXPECT_EQ(r.status, 422) << f.what;
        }
        if (!truth.ok) {
            EXPECT_EQ(r.status, 422) << f.what;
            // The reason must be the one the local replay found, so a 422 given for some other
            // cause does not pass.
            EXPECT_NE(r.body["error"].get<std::string>().find(truth.reason), std::string::npos)
                << f.what << ": " << r.body;
            continue;
        }
        ASSERT_EQ(r.status, 200) << f.what;
        // The answer carries the replayed count, which for an accepted forgery may differ from the
        // 8 of the real run.
        EXPECT_EQ(r.body["count"], truth.count) << f.what;
    }
    // What was stored is what the replays gave, nothing more.
    for (const auto& [hash, run] : storedRuns(db))
        EXPECT_LE(run.count, 8) << hash;
    // The forgeries went through the same tables as honest runs, so the bests and score counts
    // must still follow from the stored runs alone.
    EXPECT_EQ(recountDifference(db), "");
}

TEST_P(BoardApiTest, RefusalsAreJsonWithTheirStatus) {
    BOARD_DATABASE_OR_SKIP(db, GetParam(), dir_);
    BoardProcess board(db, {"--workers", "1"});
    ASSERT_TRUE(board.started());
    // Shared by all the cases, whose lambdas hold it by reference; it has to outlive the table
    // below.
    auto client = board.client();
    const std::string ok = installId(1);
    struct Case {
        const char* what;
        std::function<httplib::Result()> send;
        int status;
    };
    // One byte past the limit, the smallest body that must be turned away for its size.
    const std::string huge(engine::RunRecord::kMaxBytes + 1, 'x');
    // The body "r" is no record either, yet those cases expect 404, 400 or 405: the route, the
    // install and the method are judged before the record. A case here should break just one rule
    // ahead of the others, or its status no longer shows which one answered.
    const std::vector<Case> cases = {
        {"unknown board", [&] { return client->Post("/v1/boards/x/runs?install=" + ok, "r", "a/b"); }, 404},
        {"unknown board read", [&] { return client->Get("/v1/boards/x"); }, 404},
        {"unknown route", [&] { return client->Get("/nothing"); }, 404},
        {"no install", [&] { return client->Post("/v1/boards/cvaltrim_highscore/runs", "r", "a/b"); }, 400},
        {"bad install", [&] { return client->Post(kRuns + "ABC", "r", "a/b"); }, 400},
        {"bad window", [&] { return client->Get(kBoard + "?window=year"); }, 400},
        {"empty body", [&] { return client->Post(kRuns + ok, "", "a/b"); }, 400},
        {"runs read with GET", [&] { return client->Get(kRuns + ok); }, 405},
        {"body over the limit", [&] { return client->Post(kRuns + ok, huge, "a/b"); }, 413},
        {"not a record", [&] { return client->Post(kRuns + ok, "not a record at all", "a/b"); }, 422},
        {"a record cut short", [&] { return client->Post(kRuns + ok, recordOf(3).substr(0, 900), "a/b"); },
         422},
    };
    for (const Case& c : cases) {
        Reply r = reply(c.send());
        EXPECT_EQ(r.status, c.status) << c.what << ": " << r.body;
        EXPECT_TRUE(r.body["error"].is_string()) << c.what;
    }
    // None of that was stored, and the board still answers.
    EXPECT_EQ(storedRuns(db).size(), 0u);
    // The same install that was refused above can still submit a proper run.
    EXPECT_EQ(submit(board, ok, recordOf(2)).status, 200);
}

// Takes the limits one at a time, with the other at 0. Each submission is a variant with bytes of
// its own, since a repeat of a stored run would add no row and spoil the count at the end.
TEST_P(BoardApiTest, TooManySubmissionsAre429WithRetryAfter) {
    BOARD_DATABASE_OR_SKIP(db, GetParam(), dir_);
    {
        // The block ends this board before the next one opens the same database. Its destructor
        // kills it outright, so the runs it answered with 200 have to be in the database already
        // to be counted below.
        BoardProcess board(db, {"--workers", "1", "--install-rate", "2", "--address-rate", "0"});
        ASSERT_TRUE(board.started());
        EXPECT_EQ(submit(board, installId(1), variant(recordOf(1), 1)).status, 200);
        EXPECT_EQ(submit(board, installId(1), variant(recordOf(1), 2)).status, 200);
        Reply r = submit(board, installId(1), variant(recordOf(1), 3));
        EXPECT_EQ(r.status, 429);
        EXPECT_GE(std::atoi(r.retryAfter.c_str()), 1) << r.retryAfter;
        EXPECT_EQ(submit(board, installId(2), variant(recordOf(1), 3)).status, 200);  // another install may
    }
    // The installs differ here and all requests come from one address, so only the address limit
    // can refuse the fourth.
    BoardProcess board(db, {"--workers", "1", "--install-rate", "0", "--address-rate", "3"});
    ASSERT_TRUE(board.started());
    for (uint32_t i = 0; i < 3; ++i)
        EXPECT_EQ(submit(board, installId(10 + i), variant(recordOf(2), 10 + i)).status, 200);
    Reply r = submit(board, installId(20), variant(recordOf(2), 20));
    EXPECT_EQ(r.status, 429);
    EXPECT_GE(std::atoi(r.retryAfter.c_str()), 1);
    EXPECT_EQ(read(board, "").status, 200);  // reading is not limited
    // Three from each board: variants 1, 2 and 3 from the first, 10, 11 and 12 from the second.
    // Variant 3 was refused once and then stored for another install; variant 20 was never stored.
    EXPECT_EQ(storedRuns(db).size(), 6u);
    EXPECT_EQ(board.stop(), 0);

    // Behind a load balancer: the address it added last is the client's; what the client wrote before it is
    // not.
    BoardProcess balanced(db, {"--workers", "1", "--install-rate", "0", "--address-rate", "2",
                               "--address-header", "X-Forwarded-For"});
    ASSERT_TRUE(balanced.started());
    // Gives each n its own install and its own bytes, so the forwarded address is the only thing
    // that requests can share.
    auto from = [&](const std::string& forwarded, uint32_t n) {
        return reply(balanced.client()->Post(kRuns + installId(30 + n),
                                             httplib::Headers{{"X-Forwarded-For", forwarded}},
                                             variant(recordOf(3), 30 + n), "application/octet-stream"))
            .status;
    };
    EXPECT_EQ(from("203.0.113.7", 0), 200);
    EXPECT_EQ(from("198.51.100.1, 203.0.113.7", 1), 200);
    // The first three requests end in the same address, with or without a space after the comma,
    // so this is the third against a limit of 2. Counting by the first entry would have let it
    // through.
    EXPECT_EQ(from("198.51.100.2,203.0.113.7", 2), 429);
    EXPECT_EQ(from("203.0.113.8", 3), 200);  // another client behind the same balancer
}

TEST_P(BoardApiTest, SaturatedWorkersAre503WithRetryAfter) {
    BOARD_DATABASE_OR_SKIP(db, GetParam(), dir_);
    // One worker and no waiting: submissions that arrive while it replays are turned away.
    BoardProcess board(
        db, {"--workers", "1", "--max-waiting", "0", "--install-rate", "0", "--address-rate", "0"});
    ASSERT_TRUE(board.started());
    constexpr int kClients = 16;
    // Sized before the threads start and written by index, each thread to its own slot, so it
    // needs no lock. It is read only after all the joins.
    std::vector<Reply> replies(kClients);
    // Holds every client until all 16 are ready, so that the posts overlap. The client and the
    // record are prepared before it, which keeps that work out of the race.
    std::barrier start(kClients);
    std::vector<std::thread> clients;
    for (int i = 0; i < kClients; ++i)
        clients.emplace_back([&, i] {
            auto c = board.client();
            const std::string bytes = variant(recordOf(20), static_cast<uint32_t>(i));
            start.arrive_and_wait();
            replies[static_cast<size_t>(i)] =
                reply(c->Post(kRuns + installId(static_cast<uint32_t>(i)), bytes, "a/b"));
        });
    for (auto& t : clients)
        t.join();
    // How many get through depends on timing, so the test asks only for at least one of each kind
    // and lets no other status pass.
    int busy = 0, stored = 0;
    for (const Reply& r : replies) {
        if (r.status == 503) {
            ++busy;
            EXPECT_GE(std::atoi(r.retryAfter.c_str()), 1);
        } else {
            EXPECT_EQ(r.status, 200) << r.body;
            ++stored;
        }
    }
    EXPECT_GT(busy, 0);
    EXPECT_GT(stored, 0);
    // Ties the answers to the database: each 200 left one row and no 503 left any. The variants
    // differ, so no two can share a row.
    EXPECT_EQ(storedRuns(db).size(), static_cast<size_t>(stored));
}

// The board's worker processes (its children), from /proc.
std::set<pid_t> childrenOf(pid_t parent) {
    std::set<pid_t> out;
    for (const auto& e : std::filesystem::directory_iterator("/proc")) {
        // Entries of /proc that are not processes, or a process that has just ended, give no line
        // to read and are passed over.
        std::ifstream status(e.path() / "status");
        std::string line;
        // Skips the five characters of "PPid:"; atoi then passes over the white space, so "PPid:
        // 42" gives 42.
        while (std::getline(status, line))
            if (line.rfind("PPid:", 0) == 0 && std::atoi(line.c_str() + 5) == parent)
                out.insert(std::atoi(e.path().filename().c_str()));
    }
    return out;
}

TEST_P(BoardApiTest, AReplayPastTheTimeCapIsRefusedAndItsWorkerReplaced) {
    BOARD_DATABASE_OR_SKIP(db, GetParam(), dir_);
    // A run of 600 shots replays for tens of milliseconds; the cap here is 5.
    const std::string& longRun = recordOf(600);
    BoardProcess board(db, {"--workers", "1", "--time-cap", "5", "--install-rate", "0"});
    ASSERT_TRUE(board.started());
    // The pids are compared, not just counted: a replaced worker leaves the count at 1, and only
    // the changed pid shows it.
    const std::set<pid_t> before = childrenOf(board.pid());
    ASSERT_EQ(before.size(), 1u);
    Reply r = submit(board, installId(1), longRun);
    EXPECT_EQ(r.status, 422);
    EXPECT_NE(r.body["error"].get<std::string>().find("longer than 5 ms"), std::string::npos) << r.body;
    // Read as soon as the answer arrives, without waiting. By then the new worker must be running
    // and the old one reaped, since an ended child that nobody has waited for is still listed in
    // /proc and would make two.
    const std::set<pid_t> after = childrenOf(board.pid());
    ASSERT_EQ(after.size(), 1u);
    EXPECT_NE(*after.begin(), *before.begin()) << "the worker that ran over was not replaced";
    EXPECT_EQ(storedRuns(db).size(), 0u);
    // The long run on a board with time for it.
    EXPECT_EQ(board.stop(), 0);
    // Shows that the time alone was at fault: the same bytes from the same install now pass and
    // count 600.
    BoardProcess patient(db, {"--workers", "1", "--time-cap", "60000"});  // a slow sanitizer build too
    ASSERT_TRUE(patient.started());
    Reply ok = submit(patient, installId(1), longRun);
    EXPECT_EQ(ok.status, 200) << ok.body;
    EXPECT_EQ(ok.body["count"], 600);
}

// PostgreSQL gone for a while: submissions are answered 503 with Retry-After and nothing is half stored;
// once it is back the same board goes on, on new connections.
TEST(BoardStoreOutage, PostgresGoneIs503ThenTheBoardGoesOn) {
    testing_support::TempDir dir("board-outage");
    BOARD_DATABASE_OR_SKIP(db, Backend{"postgres"}, dir);
    BoardProcess board(db, {"--workers", "1", "--threads", "4", "--install-rate", "0"});
    ASSERT_TRUE(board.started());
    // Gives the raw result instead of a Reply, so the caller checks for an answer itself before
    // reading the body.
    auto post = [&](const std::string& record) {
        return board.client()->Post(kRuns + installId(1), record, "application/octet-stream");
    };
    httplib::Result r = post(recordOf(2));
    ASSERT_TRUE(r && r->status == 200);
    // This server is shared by the whole test process, so it has to be started again before any
    // later test needs a database.
    ASSERT_TRUE(Postgres::stop());
    // Three different runs in a row, so the board must refuse each one cleanly and not only the
    // first to find the connection lost.
    for (int i = 0; i < 3; ++i) {
        r = post(variant(recordOf(5), static_cast<uint32_t>(i)));
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, 503);
        EXPECT_EQ(r->get_header_value("Retry-After"), "5");
        EXPECT_EQ(json::parse(r->body)["error"], "the board's store is not answering; try again");
    }
    ASSERT_TRUE(Postgres::start());
    // The same bytes that met a 503 as the first of the three. They are accepted now, so a client
    // may simply send a refused run again.
    r = post(variant(recordOf(5), 0));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200) << r->body;
    EXPECT_EQ(json::parse(r->body)["best"], 5);
    // The run of 2 from before the outage and the one resent after it; the three refused attempts
    // left nothing.
    EXPECT_EQ(storedRuns(db).size(), 2u);
    EXPECT_EQ(recountDifference(db), "");
}

// With a read replica, board reads go there and submissions (with their answers) to the primary. Here the
// "replica" is a second, empty database, so which one answered shows.
TEST(BoardReadReplica, ReadsGoToTheReplicaAndSubmissionsToThePrimary) {
    testing_support::TempDir dir("board-replica");
    BOARD_DATABASE_OR_SKIP(primary, Backend{"postgres"}, dir);
    BOARD_DATABASE_OR_SKIP(replica, Backend{"postgres"}, dir);
    board::openStore(replica, 1);  // its tables, as replication would have made them
    BoardProcess board(primary, {"--workers", "1", "--read-db", replica});
    ASSERT_TRUE(board.started());
    const httplib::Result sent =
        board.client()->Post(kRuns + installId(1), recordOf(5), "application/octet-stream");
    ASSERT_TRUE(sent && sent->status == 200);
    // The submission's own answer counts its player, so it was read from the primary. The replica
    // would have said 0.
    EXPECT_EQ(json::parse(sent->body)["all"]["players"], 1);
    const httplib::Result page = board.client()->Get(kBoard + "?install=" + installId(1));
    ASSERT_TRUE(page && page->status == 200);
    // 0 although a run was just stored: the page came from the empty replica.
    EXPECT_EQ(json::parse(page->body)["players"], 0);
    EXPECT_EQ(storedRuns(primary).size(), 1u);
    EXPECT_EQ(storedRuns(replica).size(), 0u);
    // A SQLite board has no replicas.
    BoardProcess refused((dir.path() / "b.sqlite").string(), {"--read-db", replica});
    EXPECT_FALSE(refused.started());
}

INSTANTIATE_TEST_SUITE_P(Backends, BoardApiTest, testing::Values(Backend{"sqlite"}, Backend{"postgres"}),
                         backendName);

}  // namespace
}  // namespace board_testing
