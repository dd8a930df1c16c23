// Buttons: touch actors with up to three stacked faces (normal, selected, disabled) whose hit rectangle
// follows the face and its scale. A concrete button does its job in executeContent().
#pragma once

#include <initializer_list>

#include <string>

#include "actor/content.h"
#include "actor/touch_area.h"
#include "save/read_save_data.h"

// Faces, scale, position, enabled / disabled, the lock that follows the flow state, and the timer that
// tells a scroll from a press. No touch behaviour of its own.
class BaseButton : public TouchArea, public lib::WriteSaveData, public ContentFunction {
  public:
    static constexpr int IMAGE_TAG = 999;

    bool init() override;
    std::string getDescription() const override { return "BaseButton"; }

    // The three faces from files (or ready-made sprites), at z, z + 1 and z + 2 (default VIEW_MOST_BACK).
    void createButton(const std::string& normal, const std::string& select, const std::string& disable,
                      int z);
    void createButton(const std::string& normal, const std::string& select, const std::string& disable);
    void createButton(engine::Sprite* normal, engine::Sprite* select, engine::Sprite* disable, int z);
    void createButton(engine::Sprite* normal, engine::Sprite* select, engine::Sprite* disable);

    // Only the normal face, and no touch size.
    void createContentImage(const std::string& file) override;
    void runContentImageAction(engine::Action*) override {}
    virtual void changeButtonImage(bool on) = 0;
    // A manager's trigger; the point and phase are not used.
    void executeContent(engine::Vec2 location, const std::string& phase) override;
    // The concrete button's job.
    virtual void executeContent() = 0;

    void removeButton();
    // Moves the button and its touch position.
    void setButtonPosition(engine::Vec2 pos);
    // Scales the faces and the touch size by s times the base scale.
    void setButtonScale(engine::Vec2 s);
    void setButtonScale(float s) { setButtonScale(engine::Vec2(s, s)); }
    void setButtonBaseScale(float s);
    engine::Vec2 getBaseScale() const { return baseScale_; }

    void disableButton();
    void enableButton();
    void selectButton();
    void unSelectButton();
    // Points the disabled face at the selected face (true) or the normal one, so that disabling shows or
    // hides the face in use.
    void changeDisableButton(bool toSelect);
    // Disabled, or locked by the flow state.
    bool isDisableButton() const { return isDisable_ || stateLock_; }
    bool isTouchButton(engine::Vec2 location) const;

    // On a scrolling surface a touch that moved for waitSeconds is a scroll, not a press.
    void setOnScroll(bool on, float waitSeconds);
    bool isOnScroll() const { return onScroll_; }
    void setMoveTouchStart(bool start) { moveTouchStart_ = start; }
    bool isMoveTouchStart() const { return moveTouchStart_; }
    bool isMoveTouchComplete() const { return moveTouchComplete_; }

    // Runs an action on the normal face.
    void actionButton(engine::Action* sequence);

    engine::Sprite* getButtonImage() const { return buttonImage_.get(); }
    engine::Sprite* getSelectImage() const { return selectImage_.get(); }
    engine::Sprite* getDisableImage() const { return disableImage_.get(); }
    bool isStateLock() const { return stateLock_; }

    void updateGame(float dt);

  protected:
    // A press is skipped when the touch was a scroll.
    bool isScrollRelease() const { return onScroll_ && moveTouchComplete_; }

  private:
    void makeContentImageCopy();

    // Held as well as parented: the disabled face may name one of the other two.
    engine::RefPtr<engine::Sprite> buttonImage_;
    engine::RefPtr<engine::Sprite> selectImage_;
    engine::RefPtr<engine::Sprite> disableImage_;
    engine::RefPtr<engine::Sprite> disableFace_;  // the disabled face as made, whatever disableImage_ names
    bool isDisable_ = false;
    int lastState_ = data::INIT_VALUE_INT;  // no frame yet
    bool stateLock_ = false;
    bool onScroll_ = false;
    float moveTouchSpendTime_ = 0.0f;
    float moveTouchWaitTime_ = 0.0f;
    bool moveTouchStart_ = false;
    bool moveTouchComplete_ = false;
    engine::Vec2 baseScale_{1.0f, 1.0f};
};

// Grows while the finger is on it and trembles when released on it; the press runs when the tremble ends.
class TrembleButton : public BaseButton {
  public:
    bool init() override;
    std::string getDescription() const override { return "TrembleButton"; }

    void touchBeginInfo(engine::Vec2 location, int touchId) override;
    void touchMoveInfo(engine::Vec2 location, int touchId) override;
    void touchEndInfo(engine::Vec2 location, int touchId) override;
    void changeButtonImage(bool) override {}
    // A press still waiting for its tremble belongs to the scene that was running: leaving it drops it.
    void onExit() override;

    // The usual set-up of a game button: its tag, its place, one image for all three faces, and the flow
    // states in which it takes touches.
    void initOneImageButton(int tag, const std::string& image, engine::Vec2 at,
                            std::initializer_list<int> states);

    // Shrink to 0.3, bounce to 1.1, settle at 1.0 (times the base scale), 0.1 s each, then touchEndAction.
    void actionTrembleButton();
    void touchEndAction();

    bool isTrembleRunning() const { return trembleRunning_; }
    bool isExecutePending() const { return executePending_; }

  private:
    // The press comes due 0.3 s after the release; by then the flow may have moved on (a miss ended the
    // run, another button changed the scene). It acts only where it still could have been pressed.
    bool isPressStillDue() const;

    bool touchSoundPlayed_ = false;
    bool trembleRunning_ = false;
    bool executePending_ = false;
    engine::Vec2 executePoint_;
    int releaseState_ = data::INIT_VALUE_INT;  // the flow state the pending press was released in
};

// A two-state switch that flips on release; on shows the selected face.
class ToggleButton : public BaseButton {
  public:
    bool init() override;
    std::string getDescription() const override { return "ToggleButton"; }

    void touchBeginInfo(engine::Vec2, int) override {}
    void touchMoveInfo(engine::Vec2, int) override {}
    void touchEndInfo(engine::Vec2 location, int touchId) override;
    // Sets the state to the opposite of f (unless disabled) and shows it.
    void changeButtonImage(bool f) override;
    void setInitButton(bool on);
    bool isToggleOn() const { return toggleOn_; }

  private:
    bool toggleOn_ = false;
};

// Shows its selected face while the finger is on it and presses at once on release.
class NormalButton : public BaseButton {
  public:
    bool init() override;
    std::string getDescription() const override { return "NormalButton"; }

    void touchBeginInfo(engine::Vec2 location, int touchId) override;
    void touchMoveInfo(engine::Vec2 location, int touchId) override;
    void touchEndInfo(engine::Vec2 location, int touchId) override;
    void changeButtonImage(bool on) override;
    // Called whenever the selected face is switched on or off.
    virtual void executeRollOnButton(bool) {}
    void touchSoundOff(bool off) { isTouchSoundOff_ = off; }

  private:
    bool touchSoundPlayed_ = false;
    bool isTouchSoundOff_ = false;
};
