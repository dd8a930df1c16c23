// hoopstreak in the browser: the game in the page's canvas, or, on a page opened with ?drive, the
// automation driver stepping only on command through the page's hoopstreakDrive(line).
#include <emscripten.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "app/driver.h"
#include "app/game_app.h"
#include "app/runtime.h"
#include "data/state.h"
#include "engine/asset_packages.h"
#include "engine/desktop_host.h"
#include "engine/headless_host.h"
#include "engine/log.h"
#include "engine/run_record.h"
#include "engine/sdl_texture_loader.h"
#include "engine/texture.h"
#include "engine/web_loop.h"
#include "engine/web_store_sync.h"
#include "scene/game_state.h"

namespace {

// The page mounts IndexedDB here before main, and preloads the assets there.
constexpr const char* kDataDir = "/save";
constexpr const char* kAssetDir = "/assets";

// Made once in main and kept for the page's life: the browser calls in after main has returned.
app::Runtime* g_runtime = nullptr;
engine::HeadlessHost* g_headless = nullptr;
app::Driver* g_driver = nullptr;
engine::WebStoreSync g_sync;
bool g_driving = false;
bool g_musicHere = false;  // the title's music package is in
constexpr int kTitleFramesBeforeSound = 30;
bool g_quit = false;
std::string g_answer;
std::string g_record;

bool parseSeed(const char* text, uint32_t& out) {
    const char* end = text + std::strlen(text);
    auto [p, ec] = std::from_chars(text, end, out);
    return ec == std::errc() && p == end && end != text;
}

const char* answer(const std::string& line, bool readOnly) {
    std::ostringstream out;
    if (!g_driver) {
        out << "error: the game has not started\n";
    } else if (g_quit) {
        out << "error: the driver has quit\n";
    } else {
        std::istringstream words(line);
        std::string command;
        words >> command;
        // The playing page answers questions only: stepping, touches and writes belong to its own loop.
        static const char* const kQueries[] = {"state", "scene", "tree", "node",
                                               "save",  "log",   "host", "audio"};
        bool allowed = !readOnly;
        for (const char* q : kQueries)
            allowed = allowed || command == q;
        if (!allowed) {
            out << "error: " << command << ": not on the playing page (open it with ?drive)\n";
        } else {
            g_quit = !g_driver->execute(line, out) && !readOnly;
            g_sync.poll();
        }
    }
    g_answer = out.str();
    return g_answer.c_str();
}

}  // namespace

extern "C" {

// hoopstreakDrive(line) on a ?drive page: exactly what `--headless --drive` prints for the line.
EMSCRIPTEN_KEEPALIVE const char* hoopstreak_drive(const char* line) {
    if (!g_driving) {
        g_answer = "error: not a driver page (open it with ?drive)\n";
        return g_answer.c_str();
    }
    return answer(line, false);
}

// The same protocol's questions (state, scene, node, save, audio, ...) on the playing page, for tests.
EMSCRIPTEN_KEEPALIVE const char* hoopstreak_query(const char* line) {
    return answer(line, !g_driving);
}

EMSCRIPTEN_KEEPALIVE void hoopstreak_gesture() {
    engine::webGesture();
}

EMSCRIPTEN_KEEPALIVE void hoopstreak_visibility(int hidden) {
    if (g_driving) return;  // the driver has its own background and foreground commands
    engine::webVisibility(hidden != 0);
}

// --- the page's asset packages -----------------------------------------------------------------------

// The picture set a canvas of this many pixels takes, by the texture cache's own rule: the page fetches
// only that set's packages. Pure, so the page may ask before main.
EMSCRIPTEN_KEEPALIVE int hoopstreak_asset_set(int widthPixels, int heightPixels) {
    const float scale = std::min(static_cast<float>(widthPixels) / app::kScreenWidth,
                                 static_cast<float>(heightPixels) / app::kScreenHeight);
    return engine::TextureCache::setForScale(scale);
}

// The set the game really uses, for the page to check it fetched the right one.
EMSCRIPTEN_KEEPALIVE int hoopstreak_texture_set() {
    return engine::TextureCache::getInstance()->getSet();
}

// A package the page is still fetching, and its arrival (its files are written by then).
EMSCRIPTEN_KEEPALIVE void hoopstreak_assets_expect(const char* group) {
    engine::AssetPackages::getInstance()->expect(group);
}

EMSCRIPTEN_KEEPALIVE void hoopstreak_assets_arrived(const char* group) {
    engine::AssetPackages::getInstance()->arrived(group);
    if (std::string_view(group) == "music") g_musicHere = true;
    // A run's pictures are decoded by the browser and uploaded a little each frame while the title shows.
    if (!g_driving && std::string_view(group) == "play")
        engine::TextureCache::getInstance()->prepare(GameApp::runImages());
}

// A screen waits for a package: the page shows that it is loading.
EMSCRIPTEN_KEEPALIVE int hoopstreak_assets_waiting() {
    return engine::AssetPackages::getInstance()->isWaiting() ? 1 : 0;
}

// The playing page's frames held and stepped one by one, for tests that aim (page.js: hoopstreakHold).
EMSCRIPTEN_KEEPALIVE void hoopstreak_hold(int held) {
    if (!g_driving) engine::webHold(held != 0);
}

EMSCRIPTEN_KEEPALIVE int hoopstreak_step(int frames) {
    return !g_driving && engine::webStep(frames) ? 1 : 0;
}

// --- the last finished run's record --------------------------------------------------------------

// Its file form (docs/RECORDS.md) made ready: its size in bytes, 0 when no run has finished with a
// record; the bytes are then at hoopstreak_record_data().
EMSCRIPTEN_KEEPALIVE int hoopstreak_record_size() {
    const auto& last = engine::RunRecorder::instance().lastRecord();
    g_record = last ? engine::encodeRunRecord(*last) : std::string();
    return static_cast<int>(g_record.size());
}

EMSCRIPTEN_KEEPALIVE const char* hoopstreak_record_data() {
    return g_record.data();
}

// Runs finished with a record since the page began: a new one has come when it grows.
EMSCRIPTEN_KEEPALIVE int hoopstreak_record_serial() {
    return static_cast<int>(engine::RunRecorder::instance().finishedCount());
}

}  // extern "C"

namespace {

// The sound device opens once the title has stood a while with its music here: a frame of the title has
// room for what opening it costs, the first touch (the start button, most often) need not pay it.
void openSoundOnTheTitle() {
    static int titleFrames = 0;
    if (titleFrames < 0) return;
    if (!g_musicHere || lib::SingletonGameState::getInstance()->state() != data::State::FLOW_TITLE_START)
        return;
    if (++titleFrames < kTitleFramesBeforeSound) return;
    titleFrames = -1;
    engine::webOpenSound();
}

}  // namespace

int main(int argc, char** argv) {
    app::RuntimeOptions options;
    options.dataDir = kDataDir;
    options.assetDir = kAssetDir;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        uint32_t seed = 0;
        if (arg == "--drive") {
            g_driving = true;
        } else if (arg == "--seed" && i + 1 < argc && parseSeed(argv[i + 1], seed)) {
            options.seed = seed;
            ++i;
        } else {
            engine::log("web: ignoring the page option \"%s\"", arg.c_str());
        }
    }
    // Pixels live in the page's heap; once the renderer has its copy (WebGL's, or the driver's one
    // software renderer), ours only costs memory.
    engine::SdlTextureData::setReleasePixelsAfterUpload(true);
    // No sound device yet on either page: the playing page opens it at the first gesture.
    options.headless = true;
    g_runtime = new app::Runtime(options);
    g_runtime->open();  // a save folder that cannot be used plays on in memory, with the notice
    // The page is the host: a submitted result sends the finished run's record to the board (page.js).
    if (!g_driving)
        g_runtime->host().setCallObserver([](const std::string& name, const std::vector<std::string>& args) {
            if (name != "submitCount" || args.empty()) return;
            EM_ASM(
                {
                    if (Module.hoopstreakSubmitted) Module.hoopstreakSubmitted(UTF8ToString($0), $1);
                },
                args[0].c_str(), args.size() > 1 ? std::atoi(args[1].c_str()) : 0);
        });

    // The packages the page has not got yet: screens that need them wait.
    EM_ASM({
        if (Module.hoopstreakExpectAssets) Module.hoopstreakExpectAssets();
    });

    if (g_driving) {
        g_headless = new engine::HeadlessHost(app::kScreenWidth, app::kScreenHeight);
        g_headless->init();
        if (!g_headless->start(g_runtime->game())) return 1;
        g_driver = new app::Driver(g_runtime->game(), g_runtime->host(),
                                   {[](int n, float dt) { g_headless->step(n, dt); },
                                    [](const std::string& path) { return g_headless->screenshot(path); },
                                    {}});
    } else {
        g_driver = new app::Driver(g_runtime->game(), g_runtime->host(), {[](int, float) {}, {}, {}});
        if (!engine::runInBrowser(g_runtime->game(), {[] {
                                      g_sync.poll();
                                      openSoundOnTheTitle();
                                  }}))
            return 1;
    }
    EM_ASM({
        if (Module.hoopstreakStarted) Module.hoopstreakStarted();
    });
    return 0;
}
