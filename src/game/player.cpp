/*
 * Steps through a list of sprites, with one visible at a time, and returns an event to the player
 * manager on each update. A limit picks the sequence: idle loops entries 0 and 1, a good shot runs
 * on to entry 11, and a miss jumps from entry 4 to 12 and ends at 16. Reaching the limit returns
 * to idle. setLimitData switches the sequence without resetting the index, so a throw grows out of
 * the current idle frame.
 */
#include "game/player.h"

#include <string>

#include "engine/sprite.h"

namespace game {

// --- GamePlayerImageDelegate ------------------------------------------------------------------------

bool GamePlayerImageDelegate::init() {
    if (!Actor::init()) return false;
    createPlayerImages();
    changePlayerImage(0);
    return true;
}

void GamePlayerImageDelegate::createPlayerImages() {
    for (int i = 0; i < NUM_PLAYER_IMAGE; ++i) {
        engine::RefPtr<engine::Sprite> s =
            engine::Sprite::create("content_game_player_" + std::to_string(i + 1) + ".png");
        // A picture that fails to load is skipped, and later ones then take lower entries.
        if (!s) continue;
        s->setVisible(false);
        addChild(s.get());
        // The list holds bare pointers, so the sprites must stay children of this actor.
        images_.push_back(s.get());
    }
}

bool GamePlayerImageDelegate::changePlayerImage(int n) {
    // Refuses before touching any sprite, so the last picture stays shown. This refusal is also
    // how updateImage notices the end of a sequence.
    if (n < 0 || n >= static_cast<int>(images_.size()) || n >= limit_) return false;
    for (size_t i = 0; i < images_.size(); ++i)
        images_[i]->setVisible(static_cast<int>(i) == n);
    return true;
}

int GamePlayerImageDelegate::getShownImage() const {
    for (size_t i = 0; i < images_.size(); ++i)
        if (images_[i]->isVisible()) return static_cast<int>(i);
    return -1;
}

void GamePlayerImageDelegate::setLimitData(bool hit) {
    limit_ = hit ? LIMIT_IMAGE_SUCCESS : LIMIT_IMAGE_FAILURE;
    frameTime_ = SPEED_IMAGE_THROUGH;
}

int GamePlayerImageDelegate::isImageInfo(int index) const {
    if (index == CHANGE_IMAGE_POINT) return EVENT_SCORE;
    if (index == NICE_SHOT_IMAGE_POINT) return EVENT_NICE_SHOT;
    return EVENT_NONE;
}

int GamePlayerImageDelegate::updateImage(float dt) {
    elapsed_ += dt;
    if (elapsed_ < frameTime_) return EVENT_NONE;
    if (changePlayerImage(index_)) {
        const int old = index_;
        ++index_;
        elapsed_ = 0.0f;
        // A miss leaves the shot after its fifth frame for the frames of the ball off the rim.
        if (old == 4 && limit_ == LIMIT_IMAGE_FAILURE) index_ = 12;
        // Tests the next index, not the one just shown: the score event comes as entry 5 appears
        // and index_ becomes 6. A miss skips from 4 to 12, so it meets neither event point.
        return isImageInfo(index_);
    }
    index_ = 0;
    limit_ = LIMIT_IMAGE_NORMAL;
    frameTime_ = SPEED_IMAGE_NORMAL;
    elapsed_ = SPEED_IMAGE_NORMAL;  // entry 0 shows on the very next frame
    return EVENT_BACK_TO_IDLE;
}

}  // namespace game
