/*
 * Answers board requests: a submission is rate limited, looked up by hash, verified, stored and
 * answered with its standings, while a read turns one page of the current period into JSON. handle
 * parses first and passes the request to submit or read; a standard exception from either becomes
 * a 503 there. The hash of the body is the run's identity, so sending stored bytes again returns
 * that run's standings without another verification.
 */
#include "service.h"

#include <openssl/evp.h>

#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/run_record.h"
#include "store_common.h"

namespace board {

namespace {

using nlohmann::json;

// The share of players at or below this rank, to one decimal: rank 1 of 3 gives 100, rank 2 gives
// 66.7, rank 3 gives 33.3. A rank of players + 1, which a standing without a best has, gives 0.
double percentile(int64_t rank, int64_t players) {
    if (players <= 0) return 0;
    const double share = 100.0 * static_cast<double>(players - (rank - 1)) / static_cast<double>(players);
    return std::round(share * 10.0) / 10.0;
}

json entryJson(const Entry& e, int64_t players) {
    return {{"player", playerTag(e.install)},
            {"best", e.best},
            {"rank", e.rank},
            {"percentile", percentile(e.rank, players)}};
}

}  // namespace

Answer errorAnswer(int status, const std::string& why, int64_t retryAfter) {
    return Answer{status, json{{"error", why}}.dump(), retryAfter};
}

std::string sha256(std::string_view bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest, &n, EVP_sha256(), nullptr);
    // The digest may contain zero bytes, so its length is passed.
    return std::string(reinterpret_cast<const char*>(digest), n);
}

// Five digest bytes make ten hex digits. The fixed prefix and the cut shape the tag: changing
// either renames the players shown on the board.
std::string playerTag(const std::string& install) {
    return hexOf(sha256("hoopstreak-board player " + install).substr(0, 5));
}

// Keeps references, so the stores and the pool must outlive the service.
Service::Service(Store& store, VerifyPool& pool, ServiceOptions options, Store* reads)
    : store_(store),
      reads_(reads ? *reads : store),
      pool_(pool),
      byInstall_(options.installPerMinute, options.installBurst),
      byAddress_(options.addressPerMinute, options.addressBurst) {
    nowMs = [] {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::system_clock::now().time_since_epoch())
            .count();
    };
}

Answer Service::handle(std::string_view method, std::string_view path, std::string_view query,
                       std::string_view body, const std::string& address) {
    const Request r = parseRequest(method, path, query, body.size(), engine::RunRecord::kMaxBytes);
    if (r.status != 0) return errorAnswer(r.status, r.error);
    try {
        if (r.route == Route::Submit) return submit(r.install, body, address);
        return read(r.window, r.install);
    } catch (const std::exception& e) {
        // The store failed (a lost connection, a full disk): nothing of this run was committed, and the
        // client is told to try again.
        std::fprintf(stderr, "hoopstreak-board: the store failed on %.*s %.*s, answered 503: %s\n",
                     static_cast<int>(method.size()), method.data(), static_cast<int>(path.size()),
                     path.data(), e.what());
        return errorAnswer(503, "the board's store is not answering; try again", 5);
    }
}

Answer Service::submit(const std::string& install, std::string_view body, const std::string& address) {
    const auto now = std::chrono::steady_clock::now();
    // The address is charged first: a refusal here spends no install token, while a refusal by
    // install has already used an address token.
    if (const int64_t wait = byAddress_.take(address, now))
        return errorAnswer(429, "too many submissions from this address", wait);
    if (const int64_t wait = byInstall_.take(install, now))
        return errorAnswer(429, "too many submissions from this install", wait);

    const std::string hash = sha256(body);
    if (std::optional<Run> stored = store_.findRun(hash)) return Answer{200, answerFor(*stored), 0};

    const Verdict v = pool_.verify(body);
    if (v.kind == Verdict::Kind::Busy)
        return errorAnswer(503, "the board is busy verifying runs; try again", 1);
    if (v.kind == Verdict::Kind::Refused) return errorAnswer(422, "the run does not verify: " + v.reason);
    // The stores use -1 as a score below all others, which holds only while no negative count gets
    // in.
    if (v.count < 0 || v.count > kMaxCount) return errorAnswer(422, "the run's count is out of range");

    Run run;
    run.hash = hash;
    run.install = install;
    run.count = v.count;  // only ever what the replay gave
    run.receivedMs = nowMs();
    run.periods = periodsAt(run.receivedMs / 1000);
    // Another request may have stored the same bytes since findRun; the store then returns that
    // run, so the answer is built from stored, not run.
    const Run stored = store_.submit(run);
    return Answer{200, answerFor(stored), 0};
}

// Asks for the periods the run was received in, not the current ones, so a repeat sent days later
// gets the standings of the original day and week.
std::string Service::answerFor(const Run& run) {
    json out = {{"board", std::string(kBoardId)}, {"count", run.count}};
    for (const Window w : {Window::Day, Window::Week, Window::All}) {
        const Standing s = store_.standing(w, run.periods.of(w), run.install);
        if (w == Window::All) out["best"] = s.best.value_or(run.count);
        out[windowName(w)] = {{"period", periodName(w, s.period)},
                              {"best", s.best.value_or(run.count)},
                              {"rank", s.rank},
                              {"players", s.players},
                              {"percentile", percentile(s.rank, s.players)}};
    }
    return out.dump();
}

Answer Service::read(Window w, const std::string& install) {
    const Periods now = periodsAt(nowMs() / 1000);
    const Page p = reads_.page(w, now.of(w), install);
    json out = {{"board", std::string(kBoardId)},
                {"window", windowName(w)},
                {"period", periodName(w, p.period)},
                {"players", p.players}};
    json top = json::array(), around = json::array();
    for (const Entry& e : p.top)
        top.push_back(entryJson(e, p.players));
    for (const Entry& e : p.around)
        around.push_back(entryJson(e, p.players));
    out["top"] = top;
    out["around"] = around;
    // The key is there even without an entry: null when no install was given or it has no best in
    // this period.
    out["you"] = p.you ? entryJson(*p.you, p.players) : json(nullptr);
    return Answer{200, out.dump(), 0};
}

}  // namespace board
