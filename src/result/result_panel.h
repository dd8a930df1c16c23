// What the result panel shows and offers: the run's count, the best run (with its record label and star
// shower), the number of runs, and the retry, to-title and goal buttons. The texts store the totals.
#pragma once

#include "actor/content.h"
#include "text/text_actor.h"
#include "widget/action_presets.h"
#include "widget/button.h"

namespace engine {
class Sprite;
}

namespace result {

// A new game scene.
class ResultRetryButton : public TrembleButton {
  public:
    static engine::RefPtr<ResultRetryButton> create() { return engine::createWithInit<ResultRetryButton>(); }
    bool init() override;
    std::string getDescription() const override { return "result::ResultRetryButton"; }
    void executeContent() override;
};

class ResultToTitleButton : public TrembleButton {
  public:
    static engine::RefPtr<ResultToTitleButton> create() {
        return engine::createWithInit<ResultToTitleButton>();
    }
    bool init() override;
    std::string getDescription() const override { return "result::ResultToTitleButton"; }
    void executeContent() override;
};

// Pushes the goal scene over the result, which comes back as it was.
class ResultGoalButton : public TrembleButton {
  public:
    static engine::RefPtr<ResultGoalButton> create() { return engine::createWithInit<ResultGoalButton>(); }
    bool init() override;
    std::string getDescription() const override { return "result::ResultGoalButton"; }
    void executeContent() override;
};

// What a run adds to the records.
struct RunRecord {
    int run = 0;           // this run's good shots
    int total = 0;         // all-time good shots, this run's included
    int previousBest = 0;  // the best run before this one
    int plays = 0;         // runs played, this one included
    bool newBest() const { return previousBest < run; }
};

// The run's good shots; adds them to the all-time total.
class ResultClearTimeText : public BaseTextSprite {
  public:
    static engine::RefPtr<ResultClearTimeText> create() {
        return engine::createWithInit<ResultClearTimeText>();
    }
    bool init() override;
    std::string getDescription() const override { return "result::ResultClearTimeText"; }
    void updateInfo(int) override;
    void updateInfo(const std::string& value) override;
    // Once, on the first frame of the result.
    void updateGame(float dt);
    // The run's records, stored on the first call: the total, the best and the runs played in one commit,
    // so a kill leaves all of them or none. The panel's texts all show from it.
    const RunRecord& storeRun();

  private:
    RunRecord record_;
    bool stored_ = false;
};

// The best run; raises it when the run beats it and submits it to the leaderboard.
class ResultBestTimeText : public BaseTextSprite {
  public:
    static engine::RefPtr<ResultBestTimeText> create() {
        return engine::createWithInit<ResultBestTimeText>();
    }
    bool init() override;
    std::string getDescription() const override { return "result::ResultBestTimeText"; }
    void updateInfo(int) override;
    void updateInfo(const std::string& value) override;
    void updateGame(float dt);
};

// The number of runs, this one included.
class ResultPlayNumText : public BaseTextSprite {
  public:
    static engine::RefPtr<ResultPlayNumText> create() { return engine::createWithInit<ResultPlayNumText>(); }
    bool init() override;
    std::string getDescription() const override { return "result::ResultPlayNumText"; }
    void updateInfo(int) override;
    void updateInfo(const std::string& value) override;
    void updateGame(float dt);
};

// "New record", hidden until the record check shows it; bounces for as long as it lives.
class ResultBestTimeLabel : public Actor {
  public:
    static engine::RefPtr<ResultBestTimeLabel> create() {
        return engine::createWithInit<ResultBestTimeLabel>();
    }
    bool init() override;
    std::string getDescription() const override { return "result::ResultBestTimeLabel"; }
    void createBoundAction();
    void endBoundAction();
    engine::Sprite* getLabelSprite() const { return sprite_; }

  private:
    engine::Sprite* sprite_ = nullptr;  // child
    data::BoundRounds bounce_;
};

// Stars falling over the panel while a record is shown.
class ResultStarEffect : public BaseActionFactory {
  public:
    static engine::RefPtr<ResultStarEffect> create() { return engine::createWithInit<ResultStarEffect>(); }
    bool init() override;
    std::string getDescription() const override { return "result::ResultStarEffect"; }
    void createAction(engine::Sprite* sprite, engine::RefPtr<engine::CallFunc> endCallback) override;
};

}  // namespace result
