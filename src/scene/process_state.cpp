/*
 * Resets the process-wide singletons one after another, the director first, while the flow state,
 * sounds and caches are still there. Singletons that are deleted here come back with their initial
 * values at the next getInstance.
 */
#include "scene/process_state.h"

#include "actor/find_actor.h"
#include "engine/asset_packages.h"
#include "engine/audio_engine.h"
#include "engine/director.h"
#include "engine/random.h"
#include "engine/settings_store.h"
#include "engine/sprite.h"
#include "engine/texture.h"
#include "scene/game_state.h"
#include "sound/sound.h"

namespace lib {

void resetProcessState() {
    engine::Director::resetInstance();
    SingletonGameState::resetInstance();
    SingletonChangeScene::resetInstance();
    // Clears only the names Sound remembers; the audio engine itself is ended further down.
    Sound::reset();
    engine::AnimationCache::getInstance()->removeAll();
    engine::TextureCache::getInstance()->removeAllTextures();
    engine::AssetPackages::getInstance()->reset();
    engine::AudioEngine::getInstance()->end();
    engine::SettingsStore::getInstance()->close();
    engine::random::clearFixedSeed();
    resetMissingActorReports();
}

}  // namespace lib
