// A progress bar over a sprite: only the part of the sprite that the percentage gives is drawn.
#pragma once

#include "engine/node.h"
#include "engine/sprite.h"

namespace engine {

class ProgressTimer : public Node {
  public:
    enum class Type { BAR };

    static RefPtr<ProgressTimer> create(Sprite* sprite);
    bool initWithSprite(Sprite* sprite);
    std::string getDescription() const override { return "ProgressTimer"; }

    // The sprite drawn (held by the timer, not a child). Its texture rectangle, flips, colour and opacity
    // are used; the timer takes its content size.
    void setSprite(Sprite* sprite);
    Sprite* getSprite() const { return sprite_.get(); }
    void setType(Type type) { type_ = type; }
    Type getType() const { return type_; }

    // 0..100, clamped.
    void setPercentage(float percent);
    float getPercentage() const { return percentage_; }
    // Where the bar grows from, 0..1 per axis of the sprite (0, 0 is its bottom-left corner).
    void setMidpoint(Vec2 midpoint);
    Vec2 getMidpoint() const { return midpoint_; }
    // How much each axis follows the percentage, 0..1: (1, 0) a horizontal bar, (0, 1) a vertical one.
    void setBarChangeRate(Vec2 rate);
    Vec2 getBarChangeRate() const { return rate_; }
    // Grows from the opposite side of the midpoint.
    void setReverseDirection(bool reverse) { reverse_ = reverse; }
    bool isReverseDirection() const { return reverse_; }

    // The timer's colour and opacity are its sprite's.
    void setColor(const Color3B& color) override;
    void setOpacity(uint8_t opacity) override;

    // The part of the sprite shown now, in the timer's space (empty at 0 %).
    Rect getBarRect() const;

    void draw(Renderer& renderer, const AffineTransform& transform, float opacity) override;

  private:
    // The shown part as fractions of the sprite, origin bottom left.
    Rect getBarFraction() const;

    RefPtr<Sprite> sprite_;
    Type type_ = Type::BAR;
    float percentage_ = 0.0f;
    Vec2 midpoint_{0.5f, 0.5f};
    Vec2 rate_{1.0f, 1.0f};
    bool reverse_ = false;
};

}  // namespace engine
