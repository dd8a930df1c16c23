#include "engine/asset_packages.h"

#include "engine/audio_engine.h"
#include "engine/log.h"
#include "engine/texture.h"

namespace engine {

AssetPackages* AssetPackages::getInstance() {
    static AssetPackages packages;
    return &packages;
}

void AssetPackages::expect(const std::string& group) {
    pending_.insert(group);
    AudioEngine::getInstance()->setFilesMayCome(true);
}

void AssetPackages::arrived(const std::string& group) {
    if (pending_.erase(group) == 0) return;
    // New files on disk: copies looked for before (a denser one for a sprite the game enlarges) may be
    // there now.
    TextureCache::getInstance()->forgetFileDensities();
    // Sounds asked for before they came: the title's music starts, effects are preloaded.
    AudioEngine* audio = AudioEngine::getInstance();
    audio->setFilesMayCome(!pending_.empty());
    audio->filesArrived();
    log("assets: \"%s\" is here", group.c_str());
}

bool AssetPackages::readyFor(int key) {
    auto it = gates_.find(key);
    if (it != gates_.end())
        for (const std::string& group : it->second)
            if (!isReady(group)) {
                if (!waiting_) log("assets: a screen waits for \"%s\"", group.c_str());
                waiting_ = true;
                return false;
            }
    waiting_ = false;
    return true;
}

void AssetPackages::reset() {
    pending_.clear();
    AudioEngine::getInstance()->setFilesMayCome(false);
    gates_.clear();
    waiting_ = false;
}

}  // namespace engine
