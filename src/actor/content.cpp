/*
 * Manages actors built around one image, and drives three kinds of per-frame update. A banner's
 * update picks the triple for the current state, switches to its holding state and starts the
 * animation; the animation's last action moves the flow on and clears the once flag, which until
 * then blocks a restart. A factory's update spends accumulated time on bursts of sprites, each
 * removed by its own end callback. The next-state base polls its listed states and leaves both the
 * test and the transition to subclasses.
 */
#include "actor/content.h"

#include <algorithm>

#include "actor/touch_area.h"
#include "engine/log.h"
#include "scene/game_state.h"

// --- ContentFunction --------------------------------------------------------------------------------

void ContentFunction::initContent() {
    contentImage_.reset();
    contentSize_ = engine::Size();
    contentScale_ = 0.0f;
}

engine::Size ContentFunction::getContentImageSize() const {
    if (contentSize_.width() != 0.0f || contentSize_.height() != 0.0f) return contentSize_;
    return contentImage_ ? contentImage_->getContentSize() : engine::Size();
}

float ContentFunction::getContentImageScale() const {
    // Zero means "not set", so a scale of zero cannot be forced here.
    if (contentScale_ != 0.0f) return contentScale_;
    return contentImage_ ? contentImage_->getScale() : 1.0f;
}

void ContentFunction::runContentImageAction(engine::Action* action) {
    if (contentImage_) contentImage_->runAction(action);
}

// --- BaseContent ------------------------------------------------------------------------------------

bool BaseContent::init() {
    if (!Actor::init()) return false;
    initContent();
    initAttribute(data::CommonAttribute::ATTR_ACTOR_CONTENT);
    return true;
}

// The spread widens a set size and an image size alike: (100, 40) with spread (20, 20) gives (120,
// 60). With neither size nor image the spread is ignored.
engine::Size BaseContent::getContentImageSize() const {
    if (size_.width() != 0.0f || size_.height() != 0.0f) return size_ + spreadSize_;
    if (engine::Sprite* image = getContentImage()) return image->getContentSize() + spreadSize_;
    return {};
}

void BaseContent::createContentImage(const std::string& file) {
    engine::RefPtr<engine::Sprite> image = engine::Sprite::create(file);
    if (!image) {
        // A failed load returns before anything is replaced, so an earlier image stays in use.
        engine::log("BaseContent: no image from \"%s\" (tag %d)", file.c_str(), getTag());
        return;
    }
    createContentImage(image.get());
}

void BaseContent::createContentImage(engine::Sprite* sprite) {
    if (!sprite) {
        engine::log("BaseContent: no sprite for the content image (tag %d)", getTag());
        return;
    }
    // A second image replaces the first rather than leaving it drawn underneath.
    engine::Sprite* old = getContentImage();
    // This must come before setContentImage: the reference held there keeps the old sprite alive
    // while it is detached.
    if (old && old != sprite && old->getParent() == this) old->removeFromParent();
    setContentImage(sprite);
    if (sprite->getParent() != this) addChild(sprite);
}

bool BaseContent::isViewContent() const {
    auto* area = dynamic_cast<const TouchArea*>(getParent());
    if (!area) {
        engine::log("BaseContent: isViewContent needs a touch area as parent (tag %d)", getTag());
        return false;
    }
    const engine::Size size = getContentImageSize();
    const engine::Rect mine(getPositionX() - size.width() / 2, getPositionY() - size.height() / 2,
                            size.width(), size.height());
    // Subtracting the area's position puts the touch point in the coordinates of the area's
    // children, where this content's own position is given. An area at x = 100 touched at x = 150
    // gives a centre of 50.
    const engine::Vec2 centre = area->getTouchPos() - area->getPosition();
    const engine::Size view = area->getTouchSize();
    const engine::Rect theirs(centre.x - view.width() / 2, centre.y - view.height() / 2, view.width(),
                              view.height());
    return mine.intersectsRect(theirs);
}

// --- BaseEyecatch -----------------------------------------------------------------------------------

bool BaseEyecatch::init() {
    if (!BaseContent::init()) return false;
    schedule(&BaseEyecatch::updateGame);
    isConfirmEnd(CONFIRM_ONCE);  // present and unfinished from the start
    initAttribute(data::CommonAttribute::ATTR_ACTOR_CONTENT);
    return true;
}

void BaseEyecatch::addEyecatchState(int prepareState, int changeState, int returnState) {
    // searchPrepare takes the first match, so a second triple with the same prepare state could
    // not be reached. The check precedes all three pushes, which keeps the lists equally long.
    if (std::find(prepareStates_.begin(), prepareStates_.end(), prepareState) != prepareStates_.end()) {
        engine::log("準備状態がかぶっています。");
        return;
    }
    prepareStates_.push_back(prepareState);
    changeStates_.push_back(changeState);
    returnStates_.push_back(returnState);
}

void BaseEyecatch::createContentImage(const std::string& file) {
    BaseContent::createContentImage(file);
    if (engine::Sprite* image = getContentImage()) image->setVisible(false);
}

bool BaseEyecatch::isInit() const {
    return getContentImage() && !prepareStates_.empty();
}

int BaseEyecatch::searchPrepare() {
    // While a banner plays, the flow may have left the prepare state and a search would miss.
    // Returning the stored index keeps it valid for endEyecatchAction.
    if (isConfirmEnd(CONFIRM_ONCE)) return currentIndex_;
    const int now = getState()->state();
    for (size_t i = 0; i < prepareStates_.size(); ++i)
        if (prepareStates_[i] == now) return static_cast<int>(i);
    return data::INIT_VALUE_INT;
}

void BaseEyecatch::createEyecatchAction(engine::Sprite* sprite) {
    if (!sprite) {
        engine::log("BaseEyecatch: no banner image (tag %d)", getTag());
        return;
    }
    sprite->setVisible(true);
    // Starts transparent, so the image does not show at full strength before the fade begins.
    sprite->setOpacity(0);
    sprite->runAction(engine::Sequence::create(
        engine::FadeIn::create(0.3f), engine::DelayTime::create(1.0f), engine::FadeOut::create(0.3f),
        engine::CallFunc::create(this, &BaseEyecatch::endEyecatchAction)));
}

void BaseEyecatch::endEyecatchAction() {
    if (engine::Sprite* image = getContentImage()) image->setVisible(false);
    // The index is -999 until a triple has been matched, so an early call must not reach the
    // lists.
    if (currentIndex_ >= 0 && currentIndex_ < static_cast<int>(returnStates_.size()))
        getState()->changeStateFrom(changeStates_[currentIndex_], returnStates_[currentIndex_]);
    else
        engine::log("BaseEyecatch: banner ended without a running triple (index %d); state left as it is",
                    currentIndex_);
    // Clearing the saved flag stops the banner from playing again at the next prepare state until
    // something sets the flag anew.
    if (!eyecatchKey_.empty()) writeBoolData(eyecatchKey_, false);
    resetConfirm(CONFIRM_ONCE);
}

void BaseEyecatch::updateGame(float) {
    if (!isInit()) return;
    const int index = searchPrepare();
    currentIndex_ = index;
    if (index == data::INIT_VALUE_INT) return;
    const size_t i = static_cast<size_t>(index);
    const bool flag = !eyecatchKey_.empty() && getRead()->readBoolData(eyecatchKey_);
    // A banner starts in one of two ways: without a key, when its prepare and holding states are
    // equal, or with a key whose saved flag is true. Without a key, (3, 3, 4) starts at state 3
    // and (3, 5, 4) does not.
    if (!((eyecatchKey_.empty() && prepareStates_[i] == changeStates_[i]) || flag)) return;
    // The state test alone cannot block a restart when prepare and holding states are equal; the
    // once flag does that.
    if (getState()->state() != prepareStates_[i] || isConfirmEnd(CONFIRM_ONCE)) return;
    getState()->changeState(changeStates_[i]);
    createEyecatchAction(getContentImage());
    finishConfirm(CONFIRM_ONCE);
}

// --- BaseActionFactory ------------------------------------------------------------------------------

bool BaseActionFactory::init() {
    if (!Actor::init()) return false;
    schedule(&BaseActionFactory::updateGame);
    return true;
}

bool BaseActionFactory::isCreateAction(float dt) {
    // Time counts only while a burst is wanted and an image name is set, so idle periods do not
    // build up bursts.
    if ((!once_ && !running_) || imageName_.empty()) return false;
    elapsed_ += dt;
    return elapsed_ >= interval_;
}

engine::Sprite* BaseActionFactory::createSprite() {
    engine::RefPtr<engine::Sprite> sprite = engine::Sprite::create(imageName_);
    if (!sprite) {
        engine::log("BaseActionFactory: no sprite from \"%s\" (tag %d)", imageName_.c_str(), getTag());
        return nullptr;
    }
    addChild(sprite.get());
    // The returned pointer is borrowed: the child list keeps the sprite alive after the local
    // reference goes.
    return sprite.get();
}

void BaseActionFactory::endCallAction(engine::Node* node) {
    if (node) node->removeFromParent();
}

void BaseActionFactory::updateGame(float dt) {
    // Outside the enabled states the timer stands still, and a requested single burst waits.
    if (!isStateRegister()) return;
    if (!isCreateAction(dt)) return;
    // Cleared before the sprites are made, so a request raised from createAction survives for a
    // later burst.
    once_ = false;
    // Keeps the remainder so the rhythm does not drift: 1.25 s against an interval of 1.0 leaves
    // 0.25. After a long frame, later updates catch up by one burst each.
    elapsed_ -= interval_;
    for (int i = 0; i < createNum_; ++i) {
        engine::Sprite* sprite = createSprite();
        if (!sprite) continue;
        // The sprite is a child: it and its actions go before this factory does.
        createAction(sprite, engine::CallFunc::create([this, sprite] { endCallAction(sprite); }));
    }
}

// --- game::BaseNextState ----------------------------------------------------------------------------

namespace game {

bool BaseNextState::init() {
    if (!Actor::init()) return false;
    schedule(&BaseNextState::updateGame);
    completeStates_.clear();
    return true;
}

void BaseNextState::addCompleteState(int state) {
    // A state listed twice would be tested twice a frame and could advance the flow twice.
    if (std::find(completeStates_.begin(), completeStates_.end(), state) != completeStates_.end()) {
        engine::log("BaseNextState:状態がかぶっている");
        return;
    }
    completeStates_.push_back(state);
}

void BaseNextState::updateGame(float) {
    // By index: nextState may list more states, which then wait for the next frame.
    const size_t listed = completeStates_.size();
    for (size_t i = 0; i < listed; ++i) {
        // Listed states are not compared with the current one here, so isCompleteState must decide
        // that itself, and several states may advance in one frame.
        const int state = completeStates_[i];
        if (isCompleteState(state)) nextState(state);
    }
}

}  // namespace game
