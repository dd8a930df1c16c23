#include "app/runtime.h"

#include <filesystem>

#include "data/build_config.h"
#include "engine/audio_engine.h"
#include "engine/director.h"
#include "engine/file_utils.h"
#include "engine/log.h"
#include "engine/memory.h"
#include "engine/quit_signals.h"
#include "engine/random.h"
#include "result/result_tags.h"
#include "scene/process_state.h"

namespace app {

namespace fs = std::filesystem;

Runtime::Runtime(RuntimeOptions options) : options_(std::move(options)) {}

Runtime::~Runtime() {
    board_.reset();  // the sender writes what it was handed before it stops
    lib::resetProcessState();
    engine::host::setVM(nullptr);
}

std::string Runtime::findAssetDir(const std::string& programPath) {
    std::error_code ec;
    fs::path exe = fs::weakly_canonical(fs::path(programPath), ec);
    fs::path dir = exe.parent_path();
    // Build tree: build/src/hoopstreak with build/assets; installed: bin/hoopstreak with
    // share/hoopstreak/assets.
    for (const fs::path& candidate : {dir / "assets", dir.parent_path() / "assets",
                                      dir.parent_path() / "share" / "hoopstreak" / "assets"}) {
        // With the error code passed in, a path that cannot be examined counts as no directory
        // instead of throwing.
        if (fs::is_directory(candidate, ec)) return candidate.string();
    }
    // Nothing was found: the install path is returned all the same, so a caller that uses it gets
    // a definite path in the log.
    return (dir.parent_path() / "share" / "hoopstreak" / "assets").string();
}

void Runtime::open() {
    engine::keepFreedMemoryForReuse();
    std::string dataDir =
        options_.dataDir.empty() ? engine::FileUtils::defaultWritablePath(kDataFolderName) : options_.dataDir;
    engine::FileUtils* files = engine::FileUtils::getInstance();
    if (!files->setWritablePath(dataDir)) {
        // Not somewhere else either, where the player's saves are not: the store fails to open there and the
        // game plays on in memory with the not-saving notice, trying the folder again now and then.
        engine::log("data: the data directory \"%s\" cannot be made; playing on without saving",
                    dataDir.c_str());
        files->setWritablePathAsIs(dataDir);
    }
    files->setAssetPath(options_.assetDir);
    if (!fs::is_directory(options_.assetDir))
        engine::log("assets: no asset directory at \"%s\"; pictures and sounds will be missing",
                    options_.assetDir.c_str());
    // The game opens the store in the data directory as it launches, once its images are decoding.
    engine::AudioEngine::getInstance()->init(!options_.headless || options_.audio);
    if (options_.seed) engine::random::fixSeed(*options_.seed);
    engine::host::setHostClassPath(data::BuildConfig::HOST_CLASS);
    host_ = std::make_unique<engine::host::DesktopHost>();
    engine::host::setVM(host_.get());
    if (options_.board) startBoard();
}

void Runtime::startBoard() {
    engine::BoardClient::Options o;
    o.endpoint = *options_.board;
    o.dir = (fs::path(engine::FileUtils::getInstance()->getWritablePath()) / "board").string();
    o.board = data::ResultConstData::LEADERBOARD_ID;
    board_ = std::make_unique<engine::BoardClient>(std::move(o));
    board_->start();
    // The result panel submits the run's count: that run's record goes to the board, once.
    host_->setCallObserver([this](const std::string& name, const std::vector<std::string>& args) {
        if (name == "submitCount" && !args.empty() && args[0] == data::ResultConstData::LEADERBOARD_ID)
            board_->runSubmitted();
    });
}

void Runtime::step(int frames, float dt) {
    engine::Director* d = engine::Director::getInstance();
    for (int i = 0; i < frames && !d->isEnded() && !engine::QuitSignals::received(); ++i)
        d->mainLoop(dt);
}

}  // namespace app
