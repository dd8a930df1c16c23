// The goal model: fifteen conditions in three kinds, their achieved and update flags, and the medal share.
// It stores nothing itself; every flag lives in the save store.
#pragma once

#include <string>
#include <vector>

#include "actor/actor.h"
#include "save/read_save_data.h"

namespace data {

struct GameDataTag {
    static constexpr int GAMEDATA_CLASS_CREATOR = 300;
    static constexpr int GAMEDATA_CLASS_KEEPER_GOAL = 310;
};

struct GameConstData {
    static constexpr const char* CONFIRM_RESULT = "ConfirmResult";
    static constexpr const char* CONFIRM_GOAL_CHANGE = "ConfirmGoalChange";
    static constexpr const char* CONFIRM_GOAL_CLEAR_ACTION = "ConfirmGoalClearAction";
    static constexpr const char* CONFIRM_GOAL_MEDAL_ACTION = "ConfirmGoalMedalAction";

    static constexpr int ARRAY_GOAL_SHOT_SUCCESS_STREAK[] = {20, 30, 40, 50, 60, 65, 70};
    static constexpr int ARRAY_GOAL_SHOT_SUCCESS_NUM[] = {500, 1000, 3000};
    static constexpr int ARRAY_GOAL_PLAY_NUM[] = {10, 50, 100, 300, 500};
    static constexpr int NUM_GOAL_MEDAL = 3;
    static constexpr int ARRAY_GOAL_MEDAL_PER[] = {33, 66, 100};
    static constexpr int NUM_GOAL_PAGE = 3;
    static constexpr int NUM_GOAL_PAGE_CONDITION = 5;
    static constexpr int MAX_TOTAL_POINT = 999999999;
    static constexpr int MAX_OPEN_DIFFICULTY = 5;
};

}  // namespace data

namespace gamedata {

class GameDataGoalKeeper : public Actor, public lib::WriteSaveData {
  public:
    enum KIND_CONDITION { KIND_SHOT_SUCCESS_STREAK = 0, KIND_SHOT_SUCCESS_NUM = 1, KIND_PLAY_NUM = 2 };

    static engine::RefPtr<GameDataGoalKeeper> create() {
        return engine::createWithInit<GameDataGoalKeeper>();
    }
    bool init() override;
    std::string getDescription() const override { return "gamedata::GameDataGoalKeeper"; }

    void createArrayData();
    int getConditionSize() const;
    // Base key, suffix, then "_" and the local index; empty text for an index out of range.
    std::string getConditionKey(int index, const std::string& suffix) const;
    std::string getConditionSuccessKey(int index) const { return getConditionKey(index, ""); }
    std::string getConditionUpdateKey(int index) const { return getConditionKey(index, "Update"); }
    bool isConditionSuccess(int index);
    bool isConditionUpdate(int index);
    float getConditionPercent();
    bool isConditionClear(int kind, int localIndex);
    void updateConditionData(int kind);
    void updateConditionAllData();
    void initGoalData(bool flag);

  private:
    std::vector<int> counts_;
    std::vector<std::string> baseKeys_;
};

}  // namespace gamedata

#include "actor/creator.h"

namespace gamedata {

// Makes the goal keeper, which a scene adds with tag 310 so every actor finds it.
class GameDataCreator : public BaseCreator {
  public:
    static engine::RefPtr<GameDataCreator> create() { return engine::createWithInit<GameDataCreator>(); }
    bool init() override;
    std::string getDescription() const override { return "gamedata::GameDataCreator"; }
    engine::RefPtr<Actor> createActor(int tag) override;
};

}  // namespace gamedata
