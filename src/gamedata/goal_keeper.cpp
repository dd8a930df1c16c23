/*
 * Decides which goals are achieved and keeps two flags for each in the save store: achieved, and
 * update, which marks a goal whose stamp has yet to play. The goals share one flat index, 0 to 14,
 * in kind order, and getConditionKey turns it into the store key that the flag methods use.
 * updateConditionData compares stored counts with the thresholds and raises both flags;
 * GoalConditionClearLabel later clears the update flag alone.
 */
#include "gamedata/goal_keeper.h"

#include "data/data_key.h"

namespace gamedata {

bool GameDataGoalKeeper::init() {
    if (!Actor::init()) return false;
    initTag(data::GameDataTag::GAMEDATA_CLASS_KEEPER_GOAL);
    createArrayData();
    return true;
}

void GameDataGoalKeeper::createArrayData() {
    // Both lists are indexed by KIND_CONDITION, and the counts must equal the lengths of the
    // threshold arrays in GameConstData. Changing a count shifts the flat indexes of later kinds
    // but not their keys, which use the local index.
    counts_ = {7, 3, 5};
    baseKeys_ = {data::DataKey::DATAKEY_BOOL_MULTI_PLAYERDATA_GOAL_SHOT_SUCCESS_STREAK,
                 data::DataKey::DATAKEY_BOOL_MULTI_PLAYERDATA_GOAL_SHOT_SUCCESS_NUM,
                 data::DataKey::DATAKEY_BOOL_MULTI_PLAYERDATA_GOAL_PLAY_NUM};
}

int GameDataGoalKeeper::getConditionSize() const {
    int n = 0;
    for (int c : counts_)
        n += c;
    return n;
}

// Walks the kinds to find the one holding the index. For 8, the first kind covers 0 to 6, so it
// falls in the second with local index 1; the suffix "Update" then gives the base key followed by
// "Update_1".
std::string GameDataGoalKeeper::getConditionKey(int index, const std::string& suffix) const {
    if (index < 0 || index >= getConditionSize() || counts_.empty()) return "";
    int start = 0;
    for (size_t k = 0; k < counts_.size(); ++k) {
        if (index < start + counts_[k]) {
            std::string key = baseKeys_[k] + suffix;
            if (counts_[k] > 1) key += "_" + std::to_string(index - start);
            return key;
        }
        start += counts_[k];
    }
    return "";
}

bool GameDataGoalKeeper::isConditionSuccess(int index) {
    return getRead()->readBoolData(getConditionSuccessKey(index));
}

bool GameDataGoalKeeper::isConditionUpdate(int index) {
    return getRead()->readBoolData(getConditionUpdateKey(index));
}

// Five goals of fifteen give 33.3 and four give 26.7. createArrayData must have run, as the size
// is the divisor.
float GameDataGoalKeeper::getConditionPercent() {
    const int size = getConditionSize();
    int achieved = 0;
    for (int i = 0; i < size; ++i)
        if (isConditionSuccess(i)) ++achieved;
    return static_cast<float>(achieved) / static_cast<float>(size) * 100.0f;
}

// localIndex is not checked and must lie within the kind's array. Reaching a threshold exactly is
// enough: a streak of 30 meets both 20 and 30. The streak read here is the total GameTimeText left
// at the end of a run.
bool GameDataGoalKeeper::isConditionClear(int kind, int localIndex) {
    using C = data::GameConstData;
    using K = data::DataKey;
    switch (kind) {
        case KIND_SHOT_SUCCESS_STREAK:
            return getRead()->readIntegerData(K::DATAKEY_INT_BRIDGE_SHOT_SUCCESS_STREAK) >=
                   C::ARRAY_GOAL_SHOT_SUCCESS_STREAK[localIndex];
        case KIND_SHOT_SUCCESS_NUM:
            return getRead()->readIntegerData(K::DATAKEY_INT_PLAYERDATA_SHOT_SUCCESS_NUM) >=
                   C::ARRAY_GOAL_SHOT_SUCCESS_NUM[localIndex];
        case KIND_PLAY_NUM:
            return getRead()->readIntegerData(K::DATAKEY_INT_PLAYERDATA_PLAY_NUM) >=
                   C::ARRAY_GOAL_PLAY_NUM[localIndex];
        default:
            return false;
    }
}

void GameDataGoalKeeper::updateConditionData(int kind) {
    if (kind < 0 || kind >= static_cast<int>(counts_.size())) return;
    int first = 0;
    // Flat index of the kind's first goal: for KIND_PLAY_NUM it is 7 + 3 = 10, so its goals are 10
    // to 14.
    for (int k = 0; k < kind; ++k)
        first += counts_[static_cast<size_t>(k)];
    for (int j = 0; j < counts_[static_cast<size_t>(kind)]; ++j) {
        const int i = first + j;
        if (isConditionSuccess(i)) continue;  // achieved once: never raised again
        if (isConditionClear(kind, j)) {
            writeBoolData(getConditionSuccessKey(i), true);
            writeBoolData(getConditionUpdateKey(i), true);
        }
    }
}

void GameDataGoalKeeper::updateConditionAllData() {
    // The bound must match the number of kinds in counts_; a kind beyond it would not be checked.
    for (int k = 0; k < 3; ++k)
        updateConditionData(k);
}

// Passing true raises the update flags too, so each goal also has its stamp still to play.
void GameDataGoalKeeper::initGoalData(bool flag) {
    for (int i = 0; i < getConditionSize(); ++i) {
        writeBoolData(getConditionSuccessKey(i), flag);
        writeBoolData(getConditionUpdateKey(i), flag);
    }
}

}  // namespace gamedata

namespace gamedata {

bool GameDataCreator::init() {
    if (!BaseCreator::init()) return false;
    initTag(data::GameDataTag::GAMEDATA_CLASS_CREATOR);
    return true;
}

engine::RefPtr<Actor> GameDataCreator::createActor(int tag) {
    engine::RefPtr<Actor> a;
    if (tag == data::GameDataTag::GAMEDATA_CLASS_KEEPER_GOAL) a = GameDataGoalKeeper::create();
    initActor(a.get());
    return a;
}

}  // namespace gamedata
