// hoopstreak: the game in a window, or headless for tests and automation.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "app/driver.h"
#include "app/run_verify.h"
#include "app/runtime.h"
#include "engine/board_client.h"
#include "engine/desktop_window.h"
#include "engine/headless_host.h"
#include "engine/leave_dialog.h"
#include "engine/log.h"
#include "engine/quit_signals.h"
#include "engine/texture.h"

namespace {

// Turns the command line into one of three runs: a record replay that prints a count, a headless
// game stepped by frame count or by driver commands, or the game in a desktop window. parseArgs
// fills an Args, and main hands it to verify, runHeadless or the window. The replay path returns
// before the runtime is built. The driver's own record check starts this program again with
// --verify and reads its two output streams, so what verify prints and what verifyInChild parses
// must stay in step.
const char* kUsage =
    "usage: hoopstreak [options]\n"
    "  --help            show this help and exit\n"
    "  --data-dir DIR    where saves live (default: $XDG_DATA_HOME/hoopstreak or ~/.local/share/hoopstreak)\n"
    "  --assets DIR      where pictures and sounds are (default: beside the program, or the install's)\n"
    "  --seed N          seed the random generator with N instead of the time\n"
    "  --fullscreen      start in fullscreen (F11 toggles it)\n"
    "  --headless        no window and no sound device; needs --frames N or --drive\n"
    "  --frames N        headless: run N frames of 1/60 s, then exit\n"
    "  --drive           headless: read driver commands on standard input (see README)\n"
    "  --audio           headless: play sound on SDL_AUDIODRIVER's driver (disk: records to\n"
    "                    SDL_DISKAUDIOFILE) and keep real time, each frame waiting for its dt\n"
    "  --size WxH        headless: draw every frame on a W x H pixel screen (letterboxed), for measuring\n"
    "  --verify FILE     replay a run's record headless and print its count (exit 1 and why when refused)\n"
    "  --board URL       send each finished run to the leaderboard at URL (http://host[:port][/path]);\n"
    "                    runs wait in the data folder until the board takes them\n";

// Status 2 marks a bad command line, apart from the 1 used for a refused record or a host that
// fails to start.
int usageError(const std::string& message) {
    std::fprintf(stderr, "hoopstreak: %s\n%s", message.c_str(), kUsage);
    return 2;
}

// Accepts text only when it is digits from end to end. from_chars takes no sign or leading space
// for an unsigned type, "12a" stops with p short of end, and a number too large for the type sets
// ec. On such failures out keeps its old value.
bool parseCount(const char* text, unsigned long long& out) {
    const char* end = text + std::strlen(text);
    auto [p, ec] = std::from_chars(text, end, out);
    return ec == std::errc() && p == end && end != text;
}

// "WxH" with each side from 16 to 8192 pixels.
bool parseSize(const char* text, int& w, int& h) {
    // Splits at the first x, so "1280x720" gives 1280 and 720, while "640x480x2" fails because
    // "480x2" is not a whole count.
    const char* x = std::strchr(text, 'x');
    if (!x) return false;
    const std::string width(text, x);
    unsigned long long a = 0, b = 0;
    if (!parseCount(width.c_str(), a) || !parseCount(x + 1, b)) return false;
    // The range is checked while the values are still unsigned long long, so the casts below
    // cannot lose anything. w and h are written only on success.
    if (a < 16 || b < 16 || a > 8192 || b > 8192) return false;
    w = static_cast<int>(a);
    h = static_cast<int>(b);
    return true;
}

// What parseArgs collects. haveFrames and haveSize record that an option was given, since the
// values alone cannot tell: --frames 0 is valid, and a given size may equal the default.
struct Args {
    app::RuntimeOptions options;
    bool fullscreen = false, drive = false, haveFrames = false, haveSize = false;
    std::string verifyPath;
    unsigned long long frames = 0;
    int width = app::kScreenWidth, height = app::kScreenHeight;
};

// Reads the command line into `a`; an exit status when the program stops here (help, a usage error).
std::optional<int> parseArgs(int argc, char** argv, Args& a) {
    app::RuntimeOptions& options = a.options;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // Steps i onto the option's value so the loop doesn't read it again as an option. It gives
        // null when the option is the last word.
        auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            // Help wins as soon as it is reached, so options after it are not looked at.
            return 0;
        } else if (arg == "--data-dir") {
            const char* v = value();
            if (!v || !*v) return usageError("--data-dir needs a directory");
            options.dataDir = v;
        } else if (arg == "--assets") {
            const char* v = value();
            if (!v || !*v) return usageError("--assets needs a directory");
            options.assetDir = v;
        } else if (arg == "--seed") {
            const char* v = value();
            unsigned long long n;
            // The limit is the largest 32-bit value, which keeps the cast to uint32_t exact.
            if (!v || !parseCount(v, n) || n > 0xffffffffULL)
                return usageError("--seed needs a whole number from 0 to 4294967295");
            options.seed = static_cast<uint32_t>(n);
        } else if (arg == "--frames") {
            const char* v = value();
            // The cap of 100000000 fits an int, which runHeadless relies on when it casts the
            // count for host.step.
            if (!v || !parseCount(v, a.frames) || a.frames > 100000000ULL)
                return usageError("--frames needs a whole number from 0 to 100000000");
            a.haveFrames = true;
        } else if (arg == "--size") {
            const char* v = value();
            if (!v || !parseSize(v, a.width, a.height))
                return usageError("--size needs WxH, each side from 16 to 8192 pixels");
            a.haveSize = true;
        } else if (arg == "--verify") {
            const char* v = value();
            if (!v || !*v) return usageError("--verify needs a record file");
            a.verifyPath = v;
        } else if (arg == "--board") {
            const char* v = value();
            if (!v || !*v) return usageError("--board needs a URL like http://127.0.0.1:8787");
            std::string why;
            // The URL is parsed here so that a malformed one ends the program before the runtime
            // opens, with the parser's reason in the message.
            std::optional<engine::BoardEndpoint> endpoint = engine::parseBoardUrl(v, why);
            if (!endpoint) return usageError(std::string("--board ") + v + ": " + why);
            options.board = std::move(endpoint);
        } else if (arg == "--headless") {
            options.headless = true;
        } else if (arg == "--drive") {
            a.drive = true;
        } else if (arg == "--audio") {
            options.audio = true;
        } else if (arg == "--fullscreen") {
            a.fullscreen = true;
        } else {
            return usageError("unknown option " + arg);
        }
    }
    if (!a.verifyPath.empty()) {
        // A replay plays on an empty store in memory, headless, from the record's own generator.
        if (options.headless || a.drive || a.haveFrames || a.haveSize || options.audio || a.fullscreen ||
            !options.dataDir.empty() || options.seed || options.board)
            return usageError("--verify takes no option but --assets");
        if (options.assetDir.empty()) options.assetDir = app::Runtime::findAssetDir(argv[0]);
        return std::nullopt;  // nothing else applies: no window, no data directory
    }
    if ((a.haveFrames || a.drive || a.haveSize || options.audio) && !options.headless)
        return usageError("--frames, --drive, --size and --audio go with --headless");
    // Equal flags mean both or neither were given. With --frames 10 and --drive it compares true
    // with true, and with neither false with false; both are refused, so runHeadless can take a
    // missing --frames to mean --drive.
    if (options.headless && a.haveFrames == a.drive)
        return usageError("--headless needs either --frames N or --drive");
    if (options.board && !engine::boardClientBuilt()) {
        std::fprintf(
            stderr,
            "hoopstreak: --board: this build has no HTTP client; install Debian's libcpp-httplib-dev "
            "(scripts/setup.sh test) and build again\n");
        return 2;
    }
    // Settled before the runtime is built, and also passed on by verifyInChild so that the replay
    // uses the same assets as the game being driven.
    if (options.assetDir.empty()) options.assetDir = app::Runtime::findAssetDir(argv[0]);
    return std::nullopt;
}

// Everything a file descriptor gives until its end.
std::string readAll(int fd) {
    std::string text;
    char buf[4096];
    for (ssize_t n; (n = read(fd, buf, sizeof buf)) != 0;) {
        if (n < 0) {
            // A signal that interrupts the read is not the end of the data, so the read is tried
            // again.
            if (errno == EINTR) continue;
            break;
        }
        // Past the cap it goes on reading but drops the data, so the writer is not left stuck on a
        // full pipe. The check comes before the append, so the text can reach 65535 + 4096 = 69631
        // bytes.
        if (text.size() < 65536) text.append(buf, static_cast<size_t>(n));
    }
    return text;
}

// The driver's `record verify`: a second copy of the program replays the record, so the game being
// driven keeps every singleton as it was.
bool verifyInChild(const std::string& path, const std::string& assetDir, int& count, std::string& why) {
    // Two pipes keep the count on standard output apart from the reason on standard error. Index 0
    // is the end read here, index 1 the end the child writes.
    int out[2], err[2];
    if (pipe(out) != 0) return why = "no pipe", false;
    if (pipe(err) != 0) {
        close(out[0]);
        close(out[1]);
        return why = "no pipe", false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // These actions run in the child, in the order added: its output and error go to the pipes,
    // then it drops the read ends it has no use for.
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addclose(&actions, err[0]);
    // This link leads to the running program itself, so the replay uses the same build wherever it
    // was started from. It is a std::string because argv needs writable char pointers.
    std::string self = "/proc/self/exe";
    std::vector<char*> argv = {self.data(),
                               const_cast<char*>("--verify"),
                               const_cast<char*>(path.c_str()),
                               const_cast<char*>("--assets"),
                               const_cast<char*>(assetDir.c_str()),
                               nullptr};
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, self.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent must drop its write ends before reading. While one stays open the pipe never
    // reports its end, and readAll would wait forever.
    close(out[1]);
    close(err[1]);
    std::string answer, complaint;
    if (spawned == 0) {
        // Both reads come before waitpid, because a child stalled on a full pipe would not exit.
        answer = readAll(out[0]);
        complaint = readAll(err[0]);
    }
    close(out[0]);
    close(err[0]);
    if (spawned != 0) return why = "could not start the verifier", false;
    int status = 0;
    // Waits again when a signal interrupts, so status is not read before the child has been
    // collected.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
        unsigned long long n = 0;
        while (!answer.empty() && answer.back() == '\n')
            answer.pop_back();
        // parseCount takes no sign, so the minus is split off first: "-3" parses as 3 and is then
        // negated. The newline verify prints was stripped above because it would fail the parse
        // too.
        const bool negative = !answer.empty() && answer[0] == '-';
        if (parseCount(answer.c_str() + (negative ? 1 : 0), n) && n <= 2147483648ULL) {
            count = negative ? -static_cast<int>(n) : static_cast<int>(n);
            return true;
        }
        return why = "the verifier answered \"" + answer.substr(0, 64) + "\"", false;
    }
    // Must match the text verify prints before its reason. It is cut off so that the caller gets
    // the bare reason.
    const std::string prefix = "hoopstreak: record refused: ";
    if (complaint.rfind(prefix, 0) == 0) complaint.erase(0, prefix.size());
    while (!complaint.empty() && complaint.back() == '\n')
        complaint.pop_back();
    why = complaint.empty() ? "the verifier failed" : complaint;
    return false;
}

// Runs the game without a window, either for a fixed number of frames or until the driver's input
// ends. The callbacks hold references to host and a, so both must outlive driver.run; host lives
// in this function and a in main.
int runHeadless(app::Runtime& runtime, const Args& a) {
    engine::HeadlessHost host(a.width, a.height);
    host.init();  // without a renderer the game still runs; screenshots then fail with an error
    // An explicit --size asks for each frame to be drawn, even at the default dimensions.
    host.setDrawEveryFrame(a.haveSize);
    host.setRealTime(a.options.audio);
    if (!host.start(runtime.game())) return 1;
    if (a.haveFrames) {
        host.step(static_cast<int>(a.frames));
        return 0;
    }
    app::Driver driver(runtime.game(), runtime.host(),
                       {[&host](int n, float dt) { host.step(n, dt); },
                        [&host](const std::string& path) { return host.screenshot(path); },
                        [&host] { return host.takeRenderTally(); }});
    app::setDriverRecordVerifier([&a](const std::string& path, int& count, std::string& why) {
        return verifyInChild(path, a.options.assetDir, count, why);
    });
    // Standard input read so that a quit signal ends it as the end of the input would.
    engine::QuitAwareInput buffer(STDIN_FILENO);
    // The stream only borrows buffer, so buffer is declared first and destroyed last.
    std::istream in(&buffer);
    driver.run(in, std::cout);
    return 0;
}

const char* signalName(int sig) {
    switch (sig) {
        case SIGTERM:
            return "SIGTERM";
        case SIGINT:
            return "SIGINT";
        case SIGHUP:
            return "SIGHUP";
        default:
            return "a signal";
    }
}

// After the loop: a quit signal ends the program as closing the window does, with status 0.
int finish(int status) {
    if (const int sig = engine::QuitSignals::received())
        engine::log("signals: %s; quitting as when the window closes", signalName(sig));
    // A signal adds a log line and nothing more; the status passes through as the loop gave it.
    return status;
}

}  // namespace

// Replays a record: the count on standard output and 0, or why it was refused on standard error and 1.
int verify(const Args& a) {
    // It matters to verifyInChild as well, which takes what arrives on standard error as the
    // reason for a refusal.
    engine::setLogToStderr(false);  // the game's own log lines are not the answer
    const app::record::Verdict v = app::record::verifyFile(a.verifyPath, a.options.assetDir);
    if (!v.ok) {
        std::fprintf(stderr, "hoopstreak: record refused: %s\n", v.reason.c_str());
        return 1;
    }
    std::printf("%d\n", v.count);
    return 0;
}

int main(int argc, char** argv) {
    Args a;
    // Tests whether a status is present, not its value, so the 0 from --help also stops here.
    if (std::optional<int> exit = parseArgs(argc, argv, a)) return *exit;
    if (!a.verifyPath.empty()) return verify(a);

    engine::QuitSignals::install();

    app::Runtime runtime(a.options);
    // The runtime is opened before either host gets its game, and it is declared before the window
    // so that it is destroyed after it.
    runtime.open();
    if (a.options.headless) return finish(runHeadless(runtime, a));

    engine::DesktopOptions window;
    window.title = app::kWindowTitle;
    window.designSize = engine::Size(GameApp::BASE_WIDTH, GameApp::BASE_HEIGHT);
    window.fullscreen = a.fullscreen;
    // Decoded behind the title's images and uploaded a little each frame while the logo and the title show.
    window.afterLaunch = [] { engine::TextureCache::getInstance()->prepare(GameApp::runImages()); };
    engine::DesktopWindow desktop(window);
    // The leave dialog below needs the SDL window, so it is set up only once open has succeeded.
    if (!desktop.open()) return 1;
    // The portal button asks before it leaves a window; headless, it leaves at once.
    runtime.host().setLeaveChooser(engine::leaveDialog(desktop.getSdlWindow(), app::kWindowTitle));
    // The loop runs as finish's argument, so it has ended before finish looks for a quit signal.
    return finish(desktop.run(runtime.game()));
}
