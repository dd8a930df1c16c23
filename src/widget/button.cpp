/*
 * Gives a touch area up to three stacked sprite faces and turns touches into calls of
 * executeContent. BaseButton owns the faces, scales the touch size with them and, once a frame,
 * locks the button in flow states it is not registered for; isTouchButton combines these
 * conditions for the touch handlers. TrembleButton plays an animation first and delivers the press
 * at its end, if it still applies. ToggleButton flips a remembered state and NormalButton acts
 * directly on release. Faces have to be created before a button can react, since one without a
 * normal face refuses touches.
 */
#include "widget/button.h"

#include "engine/log.h"
#include "scene/game_state.h"
#include "sound/sound.h"

// --- BaseButton -------------------------------------------------------------------------------------

bool BaseButton::init() {
    if (!TouchArea::init()) return false;
    initContent();
    initAttribute(data::CommonAttribute::ATTR_ACTOR_CONTENT);
    // updateGame has to run each frame: it sets and lifts the state lock and times the scroll
    // wait.
    schedule(&BaseButton::updateGame);
    return true;
}

// All three files have to load, or nothing changes and any earlier faces stay. The sprite overload
// is less strict and needs only the normal face.
void BaseButton::createButton(const std::string& normal, const std::string& select,
                              const std::string& disable, int z) {
    engine::RefPtr<engine::Sprite> n = engine::Sprite::create(normal);
    engine::RefPtr<engine::Sprite> s = engine::Sprite::create(select);
    engine::RefPtr<engine::Sprite> d = engine::Sprite::create(disable);
    if (!n || !s || !d) {
        engine::log("BaseButton: faces \"%s\", \"%s\", \"%s\" could not be made (tag %d)", normal.c_str(),
                    select.c_str(), disable.c_str(), getTag());
        return;
    }
    createButton(n.get(), s.get(), d.get(), z);
}

void BaseButton::createButton(const std::string& normal, const std::string& select,
                              const std::string& disable) {
    createButton(normal, select, disable, data::State::VIEW_MOST_BACK);
}

void BaseButton::createButton(engine::Sprite* normal, engine::Sprite* select, engine::Sprite* disable,
                              int z) {
    if (!normal) {
        engine::log("BaseButton: no normal face given (tag %d)", getTag());
        return;
    }
    // One sprite cannot be two faces: hiding the second would hide the first.
    if (select == normal || (disable && (disable == normal || disable == select))) {
        engine::log("BaseButton: the same sprite given for two faces; only the first is used (tag %d)",
                    getTag());
        if (select == normal) select = nullptr;
        // `select` may have become null just above; a null `disable` then matches it, and
        // assigning null again changes nothing.
        if (disable == normal || disable == select) disable = nullptr;
    }
    // Building again replaces the faces instead of leaving the old ones drawn underneath.
    if (buttonImage_) removeButton();
    buttonImage_ = normal;
    selectImage_ = select;
    disableImage_ = disable;
    // changeDisableButton can point disableImage_ at another face, so the original is remembered
    // here for removeButton to detach.
    disableFace_ = disable;
    // The normal face stays visible underneath. The others sit one and two levels higher, so
    // showing one covers it and hiding it is enough to go back.
    addChild(buttonImage_.get(), z, IMAGE_TAG);
    if (selectImage_) {
        addChild(selectImage_.get(), z + 1, IMAGE_TAG);
        selectImage_->setVisible(false);
    }
    if (disableImage_) {
        addChild(disableImage_.get(), z + 2, IMAGE_TAG);
        disableImage_->setVisible(false);
    }
    // The unscaled size; a later setButtonScale or setButtonBaseScale multiplies it.
    setTouchSize(buttonImage_->getContentSize());
    // Skipped on a rebuild, because removeButton leaves the content image in place.
    if (!getContentImage()) makeContentImageCopy();
}

void BaseButton::createButton(engine::Sprite* normal, engine::Sprite* select, engine::Sprite* disable) {
    createButton(normal, select, disable, data::State::VIEW_MOST_BACK);
}

// Makes a button with a normal face only, so selecting it changes no picture. The touch size is
// not set here; setButtonScale derives it from this face.
void BaseButton::createContentImage(const std::string& file) {
    engine::RefPtr<engine::Sprite> n = engine::Sprite::create(file);
    if (!n) {
        engine::log("BaseButton: face \"%s\" could not be made (tag %d)", file.c_str(), getTag());
        return;
    }
    if (buttonImage_) removeButton();
    buttonImage_ = n;
    addChild(buttonImage_.get(), data::State::VIEW_MOST_BACK);
    if (!getContentImage()) makeContentImageCopy();
}

// Hidden; it only answers the content size and scale that managers ask for.
void BaseButton::makeContentImageCopy() {
    // Using the same texture and rectangle gives the copy the face's content size without loading
    // the file again.
    engine::RefPtr<engine::Sprite> copy =
        engine::Sprite::createWithTexture(buttonImage_->getTexture(), buttonImage_->getTextureRect());
    if (!copy) return;
    copy->setVisible(false);
    addChild(copy.get());
    setContentImage(copy.get());
}

// The touch handlers call this form; the point and the word are dropped here, and the form without
// arguments does the work.
void BaseButton::executeContent(engine::Vec2, const std::string&) {
    executeContent();
}

// Afterwards isTouchButton refuses every touch until new faces are made, because buttonImage_ is
// null.
void BaseButton::removeButton() {
    // The disabled face may name one of the other two; removing a node twice is harmless.
    for (engine::RefPtr<engine::Sprite>* image :
         {&buttonImage_, &selectImage_, &disableImage_, &disableFace_}) {
        if (*image) (*image)->removeFromParent();
        image->reset();
    }
}

void BaseButton::setButtonPosition(engine::Vec2 pos) {
    setTouchPos(pos);
}

// `s` is relative to the base scale, and the touch size follows the picture. With base 0.8 and s =
// 1.1 the faces are drawn at 0.88, and a face 100 wide is touchable over 88.
void BaseButton::setButtonScale(engine::Vec2 s) {
    if (!buttonImage_) return;
    const float sx = s.x * baseScale_.x;
    const float sy = s.y * baseScale_.y;
    // A button made from a single face has no other faces to scale.
    for (engine::Sprite* image : {buttonImage_.get(), selectImage_.get(), disableImage_.get()})
        if (image) image->setScale(sx, sy);
    const engine::Size size = buttonImage_->getContentSize();
    setTouchSize(engine::Size(size.width() * sx, size.height() * sy));
}

// The base has to be stored first, since setButtonScale reads it. Passing 1.0 also ends any
// pressed enlargement. Before a face exists only the base is kept, for the next scaling.
void BaseButton::setButtonBaseScale(float s) {
    baseScale_ = engine::Vec2(s, s);
    setButtonScale(1.0f);
}

// The flag alone makes isTouchButton refuse touches, so a button without a disabled face can be
// disabled too.
void BaseButton::disableButton() {
    if (disableImage_) disableImage_->setVisible(true);
    isDisable_ = true;
}

void BaseButton::enableButton() {
    if (disableImage_) disableImage_->setVisible(false);
    isDisable_ = false;
}

void BaseButton::selectButton() {
    if (selectImage_) selectImage_->setVisible(true);
}

void BaseButton::unSelectButton() {
    if (selectImage_) selectImage_->setVisible(false);
}

// Makes the disabled look follow the toggle state: disableButton then shows the selected face when
// on and the normal face when off.
void BaseButton::changeDisableButton(bool toSelect) {
    disableImage_ = toSelect ? selectImage_ : buttonImage_;
}

// A release is tested here as well, so a button locked or disabled while the finger is down treats
// the release as off the button.
bool BaseButton::isTouchButton(engine::Vec2 location) const {
    if (!buttonImage_ || stateLock_ || isDisable_) return false;
    return isTouchArea(location);
}

void BaseButton::setOnScroll(bool on, float waitSeconds) {
    onScroll_ = on;
    moveTouchWaitTime_ = waitSeconds;
}

// Only the normal face runs the action. Without a face nothing runs, and neither does a callback
// at the action's end.
void BaseButton::actionButton(engine::Action* sequence) {
    if (buttonImage_) buttonImage_->runAction(sequence);
}

void BaseButton::updateGame(float dt) {
    const int now = getState()->state();
    // A lock outlasts the frame that set it and is lifted only when the flow state changes to
    // another value.
    if (lastState_ != now) {
        // Only a change of flow state lifts the lock, not the first frame.
        if (lastState_ != data::INIT_VALUE_INT) stateLock_ = false;
        lastState_ = now;
    }
    // Comes after the lift above, so a change into a state the button is not registered for still
    // ends locked.
    if (!isStateRegister()) stateLock_ = true;
    if (onScroll_ && moveTouchStart_) {
        moveTouchSpendTime_ += dt;
        // Time adds up over frames while the finger moves: with a wait of 0.25 s and frames of 0.1
        // s, the third frame completes it.
        if (moveTouchSpendTime_ >= moveTouchWaitTime_) moveTouchComplete_ = true;
    } else {
        moveTouchComplete_ = false;
        moveTouchSpendTime_ = 0.0f;
    }
}

// --- TrembleButton ----------------------------------------------------------------------------------

bool TrembleButton::init() {
    return BaseButton::init();
}

// The enlargement also widens the touch size, so a finger near the edge does not slip off at the
// slightest movement.
void TrembleButton::touchBeginInfo(engine::Vec2 location, int) {
    if (isTouchButton(location)) {
        lib::Sound::playSound(data::SoundData::SOUND_BUTTON);
        touchSoundPlayed_ = true;
        setButtonScale(1.1f);
    } else {
        // A finger that lands off the button has heard nothing; sliding on must still sound.
        touchSoundPlayed_ = false;
        setButtonScale(1.0f);
    }
}

void TrembleButton::touchMoveInfo(engine::Vec2 location, int) {
    setMoveTouchStart(true);
    if (isTouchButton(location)) {
        // One sound for each time the finger comes onto the button: moves within it stay silent,
        // and leaving it clears the flag.
        if (!touchSoundPlayed_) {
            lib::Sound::playSound(data::SoundData::SOUND_BUTTON);
            touchSoundPlayed_ = true;
        }
        setButtonScale(1.1f);
    } else {
        setButtonScale(1.0f);
        touchSoundPlayed_ = false;
    }
}

void TrembleButton::touchEndInfo(engine::Vec2 location, int) {
    setMoveTouchStart(false);
    // Tested before the scale goes back to 1.0, so the release is judged against the enlarged area
    // the player sees.
    if (!isTouchButton(location)) {
        setButtonScale(1.0f);
        return;
    }
    setButtonScale(1.0f);
    if (trembleRunning_) return;  // the running tremble keeps its own press
    trembleRunning_ = true;
    actionTrembleButton();
    // After a scroll the tremble still plays but no press is stored. Otherwise the point and the
    // flow state are kept for touchEndAction, which runs when the animation ends.
    if (!isScrollRelease()) {
        executePending_ = true;
        executePoint_ = location;
        releaseState_ = getState()->state();
    }
}

// The tag comes first because createButton puts it in its log line when the image cannot be
// loaded. The one file is loaded into three separate sprites, as two faces may not share one.
void TrembleButton::initOneImageButton(int tag, const std::string& image, engine::Vec2 at,
                                       std::initializer_list<int> states) {
    initTag(tag);
    setButtonPosition(at);
    createButton(image, image, image);
    for (int state : states)
        addEnableState(state);
}

void TrembleButton::actionTrembleButton() {
    // ScaleTo sets absolute scales, so each step is multiplied by the base. With base 0.5 the face
    // goes to 0.15, 0.55 and back to 0.5, 0.1 s each, and touchEndAction follows after 0.3 s.
    const float b = getBaseScale().x;
    actionButton(engine::Sequence::create(engine::ScaleTo::create(0.1f, 0.3f * b),
                                          engine::ScaleTo::create(0.1f, 1.1f * b),
                                          engine::ScaleTo::create(0.1f, b),
                                          engine::CallFunc::create(this, &TrembleButton::touchEndAction))
                     .get());
}

// Repeats the checks made at release, because the button may have been disabled, stripped of its
// faces or taken off the stage during the tremble, or the flow may have moved on.
bool TrembleButton::isPressStillDue() const {
    return isRunning() && getButtonImage() && !isDisableButton() && isStateRegister() &&
           getState()->state() == releaseState_;
}

void TrembleButton::touchEndAction() {
    if (executePending_) {
        // Cleared before executeContent, so if the content removes this button's scene, onExit
        // does not report a press that has already been delivered.
        executePending_ = false;
        if (isPressStillDue())
            executeContent(executePoint_, "End");
        else
            engine::log("TrembleButton: press of tag %d dropped: released in state %d, due in state %d",
                        getTag(), releaseState_, getState()->state());
    }
    // Cleared last, so a release arriving while the content runs cannot start a second tremble.
    trembleRunning_ = false;
}

// Withdraws the waiting press before the base class leaves, so a tremble that finishes later finds
// nothing to execute.
void TrembleButton::onExit() {
    if (executePending_) {
        executePending_ = false;
        engine::log("TrembleButton: press of tag %d dropped: its scene left the screen", getTag());
    }
    BaseButton::onExit();
}

// --- ToggleButton -----------------------------------------------------------------------------------

bool ToggleButton::init() {
    return BaseButton::init();
}

void ToggleButton::touchEndInfo(engine::Vec2 location, int) {
    if (!isTouchButton(location)) return;
    // Passes the old state, which changeButtonImage inverts. The next line and executeContent
    // therefore already see the new one.
    changeButtonImage(toggleOn_);
    changeDisableButton(toggleOn_);
    executeContent(location, "End");
    lib::Sound::playSound(data::SoundData::SOUND_BUTTON);
}

// `f` is the state being left, not the one wanted: false turns the toggle on and shows the
// selected face. A disabled toggle keeps its state.
void ToggleButton::changeButtonImage(bool f) {
    if (isDisableButton()) return;
    toggleOn_ = !f;
    if (toggleOn_)
        selectButton();
    else
        unSelectButton();
}

void ToggleButton::setInitButton(bool on) {
    // Set directly because changeButtonImage returns early on a disabled button; the state is then
    // right even though the picture is not updated. The inverted argument below gives the same
    // value again.
    toggleOn_ = on;
    changeButtonImage(!on);
    changeDisableButton(toggleOn_);
}

// --- NormalButton -----------------------------------------------------------------------------------

bool NormalButton::init() {
    return BaseButton::init();
}

// With the touch sound off, touchSoundPlayed_ stays unset and only the picture and the roll-on
// hook react.
void NormalButton::touchBeginInfo(engine::Vec2 location, int) {
    if (isTouchButton(location)) {
        if (!isTouchSoundOff_) {
            lib::Sound::playSound(data::SoundData::SOUND_BUTTON);
            touchSoundPlayed_ = true;
        }
        changeButtonImage(true);
    } else {
        touchSoundPlayed_ = false;  // as for the tremble button: sliding on must still sound
        changeButtonImage(false);
    }
}

void NormalButton::touchMoveInfo(engine::Vec2 location, int) {
    setMoveTouchStart(true);
    if (isTouchButton(location)) {
        if (!touchSoundPlayed_ && !isTouchSoundOff_) {
            lib::Sound::playSound(data::SoundData::SOUND_BUTTON);
            touchSoundPlayed_ = true;
        }
        changeButtonImage(true);
    } else {
        changeButtonImage(false);
        touchSoundPlayed_ = false;
    }
}

void NormalButton::touchEndInfo(engine::Vec2 location, int) {
    setMoveTouchStart(false);
    // Called here as well because changeButtonImage skips it on a disabled button, so one disabled
    // under the finger still gets its roll-off. An enabled button gets it twice, which
    // executeRollOnButton has to tolerate.
    executeRollOnButton(false);
    changeButtonImage(false);
    if (isTouchButton(location) && !isScrollRelease()) executeContent(location, "End");
}

// Here `on` is the state wanted, unlike in ToggleButton. Each move event calls this, so
// executeRollOnButton receives repeats of the same value, not only changes.
void NormalButton::changeButtonImage(bool on) {
    if (isDisableButton()) return;
    executeRollOnButton(on);
    if (on)
        selectButton();
    else
        unSelectButton();
}
