// The scene graph: Node and its family (Layer, ColorLayer, Scene).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/geometry.h"
#include "engine/ref.h"

namespace engine {

class Action;
class Renderer;
class Node;

// A per-frame or timed callback by member function: schedule(&MyNode::update).
using ScheduleSelector = void (Node::*)(float);

class Node : public Ref {
  public:
    static constexpr int INVALID_TAG = -1;

    static RefPtr<Node> create();
    Node();
    ~Node() override;
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    virtual bool init() { return true; }
    // The class name shown by the automation driver's node dump.
    virtual std::string getDescription() const { return "Node"; }

    // --- tree -------------------------------------------------------------------------------------
    // Children are ordered by z, then by order of addition. A child with negative z draws before its parent.
    virtual void addChild(Node* child);
    virtual void addChild(Node* child, int localZOrder);
    virtual void addChild(Node* child, int localZOrder, int tag);
    Node* getChildByTag(int tag) const;
    const std::vector<RefPtr<Node>>& getChildren() const;
    size_t getChildrenCount() const { return children_.size(); }
    Node* getParent() const { return parent_; }
    // Removing stops the node's actions and unschedules its callbacks (and its children's).
    void removeFromParent();
    virtual void removeChild(Node* child, bool cleanup = true);
    void removeChildByTag(int tag, bool cleanup = true);
    virtual void removeAllChildren();
    void reorderChild(Node* child, int localZOrder);

    int getTag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }
    int getLocalZOrder() const { return z_; }
    void setLocalZOrder(int z);
    const std::string& getName() const { return name_; }
    void setName(const std::string& name) { name_ = name; }

    // --- transform --------------------------------------------------------------------------------
    const Vec2& getPosition() const { return position_; }
    virtual void setPosition(const Vec2& p);
    void setPosition(float x, float y) { setPosition(Vec2(x, y)); }
    float getPositionX() const { return position_.x; }
    float getPositionY() const { return position_.y; }
    void setPositionX(float x) { setPosition(Vec2(x, position_.y)); }
    void setPositionY(float y) { setPosition(Vec2(position_.x, y)); }
    const Vec2& getAnchorPoint() const { return anchor_; }
    virtual void setAnchorPoint(const Vec2& a);
    const Size& getContentSize() const { return contentSize_; }
    virtual void setContentSize(const Size& s);
    float getScaleX() const { return scaleX_; }
    float getScaleY() const { return scaleY_; }
    // One factor for both axes; getScale() reads the x factor.
    float getScale() const { return scaleX_; }
    virtual void setScale(float s);
    virtual void setScaleX(float s);
    virtual void setScaleY(float s);
    void setScale(float sx, float sy);
    // Degrees, clockwise on screen.
    float getRotation() const { return rotation_; }
    virtual void setRotation(float degrees);

    // The orbit camera's state: angles about z and x, drawn as a flip of the node about its centre.
    void setOrbitAngles(float angleZ, float angleX);
    float getOrbitAngleZ() const { return orbitZ_; }
    float getOrbitAngleX() const { return orbitX_; }

    // Local space (origin at the bottom-left corner of the content) to the parent's local space.
    AffineTransform getNodeToParentTransform() const;
    AffineTransform getNodeToWorldTransform() const;
    AffineTransform getWorldToNodeTransform() const { return getNodeToWorldTransform().inverse(); }
    Vec2 convertToWorldSpace(const Vec2& local) const;
    Vec2 convertToNodeSpace(const Vec2& world) const;
    // The content rectangle in the parent's space.
    Rect getBoundingBox() const;

    // --- appearance -------------------------------------------------------------------------------
    bool isVisible() const { return visible_; }
    virtual void setVisible(bool v) { visible_ = v; }
    uint8_t getOpacity() const { return opacity_; }
    virtual void setOpacity(uint8_t o) { opacity_ = o; }
    const Color3B& getColor() const { return color_; }
    virtual void setColor(const Color3B& c) { color_ = c; }
    // Whether the node's opacity multiplies into its children's (on by default).
    bool isCascadeOpacityEnabled() const { return cascadeOpacity_; }
    void setCascadeOpacityEnabled(bool on) { cascadeOpacity_ = on; }

    // --- running state ----------------------------------------------------------------------------
    // A node runs while it is in the tree of the running scene (or of a scene in transition).
    bool isRunning() const { return running_; }
    virtual void onEnter();
    virtual void onExit();
    // Stops actions and callbacks of this node and its children.
    virtual void cleanup();

    // --- actions ----------------------------------------------------------------------------------
    // Runs an action on this node; it first advances in the next frame. Returns the action.
    Action* runAction(Action* action);
    Action* runAction(const RefPtr<Action>& action) { return runAction(action.get()); }
    void stopAllActions();
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    Action* getActionByTag(int tag) const;
    int getNumberOfRunningActions() const;

    // --- scheduling -------------------------------------------------------------------------------
    // Every frame (interval 0) or every `interval` seconds. Scheduling an already scheduled selector only
    // updates its interval.
    template <class T>
    void schedule(void (T::*selector)(float), float interval = 0.0f) {
        scheduleSelector(static_cast<ScheduleSelector>(selector), interval, false, 0.0f);
    }
    // Once, in the first frame whose accumulated time reaches `delay`.
    template <class T>
    void scheduleOnce(void (T::*selector)(float), float delay) {
        scheduleSelector(static_cast<ScheduleSelector>(selector), 0.0f, true, delay);
    }
    template <class T>
    void unschedule(void (T::*selector)(float)) {
        unscheduleSelector(static_cast<ScheduleSelector>(selector));
    }
    template <class T>
    bool isScheduled(void (T::*selector)(float)) const {
        return isSelectorScheduled(static_cast<ScheduleSelector>(selector));
    }
    // Callbacks by key, for code that is not a member function.
    void schedule(std::function<void(float)> callback, const std::string& key, float interval = 0.0f);
    void scheduleOnce(std::function<void(float)> callback, const std::string& key, float delay);
    void unschedule(const std::string& key);
    bool isScheduled(const std::string& key) const;
    void unscheduleAllCallbacks();

    // Pauses / resumes this node's callbacks and actions (done by onExit / onEnter).
    void pause() { paused_ = true; }
    void resume() { paused_ = false; }
    bool isPaused() const { return paused_; }

    // --- drawing ----------------------------------------------------------------------------------
    // Draws the node and its children; override to clip. `parentTransform` maps the parent's space to the
    // screen; `parentOpacity` is the cascaded opacity in [0, 1].
    virtual void visit(Renderer& renderer, const AffineTransform& parentTransform, float parentOpacity);
    // Draws this node alone in its own space (`transform` maps it to the screen).
    virtual void draw(Renderer& renderer, const AffineTransform& transform, float opacity);

    // Visiting helpers for overrides of visit().
    AffineTransform getDrawTransform(const AffineTransform& parentTransform) const;
    float getDrawOpacity(float parentOpacity) const;
    void visitChildren(Renderer& renderer, const AffineTransform& transform, float opacity, bool drawSelf);

  private:
    void scheduleSelector(ScheduleSelector selector, float interval, bool once, float delay);
    void unscheduleSelector(ScheduleSelector selector);
    bool isSelectorScheduled(ScheduleSelector selector) const;
    void sortChildren() const;
    void detachChild(size_t index, bool cleanup);

    Node* parent_ = nullptr;
    mutable std::vector<RefPtr<Node>> children_;
    mutable bool childrenDirty_ = false;
    int tag_ = INVALID_TAG;
    int z_ = 0;
    unsigned arrival_ = 0;  // order of addition among siblings, for stable z-sorting
    unsigned nextArrival_ = 0;
    std::string name_;

    Vec2 position_;
    Vec2 anchor_;
    Size contentSize_;
    float scaleX_ = 1.0f;
    float scaleY_ = 1.0f;
    float rotation_ = 0.0f;
    float orbitZ_ = 0.0f;
    float orbitX_ = 0.0f;

    bool visible_ = true;
    uint8_t opacity_ = 255;
    Color3B color_;
    bool cascadeOpacity_ = true;

    bool running_ = false;
    bool paused_ = false;
};

// A node whose origin is its position; may receive touches from the engine.
class Touch;

class Layer : public Node {
  public:
    static RefPtr<Layer> create();
    bool init() override;
    std::string getDescription() const override { return "Layer"; }
    ~Layer() override;

    // A touch-enabled layer of the running scene receives every touch set, in order of registration.
    void setTouchEnabled(bool enabled);
    bool isTouchEnabled() const { return touchEnabled_; }

    virtual void onTouchesBegan(const std::vector<Touch*>& touches);
    virtual void onTouchesMoved(const std::vector<Touch*>& touches);
    virtual void onTouchesEnded(const std::vector<Touch*>& touches);
    virtual void onTouchesCancelled(const std::vector<Touch*>& touches);

    void onEnter() override;
    void onExit() override;

  private:
    bool touchEnabled_ = false;
};

// A layer filled with one colour over its content size (the visible size by default).
class ColorLayer : public Layer {
  public:
    static RefPtr<ColorLayer> create(const Color4B& color);
    static RefPtr<ColorLayer> create(const Color4B& color, float width, float height);
    bool init() override;
    virtual bool initWithColor(const Color4B& color);
    virtual bool initWithColor(const Color4B& color, float width, float height);
    std::string getDescription() const override { return "ColorLayer"; }

    void draw(Renderer& renderer, const AffineTransform& transform, float opacity) override;
};

// The root of what the director shows.
class Scene : public Node {
  public:
    static RefPtr<Scene> create();
    bool init() override;
    std::string getDescription() const override { return "Scene"; }
};

}  // namespace engine
