// Pausing a run: the pause button, the menu panel and its continue, retry and to-title buttons.
#pragma once

#include "actor/creator.h"
#include "widget/button.h"

namespace game {

// Registered for the play state only, so it can't be used to pause during another flow state.
class GamePauseButton : public TrembleButton {
  public:
    static engine::RefPtr<GamePauseButton> create() { return engine::createWithInit<GamePauseButton>(); }
    bool init() override;
    std::string getDescription() const override { return "game::GamePauseButton"; }
    // Holds the button's own action; the rest of the button's behaviour comes from TrembleButton.
    void executeContent() override;
};

// Visible exactly while the run is paused.
class GameMenuBackContent : public Actor {
  public:
    static engine::RefPtr<GameMenuBackContent> create() {
        return engine::createWithInit<GameMenuBackContent>();
    }
    bool init() override;
    std::string getDescription() const override { return "game::GameMenuBackContent"; }
    // Ignores dt, as the panel has no timing of its own.
    void updateGame(float dt);
};

// Enabled only while paused. It gives up the current run, in contrast to the continue button,
// which keeps it.
class GameMenuRetryButton : public TrembleButton {
  public:
    static engine::RefPtr<GameMenuRetryButton> create() {
        return engine::createWithInit<GameMenuRetryButton>();
    }
    bool init() override;
    std::string getDescription() const override { return "game::GameMenuRetryButton"; }
    void executeContent() override;
};

// Like retry it leaves through the scene changer, but for the title, and with the back sound
// instead of the start sound.
class GameMenuToTitleButton : public TrembleButton {
  public:
    static engine::RefPtr<GameMenuToTitleButton> create() {
        return engine::createWithInit<GameMenuToTitleButton>();
    }
    bool init() override;
    std::string getDescription() const override { return "game::GameMenuToTitleButton"; }
    void executeContent() override;
};

// The counterpart of the pause button: one sets the pause state and the other sets play. Both must
// name the same pair of states as the actors' registrations, or the run would stay frozen.
class GameMenuContinueButton : public TrembleButton {
  public:
    static engine::RefPtr<GameMenuContinueButton> create() {
        return engine::createWithInit<GameMenuContinueButton>();
    }
    bool init() override;
    std::string getDescription() const override { return "game::GameMenuContinueButton"; }
    void executeContent() override;
};

// Knows a single tag. A new button outside the menu needs its tag handled in createActor before it
// can be built.
class GameButtonCreator : public BaseCreator {
  public:
    static engine::RefPtr<GameButtonCreator> create() { return engine::createWithInit<GameButtonCreator>(); }
    bool init() override;
    std::string getDescription() const override { return "game::GameButtonCreator"; }
    engine::RefPtr<Actor> createActor(int tag) override;
};

// Builds the panel and its buttons, each from its own tag. They are requested one by one, as no
// call here builds the whole menu.
class GameMenuCreator : public BaseCreator {
  public:
    static engine::RefPtr<GameMenuCreator> create() { return engine::createWithInit<GameMenuCreator>(); }
    bool init() override;
    std::string getDescription() const override { return "game::GameMenuCreator"; }
    engine::RefPtr<Actor> createActor(int tag) override;
};

}  // namespace game
