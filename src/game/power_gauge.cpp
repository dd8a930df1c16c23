#include "game/power_gauge.h"

#include "engine/action.h"
#include "engine/random.h"
#include "engine/sprite.h"
#include "game/game_tags.h"
#include "game/player.h"

namespace game {
namespace {

constexpr float kTrack = data::GaugeConstData::SIZE_GAUGE_HEIGHT;
constexpr float kHalfTrack = kTrack * 0.5f;
constexpr float kHalfBall = data::GaugeConstData::SIZE_GAUGE_BALL * 0.5f;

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

bool GamePowerGaugeUI::isEnableArea() {
    auto* area =
        dynamic_cast<GameGaugeEnableArea*>(getChildByTag(data::GameTag::GAME_CLASS_UI_GAUGE_ENABLE_AREA));
    auto* ball =
        dynamic_cast<GameGaugeBallContent*>(getChildByTag(data::GameTag::GAME_CLASS_UI_GAUGE_BALL_CONTENT));
    if (!area || !ball) return false;
    const float s = area->getAreaSize();
    const float c = area->getPositionY();
    const float d = ball->getPositionY();
    return c + s * kHalfTrack >= d - kHalfBall && c - s * kHalfTrack <= d + kHalfBall;
}

void GamePowerGaugeUI::gaugeAccess(bool moving, bool blink) {
    if (auto* ball = dynamic_cast<GameGaugeBallContent*>(
            getChildByTag(data::GameTag::GAME_CLASS_UI_GAUGE_BALL_CONTENT)))
        ball->gaugeAccess(moving, blink);
}

void GamePowerGaugeUI::createEnableArea() {
    if (auto* area =
            dynamic_cast<GameGaugeEnableArea*>(getChildByTag(data::GameTag::GAME_CLASS_UI_GAUGE_ENABLE_AREA)))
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
    size_ = SCALE_START_AREA;
    calcPartitionPos(size_);
    if (area_) area_->setScaleY(size_);
    setPosition(0, 0);
    return true;
}

float GameGaugeEnableArea::calcAreaScale() {
    int level = 1;
    if (engine::Node* scene = getScene())
        if (auto* h = dynamic_cast<GameLevelHandler*>(
                scene->getChildByTag(data::GameTag::GAME_CLASS_HANDLER_LEVEL)))
            level = h->getLevel();
    float size = SCALE_START_AREA - static_cast<float>(level - 1) * SCALE_STEP_AREA;
    return size < SCALE_MIN_AREA ? SCALE_MIN_AREA : size;
}

float GameGaugeEnableArea::selectEnablePos(float size) {
    const float e = kTrack * size * 0.5f;
    const float u = static_cast<float>(engine::random::nextUnit());
    const float f = -kHalfTrack + u * kTrack;
    if (f + e >= kHalfTrack) return kHalfTrack - e;
    if (f - e > -kHalfTrack) return f;
    return -kHalfTrack + e;
}

void GameGaugeEnableArea::calcPartitionPos(float size) {
    if (upper_) upper_->setPosition(0, size * kTrack * 0.5f);
    if (lower_) lower_->setPosition(0, -size * kTrack * 0.5f);
}

void GameGaugeEnableArea::createEnableArea() {
    size_ = calcAreaScale();
    const float centre = selectEnablePos(size_);
    calcPartitionPos(size_);
    setPosition(0, centre);
    if (area_) area_->setScaleY(size_);
}

// --- GameGaugeBallContent ---------------------------------------------------------------------------

bool GameGaugeBallContent::init() {
    if (!Actor::init()) return false;
    initTag(data::GameTag::GAME_CLASS_UI_GAUGE_BALL_CONTENT);
    addEnableState(data::State::FLOW_GAME_PLAY);
    ball_ = engine::Sprite::createChild(this, "ui_game_gauge_ball.png");
    shine_ = engine::Sprite::createChild(this, "ui_game_gauge_ball_shine.png");
    if (shine_) shine_->setVisible(false);
    addConfirm("CreateBlink");
    setPosition(0, 0);
    schedule(&GameGaugeBallContent::updateGame);
    return true;
}

void GameGaugeBallContent::gaugeAccess(bool moving, bool blink) {
    moving_ = moving;
    blink_ = blink;
}

int GameGaugeBallContent::currentLevel() const {
    engine::Node* scene = getScene();
    auto* h =
        scene ? dynamic_cast<GameLevelHandler*>(scene->getChildByTag(data::GameTag::GAME_CLASS_HANDLER_LEVEL))
              : nullptr;
    return h ? h->getLevel() : 1;
}

float GameGaugeBallContent::calcBallSpeed() {
    const int level = currentLevel();
    if (level == cachedLevel_) return speed_;
    cachedLevel_ = level;
    const float a = SPEED_BALL_NORMAL + static_cast<float>(level - 1) * SPEED_BALL_STEP;
    return speed_ < 0 ? -a : a;
}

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
        resetConfirm("CreateBlink");
    } else if (blink_ && !isConfirmEnd("CreateBlink")) {
        createBlinkAction();
        finishConfirm("CreateBlink");
    }
}

}  // namespace game
