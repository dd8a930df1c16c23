// hoopstreak: the game in a window, or headless for tests and automation.
#include <unistd.h>

#include <charconv>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <optional>
#include <string>

#include "app/driver.h"
#include "app/runtime.h"
#include "engine/desktop_window.h"
#include "engine/headless_host.h"
#include "engine/leave_dialog.h"
#include "engine/log.h"
#include "engine/quit_signals.h"

namespace {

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
    "  --size WxH        headless: draw every frame on a W x H pixel screen (letterboxed), for measuring\n";

int usageError(const std::string& message) {
    std::fprintf(stderr, "hoopstreak: %s\n%s", message.c_str(), kUsage);
    return 2;
}

bool parseCount(const char* text, unsigned long long& out) {
    const char* end = text + std::strlen(text);
    auto [p, ec] = std::from_chars(text, end, out);
    return ec == std::errc() && p == end && end != text;
}

// "WxH" with each side from 16 to 8192 pixels.
bool parseSize(const char* text, int& w, int& h) {
    const char* x = std::strchr(text, 'x');
    if (!x) return false;
    const std::string width(text, x);
    unsigned long long a = 0, b = 0;
    if (!parseCount(width.c_str(), a) || !parseCount(x + 1, b)) return false;
    if (a < 16 || b < 16 || a > 8192 || b > 8192) return false;
    w = static_cast<int>(a);
    h = static_cast<int>(b);
    return true;
}

struct Args {
    app::RuntimeOptions options;
    bool fullscreen = false, drive = false, haveFrames = false, haveSize = false;
    unsigned long long frames = 0;
    int width = app::kScreenWidth, height = app::kScreenHeight;
};

// Reads the command line into `a`; an exit status when the program stops here (help, a usage error).
std::optional<int> parseArgs(int argc, char** argv, Args& a) {
    app::RuntimeOptions& options = a.options;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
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
            if (!v || !parseCount(v, n) || n > 0xffffffffULL)
                return usageError("--seed needs a whole number from 0 to 4294967295");
            options.seed = static_cast<uint32_t>(n);
        } else if (arg == "--frames") {
            const char* v = value();
            if (!v || !parseCount(v, a.frames) || a.frames > 100000000ULL)
                return usageError("--frames needs a whole number from 0 to 100000000");
            a.haveFrames = true;
        } else if (arg == "--size") {
            const char* v = value();
            if (!v || !parseSize(v, a.width, a.height))
                return usageError("--size needs WxH, each side from 16 to 8192 pixels");
            a.haveSize = true;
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
    if ((a.haveFrames || a.drive || a.haveSize || options.audio) && !options.headless)
        return usageError("--frames, --drive, --size and --audio go with --headless");
    if (options.headless && a.haveFrames == a.drive)
        return usageError("--headless needs either --frames N or --drive");
    if (options.assetDir.empty()) options.assetDir = app::Runtime::findAssetDir(argv[0]);
    return std::nullopt;
}

int runHeadless(app::Runtime& runtime, const Args& a) {
    engine::HeadlessHost host(a.width, a.height);
    host.init();  // without a renderer the game still runs; screenshots then fail with an error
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
    // Standard input read so that a quit signal ends it as the end of the input would.
    engine::QuitAwareInput buffer(STDIN_FILENO);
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
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    Args a;
    if (std::optional<int> exit = parseArgs(argc, argv, a)) return *exit;

    engine::QuitSignals::install();

    app::Runtime runtime(a.options);
    runtime.open();
    if (a.options.headless) return finish(runHeadless(runtime, a));

    engine::DesktopOptions window;
    window.title = app::kWindowTitle;
    window.designSize = engine::Size(GameApp::BASE_WIDTH, GameApp::BASE_HEIGHT);
    window.fullscreen = a.fullscreen;
    engine::DesktopWindow desktop(window);
    if (!desktop.open()) return 1;
    // The portal button asks before it leaves a window; headless, it leaves at once.
    runtime.host().setLeaveChooser(engine::leaveDialog(desktop.getSdlWindow(), app::kWindowTitle));
    return finish(desktop.run(runtime.game()));
}
