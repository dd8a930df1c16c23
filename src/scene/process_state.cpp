#include "scene/process_state.h"

#include "actor/find_actor.h"
#include "engine/asset_packages.h"
#include "engine/audio_engine.h"
#include "engine/director.h"
#include "engine/random.h"
#include "engine/run_record.h"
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
    Sound::reset();
    engine::AnimationCache::getInstance()->removeAll();
    engine::TextureCache::getInstance()->removeAllTextures();
    engine::AssetPackages::getInstance()->reset();
    engine::AudioEngine::getInstance()->end();
    engine::SettingsStore::getInstance()->close();
    engine::random::clearFixedSeed();
    // A run being recorded belongs to the game just reset: the next game's frames are not its. The last
    // finished record stays.
    engine::RunRecorder::instance().abandon();
    resetMissingActorReports();
}

}  // namespace lib
