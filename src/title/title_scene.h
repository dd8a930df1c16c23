// The title screen: best streak, goal notice, and the start, goal, sound and portal buttons.
#pragma once

#include <string>
#include <vector>

#include "actor/creator.h"
#include "scene/base_scene.h"
#include "text/text_actor.h"
#include "widget/action_presets.h"
#include "widget/button.h"

namespace data {

// One number serves both ends: the scene requests an actor by its tag, and the actor or creator
// registers itself under the same tag in init. Values must stay distinct within the title, since
// the creators choose a class by them alone.
struct TitleTag {
    static constexpr int TITLE_CLASS_CREATOR = 100;
    static constexpr int TITLE_CLASS_CREATOR_BUTTON = 101;
    static constexpr int TITLE_CLASS_BUTTON_START = 110;
    static constexpr int TITLE_CLASS_BUTTON_SOUND = 111;
    static constexpr int TITLE_CLASS_BUTTON_GOAL = 112;
    static constexpr int TITLE_CLASS_BUTTON_KORVELL = 113;
    static constexpr int TITLE_CLASS_TEXT_HIGH_SCORE = 120;
    static constexpr int TITLE_CLASS_LABEL_GOAL = 121;
};

}  // namespace data

namespace title {

// Holds no fields of its own: what it builds is handed to the base class or added as a child.
class TitleScene : public BaseScene {
  public:
    static engine::RefPtr<engine::Scene> createScene();
    // What the title's first frame draws, decoded ahead while the logo shows. Not the goal notice: it
    // shows only after a goal was reached, and is decoded when it first shows.
    static const std::vector<std::string>& bootImages();
    bool init() override;
    std::string getDescription() const override { return "TitleScene"; }
    void createContents() override;
    void createClasses() override;

  private:
    // Split by creator: each of these methods adds one creator to the scene and then makes that
    // creator's requests, if it has some.
    void createTitleClasses();
    void createButtonClasses();
    void createAdvertiseClasse();
};

// Replaces the title with the game scene. Its init fixes image, place and active state, and
// executeContent holds the effect of a press.
class TitleStartButton : public TrembleButton {
  public:
    static engine::RefPtr<TitleStartButton> create() { return engine::createWithInit<TitleStartButton>(); }
    bool init() override;
    std::string getDescription() const override { return "title::TitleStartButton"; }
    void executeContent() override;
};

// Opens the goal scene by a push, after marking the goal notice as seen.
class TitleGoalButton : public TrembleButton {
  public:
    static engine::RefPtr<TitleGoalButton> create() { return engine::createWithInit<TitleGoalButton>(); }
    bool init() override;
    std::string getDescription() const override { return "title::TitleGoalButton"; }
    void executeContent() override;
};

// Hands control back to the host's portal.
class KorvellButton : public TrembleButton {
  public:
    static engine::RefPtr<KorvellButton> create() { return engine::createWithInit<KorvellButton>(); }
    bool init() override;
    std::string getDescription() const override { return "title::KorvellButton"; }
    void executeContent() override;
};

// Keeps no copy of the sound setting; both init and a press read the stored flag.
class TitleSoundButton : public ToggleButton {
  public:
    static engine::RefPtr<TitleSoundButton> create() { return engine::createWithInit<TitleSoundButton>(); }
    bool init() override;
    std::string getDescription() const override { return "title::TitleSoundButton"; }
    void executeContent() override;
};

// Shows the stored success streak, right-aligned so that longer numbers grow to the left.
class TitleHighScoreText : public BaseTextSprite {
  public:
    static engine::RefPtr<TitleHighScoreText> create() {
        return engine::createWithInit<TitleHighScoreText>();
    }
    bool init() override;
    std::string getDescription() const override { return "title::TitleHighScoreText"; }
    // Rereads the streak from storage; the argument has no effect.
    void updateInfo(int) override;
    void updateInfo(const std::string& value) override;
};

// The bouncing new-goal notice; visible while the new-goal flag is up.
class TitleGoalLabel : public Actor {
  public:
    static engine::RefPtr<TitleGoalLabel> create() { return engine::createWithInit<TitleGoalLabel>(); }
    bool init() override;
    std::string getDescription() const override { return "title::TitleGoalLabel"; }
    // Starts one bounce round, or does nothing when there is no sprite.
    void createBoundAction();
    // Callback for the end of a round; it starts the next one, which makes the bounce endless.
    void endBoundAction();
    void updateGame(float dt);

  private:
    // Held by the child list, not by this pointer; null when the image could not be created.
    engine::Sprite* sprite_ = nullptr;
    // A member, so the same object runs round after round.
    data::BoundRounds bounce_;
};

// Makes the two display actors, the streak text and the goal notice.
class TitleCreator : public BaseCreator {
  public:
    static engine::RefPtr<TitleCreator> create() { return engine::createWithInit<TitleCreator>(); }
    bool init() override;
    std::string getDescription() const override { return "title::TitleCreator"; }
    engine::RefPtr<Actor> createActor(int tag) override;
};

// Makes the four buttons; a new button needs a tag, a request in the scene and a case in
// createActor.
class TitleButtonCreator : public BaseCreator {
  public:
    static engine::RefPtr<TitleButtonCreator> create() {
        return engine::createWithInit<TitleButtonCreator>();
    }
    bool init() override;
    std::string getDescription() const override { return "title::TitleButtonCreator"; }
    engine::RefPtr<Actor> createActor(int tag) override;
};

}  // namespace title
