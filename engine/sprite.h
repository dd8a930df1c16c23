// Sprites (an image, or a rectangle of one), sprite batches, and named frame animations.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "engine/node.h"
#include "engine/renderer.h"

namespace engine {

class Texture;

class Sprite : public Node {
  public:
    static RefPtr<Sprite> create();
    // From an image file; a file that cannot be loaded shows the placeholder at the placeholder's size.
    static RefPtr<Sprite> create(const std::string& file);
    static RefPtr<Sprite> create(const std::string& file, const Rect& rectPixels);
    static RefPtr<Sprite> createWithTexture(Texture* texture);
    static RefPtr<Sprite> createWithTexture(Texture* texture, const Rect& rectPixels);
    // A sprite from a file added to `parent` at a position; the parent holds it (null without a parent).
    static Sprite* createChild(Node* parent, const std::string& file, const Vec2& position = Vec2(),
                               bool visible = true);

    bool init() override;
    bool initWithFile(const std::string& file);
    bool initWithFile(const std::string& file, const Rect& rectPixels);
    bool initWithTexture(Texture* texture);
    bool initWithTexture(Texture* texture, const Rect& rectPixels);
    std::string getDescription() const override { return "Sprite"; }

    // Shows another image (the whole of it); the content size follows.
    void setTexture(const std::string& file);
    void setTexture(Texture* texture);
    Texture* getTexture() const { return texture_.get(); }
    // The file the sprite shows ("" for a texture made in code).
    const std::string& getTextureFile() const { return file_; }
    // The part of the texture shown, in its design units (the 1x image's pixels) with the origin at the
    // image's top-left corner; the same whatever density the texture was loaded at.
    void setTextureRect(const Rect& rectPixels);
    const Rect& getTextureRect() const { return rect_; }
    void setFlippedX(bool f) { flippedX_ = f; }
    void setFlippedY(bool f) { flippedY_ = f; }
    bool isFlippedX() const { return flippedX_; }
    bool isFlippedY() const { return flippedY_; }

    void draw(Renderer& renderer, const AffineTransform& transform, float opacity) override;
    // The four corners of `part` of this sprite (its own units, origin bottom left; all of it when null)
    // drawn with `transform`, with coordinates in `texture` (its own when null), which must show the same
    // picture. False when the texture stores none of it (a clear border cut off at load time). A sprite
    // without a texture gets its whole rectangle (solid fills).
    bool fillQuad(Vertex out[4], const AffineTransform& transform, float opacity,
                  const Texture* texture = nullptr, const Rect* part = nullptr) const;
    // The same part's border, where the texture cut off a border of one colour: up to four solid quads of
    // that colour around the stored part (none for a clear border). The count of quads.
    int fillBorderQuads(Vertex out[16], const AffineTransform& transform, float opacity,
                        const Texture* texture = nullptr, const Rect* part = nullptr) const;

  private:
    // The texture's content (design units from its top-left corner) that `part` of this sprite shows.
    Rect contentOf(const Rect* part) const;
    // A rectangle of the texture's content as a quad in this sprite's place, coordinates over `stored`.
    void quadOf(Vertex out[4], const Rect& content, const AffineTransform& transform, Color4B colour,
                const Rect& stored) const;

    RefPtr<Texture> texture_;
    RefPtr<Texture> denser_;  // a denser copy of the texture while the sprite is drawn enlarged
    std::string file_;
    Rect rect_;
    bool flippedX_ = false;
    bool flippedY_ = false;
};

// Draws all its sprite children (which share its texture) in one call.
class SpriteBatchNode : public Node {
  public:
    static RefPtr<SpriteBatchNode> create(const std::string& file);
    static RefPtr<SpriteBatchNode> createWithTexture(Texture* texture);
    bool initWithTexture(Texture* texture);
    std::string getDescription() const override { return "SpriteBatchNode"; }
    Texture* getTexture() const { return texture_.get(); }

    void visit(Renderer& renderer, const AffineTransform& parentTransform, float parentOpacity) override;

  private:
    void collect(Node* node, const AffineTransform& transform, float opacity, const Texture* texture);
    RefPtr<Texture> texture_;
    RefPtr<Texture> denser_;        // as a sprite's
    std::vector<Vertex> vertices_;  // reused every frame
};

// A frame animation: image files shown one after another.
class Animation : public Ref {
  public:
    static RefPtr<Animation> create(std::vector<std::string> frames, float delayPerUnit, unsigned loops = 1);
    const std::vector<std::string>& getFrames() const { return frames_; }
    float getDelayPerUnit() const { return delay_; }
    void setDelayPerUnit(float d) { delay_ = d; }
    unsigned getLoops() const { return loops_; }
    void setLoops(unsigned n) { loops_ = n; }
    // Whether the sprite gets back, at the end, the image it showed before the animation.
    bool getRestoreOriginalFrame() const { return restore_; }
    void setRestoreOriginalFrame(bool r) { restore_ = r; }
    float getDuration() const {
        return delay_ * static_cast<float>(frames_.size()) * static_cast<float>(loops_);
    }

  private:
    std::vector<std::string> frames_;
    float delay_ = 0.0f;
    unsigned loops_ = 1;
    bool restore_ = false;
};

// Animations by name, process-wide.
class AnimationCache {
  public:
    static AnimationCache* getInstance();
    void addAnimation(RefPtr<Animation> animation, const std::string& name);
    Animation* getAnimation(const std::string& name) const;
    void removeAnimation(const std::string& name);
    void removeAll() { animations_.clear(); }

  private:
    std::unordered_map<std::string, RefPtr<Animation>> animations_;
};

}  // namespace engine
