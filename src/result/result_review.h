// The review overlay of the result panel with its two buttons, the handler that watches the runs played,
// and the two share buttons. Nothing in the game opens the overlay or places the share buttons yet.
#pragma once

#include "actor/manager.h"
#include "widget/button.h"

namespace result {

// Waits for the stored runs-played count after a run and keeps it; it changes no state.
class ResultReviewHandler : public Actor {
  public:
    // The runs-played count at which a review would be asked for.
    static constexpr int NUM_REVIEW_PLAY = 5;

    static engine::RefPtr<ResultReviewHandler> create() {
        return engine::createWithInit<ResultReviewHandler>();
    }
    bool init() override;
    std::string getDescription() const override { return "result::ResultReviewHandler"; }
    void updateGame(float dt);

    // The runs played, once read (-999 before).
    int getPlayNum() const { return playNum_; }
    // Whether the count read is the one to ask at.
    bool isReviewTiming() const { return playNum_ == NUM_REVIEW_PLAY; }

  private:
    int playNum_ = data::INIT_VALUE_INT;
};

// A backdrop with two buttons, shown exactly while the flow is in the review state.
class ResultReviewManager : public BaseManager {
  public:
    static engine::RefPtr<ResultReviewManager> create() {
        return engine::createWithInit<ResultReviewManager>();
    }
    bool init() override;
    std::string getDescription() const override { return "result::ResultReviewManager"; }
    void touchBeginInfo(engine::Vec2, int) override {}
    void touchMoveInfo(engine::Vec2, int) override {}
    void touchEndInfo(engine::Vec2, int) override {}
    void updateGame(float dt);
};

// Opens the store page, then back to the result.
class ResultReviewYesButton : public TrembleButton {
  public:
    static engine::RefPtr<ResultReviewYesButton> create() {
        return engine::createWithInit<ResultReviewYesButton>();
    }
    bool init() override;
    std::string getDescription() const override { return "result::ResultReviewYesButton"; }
    void executeContent() override;
};

class ResultReivewCloseButton : public TrembleButton {
  public:
    static engine::RefPtr<ResultReivewCloseButton> create() {
        return engine::createWithInit<ResultReivewCloseButton>();
    }
    bool init() override;
    std::string getDescription() const override { return "result::ResultReivewCloseButton"; }
    void executeContent() override;
};

// The share dialog with the game's share text and header image.
class ResultTwitterButton : public TrembleButton {
  public:
    static engine::RefPtr<ResultTwitterButton> create() {
        return engine::createWithInit<ResultTwitterButton>();
    }
    bool init() override;
    std::string getDescription() const override { return "result::ResultTwitterButton"; }
    void executeContent() override;
};

// Placed nowhere; pressing it does nothing.
class ResultLineButton : public TrembleButton {
  public:
    static engine::RefPtr<ResultLineButton> create() { return engine::createWithInit<ResultLineButton>(); }
    bool init() override;
    std::string getDescription() const override { return "result::ResultLineButton"; }
    void executeContent() override {}
};

}  // namespace result
