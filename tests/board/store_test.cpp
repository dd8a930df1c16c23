// The stores on SQLite and on PostgreSQL: one entry per install and window, ranks from the score counts,
// a run stored once whoever sends it, and the windows' periods kept apart.
#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>

#include "board_fixture.h"
#include "server/service.h"
#include "server/store.h"

namespace board_testing {
namespace {

using board::Window;

class BoardStoreTest : public testing::TestWithParam<Backend> {
  protected:
    board::Run run(const std::string& install, int count, int64_t unixSeconds, uint32_t n) {
        board::Run r;
        r.hash = board::sha256(install + "/" + std::to_string(n));
        r.install = install;
        r.count = count;
        r.receivedMs = unixSeconds * 1000;
        r.periods = board::periodsAt(unixSeconds);
        return r;
    }
    testing_support::TempDir dir_{"board-store"};
};

// 2027-01-04, a Monday, at noon.
constexpr int64_t kMonday = 1799064000;

TEST_P(BoardStoreTest, OneEntryPerInstallRankedByTheInstallsAbove) {
    BOARD_DATABASE_OR_SKIP(db, GetParam(), dir_);
    auto store = board::openStore(db, 2);
    const std::string a = installId(1), b = installId(2), c = installId(3), d = installId(4);
    store->submit(run(a, 5, kMonday, 1));
    store->submit(run(b, 9, kMonday, 2));
    store->submit(run(c, 5, kMonday + 1, 3));
    store->submit(run(a, 3, kMonday + 2, 4));  // lower: a keeps 5
    store->submit(run(d, 0, kMonday + 3, 5));
    const board::Periods p = board::periodsAt(kMonday);

    const board::Standing sa = store->standing(Window::All, 0, a);
    EXPECT_EQ(sa.best, 5);
    EXPECT_EQ(sa.rank, 2);
    EXPECT_EQ(sa.players, 4);
    EXPECT_EQ(store->standing(Window::Day, p.day, c).rank, 2);  // a tie shares the rank
    EXPECT_EQ(store->standing(Window::Day, p.day, d).rank, 4);
    EXPECT_EQ(store->standing(Window::Week, p.week, b).rank, 1);
    const board::Standing nobody = store->standing(Window::All, 0, installId(99));
    EXPECT_FALSE(nobody.best);
    EXPECT_EQ(nobody.players, 4);

    // a beats everyone: its entry moves, the one it left is no longer counted.
    store->submit(run(a, 12, kMonday + 4, 6));
    const board::Page page = store->page(Window::All, 0, c);
    EXPECT_EQ(page.players, 4);
    ASSERT_EQ(page.top.size(), 4u);
    const std::vector<std::pair<std::string, int>> order = {{a, 12}, {b, 9}, {c, 5}, {d, 0}};
    for (size_t i = 0; i < order.size(); ++i) {
        EXPECT_EQ(page.top[i].install, order[i].first) << i;
        EXPECT_EQ(page.top[i].best, order[i].second) << i;
        EXPECT_EQ(page.top[i].rank, static_cast<int64_t>(i + 1));
    }
    ASSERT_TRUE(page.you);
    EXPECT_EQ(page.you->rank, 3);
    EXPECT_EQ(page.around.size(), 4u);  // all of them, c among them
    EXPECT_EQ(recountDifference(db), "");
}

TEST_P(BoardStoreTest, ARunIsStoredOnceWhoeverSendsIt) {
    BOARD_DATABASE_OR_SKIP(db, GetParam(), dir_);
    auto store = board::openStore(db, 2);
    const board::Run first = run(installId(1), 7, kMonday, 1);
    EXPECT_EQ(store->submit(first).install, installId(1));
    board::Run again = first;
    again.install = installId(2);  // someone else sends the same bytes, later
    again.receivedMs += 5000;
    const board::Run stored = store->submit(again);
    EXPECT_EQ(stored.install, installId(1));
    EXPECT_EQ(stored.receivedMs, first.receivedMs);
    EXPECT_EQ(store->standing(Window::All, 0, installId(1)).players, 1);
    EXPECT_FALSE(store->standing(Window::All, 0, installId(2)).best);
    ASSERT_TRUE(store->findRun(first.hash));
    EXPECT_FALSE(store->findRun(board::sha256("never sent")));
    EXPECT_EQ(storedRuns(db).size(), 1u);
}

TEST_P(BoardStoreTest, DaysAndWeeksKeepTheirOwnBests) {
    BOARD_DATABASE_OR_SKIP(db, GetParam(), dir_);
    auto store = board::openStore(db, 2);
    const std::string a = installId(1), b = installId(2);
    const int64_t sunday = kMonday - 86400;  // the week before (2026-W53)
    store->submit(run(a, 10, sunday, 1));
    store->submit(run(b, 4, kMonday, 2));
    store->submit(run(a, 2, kMonday + 60, 3));
    const board::Periods mon = board::periodsAt(kMonday), sun = board::periodsAt(sunday);
    ASSERT_NE(mon.week, sun.week);
    // Today a has only its 2; all time it keeps its 10.
    EXPECT_EQ(store->standing(Window::Day, mon.day, a).best, 2);
    EXPECT_EQ(store->standing(Window::Day, mon.day, a).rank, 2);
    EXPECT_EQ(store->standing(Window::Week, mon.week, a).rank, 2);
    EXPECT_EQ(store->standing(Window::All, 0, a).rank, 1);
    EXPECT_EQ(store->standing(Window::Day, sun.day, a).players, 1);
    EXPECT_EQ(store->page(Window::Day, mon.day, "").players, 2);
    EXPECT_EQ(store->page(Window::Day, mon.day - 7, "").players, 0);
    EXPECT_EQ(recountDifference(db), "");
}

TEST_P(BoardStoreTest, ThePageAroundAnInstallAmongMany) {
    BOARD_DATABASE_OR_SKIP(db, GetParam(), dir_);
    auto store = board::openStore(db, 2);
    // 30 installs with bests 0..29 (install i has best i), reached one second apart.
    for (uint32_t i = 0; i < 30; ++i)
        store->submit(run(installId(i), static_cast<int>(i), kMonday + i, i));
    const board::Page p = store->page(Window::All, 0, installId(10));
    ASSERT_EQ(p.top.size(), 10u);
    EXPECT_EQ(p.top.front().best, 29);
    EXPECT_EQ(p.top.back().best, 20);
    ASSERT_EQ(p.around.size(), 11u);
    for (size_t k = 0; k < p.around.size(); ++k)
        EXPECT_EQ(p.around[k].best, 15 - static_cast<int>(k));  // 15 .. 5, 10 in the middle
    EXPECT_EQ(p.you->rank, 20);
    // At the ends there is less around.
    EXPECT_EQ(store->page(Window::All, 0, installId(29)).around.size(), 6u);
    EXPECT_EQ(store->page(Window::All, 0, installId(0)).around.size(), 6u);
    EXPECT_FALSE(store->page(Window::All, 0, installId(99)).you);
}

TEST_P(BoardStoreTest, WritersAtOnceAgreeWithARecount) {
    BOARD_DATABASE_OR_SKIP(db, GetParam(), dir_);
    // Two stores on one database, as two board processes have: each its own connections.
    auto one = board::openStore(db, 4);
    auto two = board::openStore(db, 4);
    std::vector<std::thread> writers;
    std::atomic<int> failures{0};
    std::set<uint32_t> distinct;
    for (int t = 0; t < 8; ++t)
        for (uint32_t i = 0; i < 40; ++i)
            distinct.insert((static_cast<uint32_t>(t) * 1000 + i) % 150);
    for (int t = 0; t < 8; ++t) {
        writers.emplace_back([&, t] {
            board::Store& s = t % 2 ? *one : *two;
            for (uint32_t i = 0; i < 40; ++i) {
                // Few installs, so writers meet on the same bests and score counts; some runs sent twice.
                const uint32_t n = static_cast<uint32_t>(t) * 1000 + i;
                const std::string install = installId(n % 7);
                board::Run r = run(install, static_cast<int>((n * 7919) % 23), kMonday + (n % 3) * 86400, n);
                r.hash = board::sha256("run " + std::to_string(n % 150));
                try {
                    s.submit(r);
                } catch (const std::exception&) {
                    ++failures;
                }
            }
        });
    }
    for (auto& w : writers)
        w.join();
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(recountDifference(db), "");
    EXPECT_EQ(storedRuns(db).size(), distinct.size());
}

INSTANTIATE_TEST_SUITE_P(Backends, BoardStoreTest, testing::Values(Backend{"sqlite"}, Backend{"postgres"}),
                         backendName);

}  // namespace
}  // namespace board_testing
