/*
 * Moves a marker along a track and decides whether it overlaps the band. GamePowerGaugeUI finds
 * both parts among its children by tag, compares their positions and forwards the player's
 * commands to them. While moving, the marker takes its speed from the level and turns round at the
 * ends; once stopped by a hit, it starts its shine blinking. After a good shot the band gets a new
 * size, tint and random place. Both parts take the level from the scene's handler, so neither
 * stores rules of its own.
 */
#include "game/power_gauge.h"

#include "engine/action.h"
#include "engine/random.h"
#include "engine/sprite.h"
#include "game/game_tags.h"
#include "game/level_handler.h"

namespace game {
namespace {

constexpr float kTrack = data::GaugeConstData::SIZE_GAUGE_HEIGHT;
// Half the track is 375 and half the ball 62, so the marker's centre stays within -313 to 313.
constexpr float kHalfTrack = kTrack * 0.5f;
constexpr float kHalfBall = data::GaugeConstData::SIZE_GAUGE_BALL * 0.5f;

// The run's level, from the scene's level handler (1 before it exists).
int levelOf(const Actor* actor) {
    auto* handler = actor->findInScene<GameLevelHandler>(data::GameTag::GAME_CLASS_HANDLER_LEVEL);
    // Falls back to the handler's own starting level, so the gauge works in any order of creation.
    return handler ? handler->getLevel() : 1;
}

}  // namespace

// --- GamePowerGaugeUI -------------------------------------------------------------------------------

bool GamePowerGaugeUI::init() {
    if (!Actor::init()) return false;
    initTag(data::GameTag::GAME_CLASS_UI_POWER_GAUGE);
    engine::Sprite::createChild(this, "ui_game_gauge_back.png");
    setPosition(70.0f, getDisplayHeight() * 0.5f - 50.0f);
    addEnableState(data::State::FLOW_GAME_PLAY);
    return true;
}

// Both parts are children of the gauge, so their y positions share one origin and compare
// directly. With scale 0.2 and centre 100 the band spans 25 to 175: a marker at 237 reaches down
// to 175 and counts, one at 238 does not. If either part is missing, the answer is no.
bool GamePowerGaugeUI::isEnableArea() {
    auto* area =
        lib::findChildByTag<GameGaugeEnableArea>(this, data::GameTag::GAME_CLASS_UI_GAUGE_ENABLE_AREA);
    auto* ball =
        lib::findChildByTag<GameGaugeBallContent>(this, data::GameTag::GAME_CLASS_UI_GAUGE_BALL_CONTENT);
    if (!area || !ball) return false;
    const float s = area->getAreaSize();
    const float c = area->getPositionY();
    const float d = ball->getPositionY();
    return c + s * kHalfTrack >= d - kHalfBall && c - s * kHalfTrack <= d + kHalfBall;
}

void GamePowerGaugeUI::gaugeAccess(bool moving, bool blink) {
    if (auto* ball =
            lib::findChildByTag<GameGaugeBallContent>(this, data::GameTag::GAME_CLASS_UI_GAUGE_BALL_CONTENT))
        ball->gaugeAccess(moving, blink);
}

void GamePowerGaugeUI::createEnableArea() {
    if (auto* area =
            lib::findChildByTag<GameGaugeEnableArea>(this, data::GameTag::GAME_CLASS_UI_GAUGE_ENABLE_AREA))
        area->createEnableArea();
}

// --- GameGaugeEnableArea ----------------------------------------------------------------------------

bool GameGaugeEnableArea::init() {
    if (!Actor::init()) return false;
    initTag(data::GameTag::GAME_CLASS_UI_GAUGE_ENABLE_AREA);
    addEnableState(data::State::FLOW_GAME_PLAY);
    area_ = engine::Sprite::createChild(this, "ui_game_gauge_enable.png");
    upper_ = engine::Sprite::createChild(this, "ui_game_gauge_enable_partition.png");
    lower_ = engine::Sprite::createChild(this, "ui_game_gauge_enable_partition.png");
    // The first band has the starting size, sits in the middle and has no tint set, until
    // createEnableArea first runs.
    size_ = SCALE_START_AREA;
    calcPartitionPos(size_);
    if (area_) area_->setScaleY(size_);
    setPosition(0, 0);
    return true;
}

float GameGaugeEnableArea::calcAreaScale() {
    return rules::bandAt(levelOf(this)).scale;
}

// Draws a centre over the whole track, then pulls it in so the band fits. With size 0.2, e is 75:
// a draw of 0.95 gives 337.5, which is cut to 300, and 0.05 gives -337.5, which becomes -300.
// Bands flush with an end are therefore more likely than any one place between.
float GameGaugeEnableArea::selectEnablePos(float size) {
    const float e = kTrack * size * 0.5f;
    const float u = static_cast<float>(engine::random::nextUnit());
    const float f = -kHalfTrack + u * kTrack;
    if (f + e >= kHalfTrack) return kHalfTrack - e;
    if (f - e > -kHalfTrack) return f;
    return -kHalfTrack + e;
}

// Offsets are relative to the band's own node, so the dividers follow when it moves. They are
// moved, not scaled, and keep their thickness.
void GameGaugeEnableArea::calcPartitionPos(float size) {
    if (upper_) upper_->setPosition(0, size * kTrack * 0.5f);
    if (lower_) lower_->setPosition(0, -size * kTrack * 0.5f);
}

void GameGaugeEnableArea::createEnableArea() {
    // Read once, so size and tint belong to the same level.
    const rules::Band band = rules::bandAt(levelOf(this));
    size_ = band.scale;
    // Needs the new size, since a larger band has less room to move.
    const float centre = selectEnablePos(size_);
    calcPartitionPos(size_);
    setPosition(0, centre);
    if (area_) {
        area_->setScaleY(size_);
        area_->setColor(band.tint);
    }
}

// --- GameGaugeBallContent ---------------------------------------------------------------------------

bool GameGaugeBallContent::init() {
    if (!Actor::init()) return false;
    initTag(data::GameTag::GAME_CLASS_UI_GAUGE_BALL_CONTENT);
    addEnableState(data::State::FLOW_GAME_PLAY);
    ball_ = engine::Sprite::createChild(this, "ui_game_gauge_ball.png");
    shine_ = engine::Sprite::createChild(this, "ui_game_gauge_ball_shine.png");
    if (shine_) shine_->setVisible(false);
    // This name must match the one used in updateGame, where it limits the blink to one start per
    // stop.
    addConfirm("CreateBlink");
    setPosition(0, 0);
    schedule(&GameGaugeBallContent::updateGame);
    return true;
}

// Only stores the wishes; the next updateGame in the play state acts on them.
void GameGaugeBallContent::gaugeAccess(bool moving, bool blink) {
    moving_ = moving;
    blink_ = blink;
}

float GameGaugeBallContent::calcBallSpeed() {
    const int level = levelOf(this);
    // cachedLevel_ starts at -1, which no level equals, so the first call reads the rules.
    if (level == cachedLevel_) return speed_;
    cachedLevel_ = level;
    const float a = rules::markerSpeedAt(level);
    // Keeps the sign, so a level change doesn't turn the marker round.
    return speed_ < 0 ? -a : a;
}

// Moves one step per update, whatever the time passed. At 310 with speed 8 the sum 318 is cut to
// 313 and the speed becomes -8, so the next step gives 305.
void GameGaugeBallContent::moveBallContent() {
    float y = getPositionY() + speed_;
    const float top = kHalfTrack - kHalfBall;
    if (y >= top) {
        y = top;
        speed_ = -speed_;
    } else if (y <= -top) {
        y = -top;
        speed_ = -speed_;
    }
    setPosition(0, y);
}

void GameGaugeBallContent::createBlinkAction() {
    if (!shine_) return;
    // Ends an earlier blink first, so that two can't run on the same sprite.
    shine_->stopAllActions();
    shine_->setVisible(false);
    shine_->runAction(
        engine::Sequence::create(engine::Blink::create(40.0f, 100),
                                 engine::CallFunc::create(this, &GameGaugeBallContent::endBlinkAction)));
}

void GameGaugeBallContent::updateGame(float) {
    if (!isStateRegister()) return;
    if (moving_) {
        speed_ = calcBallSpeed();
        moveBallContent();
        if (shine_) {
            shine_->stopAllActions();
            shine_->setVisible(false);
        }
        // Arms the blink again for the next stop; without this only the first hit would shine.
        resetConfirm("CreateBlink");
    } else if (blink_ && !isConfirmEnd("CreateBlink")) {
        createBlinkAction();
        finishConfirm("CreateBlink");
    }
}

}  // namespace game
