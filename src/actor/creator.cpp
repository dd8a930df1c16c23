/*
 * Builds actors by tag and spreads loading work over frames. A creator makes an actor and
 * registers it with the touch dispatcher and collision checker its attribute bits call for, both
 * of which must already be findable in the scene. A factory is driven by its scheduled updateGame:
 * it first runs the prepare steps, holding the load confirm open until they end, then makes
 * recurring content on a timer or a save-data flag. The data accessor follows the same confirm
 * pattern for reading data in steps.
 */
#include "actor/creator.h"

#include <algorithm>

#include "actor/collision.h"
#include "actor/manager.h"
#include "actor/touch_actor.h"
#include "engine/log.h"
#include "scene/game_state.h"

// --- BaseCreator ------------------------------------------------------------------------------------

void BaseCreator::initActor(Actor* actor) {
    addTouchCheck(actor);
    addCollisionCheck(actor);
}

void BaseCreator::addTouchCheck(Actor* actor) {
    // The attribute bit decides whether registration is tried. The cast below is still needed,
    // because a set bit does not prove that the object is a TouchActor.
    if (!actor || !(actor->getAttribute() & data::CommonAttribute::ATTR_ACTOR_TOUCH)) return;
    auto* touch = findInScene<lib::BaseCheckTouch>(data::CommonTag::COMMON_CLASS_CHECK_TOUCH);
    auto* touchActor = dynamic_cast<TouchActor*>(actor);
    if (!touch || !touchActor) {
        engine::log("creator: no touch dispatcher for actor %d", actor->getTag());
        return;
    }
    touch->addTouch(touchActor);
}

void BaseCreator::addCollisionCheck(Actor* actor) {
    if (!actor || !(actor->getAttribute() & data::CommonAttribute::ATTR_ACTOR_COLLISION)) return;
    auto* checker = findInScene<lib::BaseCheckCollision>(data::CommonTag::COMMON_CLASS_CHECK_COLLISIION);
    auto* participant = dynamic_cast<CollisionFunction*>(actor);
    if (!checker || !participant) {
        engine::log("creator: no collision checker for actor %d", actor->getTag());
        return;
    }
    checker->addCollision(participant);
}

Actor* requestActor(engine::Node* scene, BaseCreator* creator, int tag, int z, engine::Node* parent,
                    int nodeTag) {
    if (!creator) return nullptr;
    engine::RefPtr<Actor> a = creator->createActor(tag);
    // The local reference keeps the new actor alive until addChild. The raw pointer returned
    // afterwards is borrowed, and relies on the parent holding the actor.
    if (!a) {
        engine::log("scene: creator %d made nothing for tag %d", creator->getTag(), tag);
        return nullptr;
    }
    (parent ? parent : scene)->addChild(a.get(), z, nodeTag == -1 ? a->getTag() : nodeTag);
    return a.get();
}

// --- BaseFactory ------------------------------------------------------------------------------------

bool BaseFactory::init() {
    Actor::init();
    initLoad();
    schedule(&BaseFactory::updateGame);
    initAttribute(data::CommonAttribute::ATTR_ACTOR_LOAD);
    addConfirm(data::CommonConstData::CONFIRM_LOAD);
    return true;
}

void BaseFactory::addAlwaysFactoryData(int state, float interval) {
    alwaysStates_.push_back(state);
    // One condition kind serves the whole factory, so the last addAlwaysFactoryData call decides
    // for every listed state. Adding state 1 with an interval and then state 2 with a key makes
    // both wait for the key.
    conditionKind_ = CONDITION_TIME;
    alwaysInterval_ = interval;
}

void BaseFactory::addAlwaysFactoryData(int state, const std::string& key) {
    alwaysStates_.push_back(state);
    conditionKind_ = CONDITION_KEY;
    alwaysKey_ = key;
}

void BaseFactory::removeAlwaysFactory(int state) {
    std::erase(alwaysStates_, state);
}

bool BaseFactory::isPrepareState() const {
    // An empty list means every state here, while in isPlayState() it means none.
    if (prepareStates_.empty()) return true;
    return std::find(prepareStates_.begin(), prepareStates_.end(), getState()->state()) !=
           prepareStates_.end();
}

bool BaseFactory::isPlayState() const {
    if (alwaysStates_.empty()) return false;
    return std::find(alwaysStates_.begin(), alwaysStates_.end(), getState()->state()) != alwaysStates_.end();
}

engine::RefPtr<Actor> BaseFactory::createContent(int tag, BaseManager* manager, BaseCreator* creator) {
    if (!creator) return nullptr;
    engine::RefPtr<Actor> actor = creator->createActor(tag);
    if (actor && manager) manager->addChild(actor.get());
    return actor;
}

BaseContentBridgeData* BaseFactory::calcContentData(BaseContentBridgeData* record,
                                                    BaseContentAddBridgeData* calculator, int index) {
    return calculator ? calculator->addContentBridgeData(record, index) : record;
}

void BaseFactory::conditionAlwaysTime(float dt) {
    spendTime_ += dt;
    // The timer restarts from zero and drops any overshoot. With an interval of 1.0 and frames of
    // 0.4, content is made on the third frame at 1.2, and the next wait starts at 0, not 0.2.
    if (spendTime_ >= alwaysInterval_) {
        alwaysContentFactory();
        spendTime_ = 0.0f;
    }
}

void BaseFactory::conditionAlwaysKey() {
    if (getRead()->readBoolData(alwaysKey_)) {
        alwaysContentFactory();
        // Cleared after the content is made, so one raised flag gives one call. A flag raised
        // again inside alwaysContentFactory() is cleared with it.
        writeBoolData(alwaysKey_, false);
    }
}

void BaseFactory::prepareOnce(float dt) {
    engine::log("作成時間:%f 間隔:%f 数:%d", elapsed_, dt, count_);
    // Nothing here advances count_: the content factory must call addInitCount() itself, or it
    // receives the same number again next frame.
    if (prepareContentFactory(count_)) {
        finishConfirm(data::CommonConstData::CONFIRM_LOAD);
        loadEnd_ = true;
        count_ = 0;
        // Without always states there is no more work, so the updates stop. Register always states
        // before the run completes, or nothing here will tick for them.
        if (alwaysStates_.empty()) unschedule(&BaseFactory::updateGame);
    }
}

void BaseFactory::updateGame(float dt) {
    if (prepareStates_.empty()) {
        loadEnd_ = true;
        finishConfirm(data::CommonConstData::CONFIRM_LOAD);
    }
    elapsed_ += dt;
    if (!isConfirmEnd(data::CommonConstData::CONFIRM_LOAD) && isAnotherLoadEnded()) {
        if (!isPrepareState()) {
            // A state that prepares nothing must still finish the confirm, or whatever waits for
            // it would go on waiting. Always content can start from the next update.
            finishConfirm(data::CommonConstData::CONFIRM_LOAD);
            loadEnd_ = true;
            return;
        }
        prepareOnce(dt);
        if (isOffBufferLoad()) finishConfirm(data::CommonConstData::CONFIRM_LOAD);
    }
    // When isOffBufferLoad() holds, the confirm is already finished after the first step and the
    // remaining content is made here, one step a frame. That first frame runs both steps.
    if (!loadEnd_ && isOffBufferLoad()) {
        engine::log("作成時間:%f 間隔:%f 数:%d", elapsed_, dt, count_);
        if (prepareContentFactory(count_)) {
            loadEnd_ = true;
            count_ = 0;
            if (alwaysStates_.empty()) unschedule(&BaseFactory::updateGame);
        }
    }
    if (isPlayState()) {
        if (conditionKind_ == CONDITION_TIME)
            conditionAlwaysTime(dt);
        else if (conditionKind_ == CONDITION_KEY)
            conditionAlwaysKey();
    }
}

// --- BaseDataAccessor -------------------------------------------------------------------------------

bool BaseDataAccessor::init() {
    Actor::init();
    initLoad();
    schedule(&BaseDataAccessor::updateGame);
    initAttribute(data::CommonAttribute::ATTR_ACTOR_LOAD);
    addConfirm(data::CommonConstData::CONFIRM_LOAD);
    return true;
}

void BaseDataAccessor::updateGame(float) {
    if (!isConfirmEnd(data::CommonConstData::CONFIRM_LOAD) && isAnotherLoadEnded()) {
        if (accessData(loadCount_)) {
            finishConfirm(data::CommonConstData::CONFIRM_LOAD);
            loadEnd_ = true;
        }
        // Finishing the confirm after one step lets waiting code go on, while the branch below
        // keeps calling accessData() in later frames until it returns true.
        if (isOffBufferLoad()) finishConfirm(data::CommonConstData::CONFIRM_LOAD);
    }
    if (isOffBufferLoad() && isAnotherLoadEnded() && accessData(loadCount_)) {
        engine::log("裏でのロード終了");
        loadEnd_ = true;
        unschedule(&BaseDataAccessor::updateGame);
    } else if (loadEnd_) {
        unschedule(&BaseDataAccessor::updateGame);
    }
}
