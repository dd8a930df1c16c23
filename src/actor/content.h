// Contents (actors with one main image that a manager can find and trigger), eye-catch banners that hold
// the flow while they play, factories of short-lived animated sprites, and the next-state base.
#pragma once

#include <string>
#include <vector>

#include "actor/actor.h"
#include "engine/action.h"
#include "engine/sprite.h"
#include "save/read_save_data.h"

// Gives an actor a content image whose size and scale can be overridden.
class ContentFunction {
  public:
    virtual ~ContentFunction() = default;

    // What the content does when a manager finds it under a finger.
    virtual void executeContent(engine::Vec2 location, const std::string& name) = 0;
    // The set size when either side is non-zero, else the image's; (0, 0) without an image.
    virtual engine::Size getContentImageSize() const;
    // The set scale when non-zero, else the image's; 1.0 without an image.
    virtual float getContentImageScale() const;
    virtual void runContentImageAction(engine::Action* action);
    virtual void createContentImage(const std::string& file) = 0;

    void initContent();
    engine::Sprite* getContentImage() const { return contentImage_.get(); }
    void setContentImageSize(engine::Size size) { contentSize_ = size; }
    void setContentImageScale(float scale) { contentScale_ = scale; }

  protected:
    void setContentImage(engine::Sprite* image) { contentImage_ = image; }

  private:
    engine::RefPtr<engine::Sprite> contentImage_;
    engine::Size contentSize_;
    float contentScale_ = 0.0f;
};

// A plain actor with a content image.
class BaseContent : public Actor, public ContentFunction {
  public:
    bool init() override;
    std::string getDescription() const override { return "BaseContent"; }

    // The set size, else the image's, widened by the spread size; (0, 0) with neither.
    engine::Size getContentImageSize() const override;
    // The image from a file, added as a child; replaces an earlier image.
    void createContentImage(const std::string& file) override;
    virtual void createContentImage(engine::Sprite* sprite);

    void setSize(engine::Size size) { size_ = size; }
    engine::Size getSize() const { return size_; }
    // Widens the area in which a manager finds the content.
    void setSpreadContentSize(engine::Size size) { spreadSize_ = size; }
    engine::Size getSpreadContentSize() const { return spreadSize_; }

    // Whether the content's rectangle overlaps its parent touch area's rectangle (edges count).
    bool isViewContent() const;

  private:
    engine::Size spreadSize_;
    engine::Size size_;
};

// A banner that interrupts the flow: at a prepare state (and, with a key, once its saved flag is set) it
// switches to a holding state, plays once, then switches to a return state.
class BaseEyecatch : public BaseContent, public lib::WriteSaveData {
  public:
    static constexpr const char* CONFIRM_ONCE = "OnceEyecatch";

    static engine::RefPtr<BaseEyecatch> create() { return engine::createWithInit<BaseEyecatch>(); }
    bool init() override;
    std::string getDescription() const override { return "BaseEyecatch"; }

    // Save key of the boolean trigger; empty: no trigger flag.
    void setEyecatchKey(const std::string& key) { eyecatchKey_ = key; }
    const std::string& getEyecatchKey() const { return eyecatchKey_; }
    // One prepare state per triple; a repeated prepare state is refused.
    void addEyecatchState(int prepareState, int changeState, int returnState);

    using BaseContent::createContentImage;
    // As for a plain content, but hidden until the banner plays.
    void createContentImage(const std::string& file) override;

    bool isInit() const;
    // While a banner runs, its index; else the triple whose prepare state is current, or -999.
    int searchPrepare();
    int getCurrentIndex() const { return currentIndex_; }

    // The default banner: fade in 0.3 s, hold 1.0 s, fade out 0.3 s, then endEyecatchAction.
    virtual void createEyecatchAction(engine::Sprite* sprite);
    virtual void endEyecatchAction();
    void executeContent(engine::Vec2, const std::string&) override {}

    void updateGame(float dt);

  private:
    std::string eyecatchKey_;
    // Kept in step: entry i of each list belongs to triple i.
    std::vector<int> prepareStates_;
    std::vector<int> changeStates_;
    std::vector<int> returnStates_;
    int currentIndex_ = data::INIT_VALUE_INT;
};

// Spawns sprites with an animation in bursts: once, or every interval while running.
class BaseActionFactory : public Actor {
  public:
    bool init() override;
    std::string getDescription() const override { return "BaseActionFactory"; }

    void startAction() { running_ = true; }
    void endAction() { running_ = false; }
    void startOnceAction() { once_ = true; }
    bool isRunningAction() const { return running_; }
    bool isOnceAction() const { return once_; }

    void setOnceCreateNum(int num) { createNum_ = num; }
    // The interval; the first burst comes at the next update.
    void setOnceSpaceTimer(float seconds) {
        interval_ = seconds;
        elapsed_ = seconds;
    }
    void setCreateImageName(const std::string& name) { imageName_ = name; }

    // Advances the timer when a burst is asked for; true once the interval is reached.
    bool isCreateAction(float dt);
    engine::Sprite* createSprite();
    // The end of each sprite's animation.
    void endCallAction(engine::Node* node);
    // Builds and runs the sprite's animation, ending with endCallback.
    virtual void createAction(engine::Sprite* sprite, engine::RefPtr<engine::CallFunc> endCallback) = 0;

    void updateGame(float dt);

  private:
    int createNum_ = 0;
    float interval_ = 1.0f;
    float elapsed_ = 0.0f;
    std::string imageName_;
    bool once_ = false;
    bool running_ = false;
};

namespace game {

// Advances the flow when a listed state is complete.
class BaseNextState : public Actor, public lib::WriteSaveData {
  public:
    bool init() override;
    std::string getDescription() const override { return "game::BaseNextState"; }

    // A state already listed is refused.
    void addCompleteState(int state);
    virtual bool isCompleteState(int state) = 0;
    virtual void nextState(int state) = 0;

    void updateGame(float dt);

  private:
    std::vector<int> completeStates_;
};

}  // namespace game
