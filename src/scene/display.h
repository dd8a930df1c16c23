// Screen metrics every scene and actor carries: the visible size and the usable-area margins.
#pragma once

namespace lib {

class Display {
  public:
    // Stores the director's visible size.
    void init();
    float getDisplayWidth() const { return width_; }
    float getDisplayHeight() const { return height_; }
    float getDisplayStartWidth() const;
    float getDisplayStartHeight() const;
    float getDisplayEndWidth() const;
    float getDisplayEndHeight() const;

  private:
    float width_ = 0.0f;
    float height_ = 0.0f;
};

}  // namespace lib
