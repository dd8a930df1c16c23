// Scene switching on bare screens: the change lock, push and pop with the state they restore, and the
// play time a pushed screen adds.
#include "data/data_key.h"
#include "framework_fixture.h"
#include "scene/base_scene.h"

namespace framework_testing {
namespace {

using data::State;
using CK = data::CommonDataKey;

// A screen with nothing of its own in a given block of states; counts the screens made.
template <int Prepare, int Load, int Finish>
class StatesScene : public BaseScene {
  public:
    static inline int made = 0;
    static engine::RefPtr<engine::Scene> createScene() {
        ++made;
        engine::RefPtr<StatesScene> layer = engine::createWithInit<StatesScene>();
        return BaseScene::createScene(layer.get());
    }
    bool init() override {
        if (!BaseScene::init()) return false;
        addInitPrepareState(Prepare);
        addInitLoadState(Load);
        addInitFinishState(Finish);
        return true;
    }
    void createClasses() override {}
};
using TitleLike =
    StatesScene<State::FLOW_TITLE_CREATE_CLASS, State::FLOW_TITLE_LOAD, State::FLOW_TITLE_START>;
using LogoLike = StatesScene<State::FLOW_LOGO_CREATE_CLASS, State::FLOW_LOGO_LOAD, State::FLOW_LOGO_START>;

class SceneChangeTest : public FrameworkFixture {
  protected:
    void SetUp() override {
        FrameworkFixture::SetUp();
        using K = data::ChangeSceneData;
        K::registerScene(K::SCENE_KIND_TITLE, State::FLOW_TITLE_CREATE_CLASS, &TitleLike::createScene);
        K::registerScene(K::SCENE_KIND_LOGO, State::FLOW_LOGO_CREATE_CLASS, &LogoLike::createScene);
        TitleLike::made = LogoLike::made = 0;
        step(10);  // the bare screen's change lock is released
    }
    void TearDown() override {
        using K = data::ChangeSceneData;
        K::registerScene(K::SCENE_KIND_TITLE, 0, nullptr);
        K::registerScene(K::SCENE_KIND_LOGO, 0, nullptr);
        FrameworkFixture::TearDown();
    }
};

TEST_F(SceneChangeTest, ChangeLockPopAndTheRestoredState) {
    ASSERT_EQ(state(), State::FLOW_TITLE_START);
    auto* change = lib::SingletonChangeScene::getInstance();

    // A pop with nothing pushed does nothing.
    change->popScene();
    step();
    EXPECT_EQ(state(), State::FLOW_TITLE_START);
    EXPECT_EQ(director()->getSceneStackDepth(), 1u);

    // Two requests in consecutive frames make one scene.
    change->pushScene(data::ChangeSceneData::SCENE_KIND_TITLE, 0.5f, State::FLOW_TITLE_START);
    step();
    change->pushScene(data::ChangeSceneData::SCENE_KIND_TITLE, 0.5f, State::FLOW_TITLE_START);
    change->changeScene(data::ChangeSceneData::SCENE_KIND_LOGO, 0.5f);
    step(40);
    EXPECT_EQ(TitleLike::made + LogoLike::made, 1);
    EXPECT_EQ(director()->getSceneStackDepth(), 2u);

    // The pushed scene moved the state; the pop brings back the one stored at the push.
    change->popScene();
    EXPECT_EQ(state(), State::FLOW_TITLE_START);
    step();
    EXPECT_EQ(director()->getSceneStackDepth(), 1u);
    EXPECT_TRUE(data::isInitValue(change->getReturnState()));
    change->popScene();  // a second pop: nothing pending
    step();
    EXPECT_EQ(director()->getSceneStackDepth(), 1u);
}

TEST_F(SceneChangeTest, PlayTimeOfAPushedSceneIsKeptWhenTheSceneBelowSavesLater) {
    auto* change = lib::SingletonChangeScene::getInstance();
    change->pauseTimer();  // the title's seconds so far are stored: count from here
    const float start = store()->getFloatForKey(CK::DATAKEY_FLOAT_PLAY_TIME);
    step(600);  // 10 s on the title
    // No fade, so the two scenes never run side by side.
    change->pushScene(data::ChangeSceneData::SCENE_KIND_TITLE, 0.0f, State::FLOW_TITLE_START);
    step(1200);  // 20 s in the pushed scene
    change->popScene();
    step(300);  // 5 s more below
    change->changeScene(data::ChangeSceneData::SCENE_KIND_LOGO, 0.5f);
    step();
    EXPECT_NEAR(store()->getFloatForKey(CK::DATAKEY_FLOAT_PLAY_TIME) - start, 35.0f, 0.1f);
}

}  // namespace
}  // namespace framework_testing
