// The result panel: an actor scene inside the game scene that builds itself while the game loads, waits
// above the screen during play and drops in when the run ends. Its four creators make its actors by tag.
#pragma once

#include "actor/creator.h"
#include "result/result_tags.h"
#include "save/read_save_data.h"
#include "scene/base_scene.h"

namespace result {

class ResultActorScene : public BaseActorScene, public lib::WriteSaveData {
  public:
    static engine::RefPtr<ResultActorScene> create() { return engine::createWithInit<ResultActorScene>(); }
    bool init() override;
    std::string getDescription() const override { return "result::ResultActorScene"; }
    void createContents() override;
    void createClasses() override;

    void createResultClasses();
    void createButtonClasses();
    void createCommonGameAdClasses();
    void createUIClasses();
    void createReviewClasses();
    void soundShutter();

    // The drop onto the screen, on the first frame of the result.
    void updateGame(float dt);

  private:
};

// The star shower and the two handlers.
class ResultCreator : public BaseCreator {
  public:
    static engine::RefPtr<ResultCreator> create() { return engine::createWithInit<ResultCreator>(); }
    bool init() override;
    std::string getDescription() const override { return "result::ResultCreator"; }
    engine::RefPtr<Actor> createActor(int tag) override;
};

// Retry, to-title and goal, and the two share buttons.
class ResultButtonCreator : public BaseCreator {
  public:
    static engine::RefPtr<ResultButtonCreator> create() {
        return engine::createWithInit<ResultButtonCreator>();
    }
    bool init() override;
    std::string getDescription() const override { return "result::ResultButtonCreator"; }
    engine::RefPtr<Actor> createActor(int tag) override;
};

// The three counts, the record label and the new-goal notice.
class ResultUICreator : public BaseCreator {
  public:
    static engine::RefPtr<ResultUICreator> create() { return engine::createWithInit<ResultUICreator>(); }
    bool init() override;
    std::string getDescription() const override { return "result::ResultUICreator"; }
    engine::RefPtr<Actor> createActor(int tag) override;
};

// The review overlay and its two buttons.
class ResultReviewCreator : public BaseCreator {
  public:
    static engine::RefPtr<ResultReviewCreator> create() {
        return engine::createWithInit<ResultReviewCreator>();
    }
    bool init() override;
    std::string getDescription() const override { return "result::ResultReviewCreator"; }
    engine::RefPtr<Actor> createActor(int tag) override;
};

}  // namespace result
