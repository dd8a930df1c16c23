// Touch actors with a hit rectangle (plus a margin and a refused cut-out) measured in screen terms, and
// managers: touch areas that hold contents, find the one under a finger and clip their drawing.
#pragma once

#include <string>
#include <vector>

#include "actor/touch_actor.h"
#include "engine/sprite.h"

// Where an actor really sits: climbs from it towards the scene layer and stops before it.
class DelegateCalcTouchPosition : public Actor {
  public:
    static engine::RefPtr<DelegateCalcTouchPosition> create() {
        return engine::createWithInit<DelegateCalcTouchPosition>();
    }
    std::string getDescription() const override { return "DelegateCalcTouchPosition"; }

    // Sum of the ancestors' positions below the scene layer; the actor's own position is not included.
    engine::Vec2 calcDisplayPosition(const Actor* actor) const;
    // The actor's own scale times its ancestors' below the scene layer.
    float calcDisplayScaleX(const Actor* actor) const;
    float calcDisplayScaleY(const Actor* actor) const;
    engine::Size calcDisplaySize(const Actor* actor, engine::Size size) const;
};

// A touch actor with a hit rectangle. Points are in the coordinates of the area's parent.
class TouchArea : public TouchActor {
  public:
    bool init() override;
    std::string getDescription() const override { return "TouchArea"; }

    // Stores the touch position; moveNode also puts the node there.
    void setTouchPos(engine::Vec2 pos, bool moveNode);
    void setTouchPos(engine::Vec2 pos) { setTouchPos(pos, true); }
    engine::Vec2 getTouchPos() const { return touchPos_; }
    void setTouchSize(engine::Size size) { touchSize_ = size; }
    engine::Size getTouchSize() const { return touchSize_; }

    // The cut-out where touches are refused, relative to the parents' offset like the touch position.
    void setDisableTouchPos(engine::Vec2 pos) { disablePos_ = pos; }
    void setDisableTouchSize(engine::Size size) { disableSize_ = size; }
    engine::Vec2 getDisableTouchPos() const { return disablePos_; }
    engine::Size getDisableTouchSize() const { return disableSize_; }

    // A margin added to the (scaled) touch size.
    void extensionArea(engine::Size size) { extension_ = size; }
    engine::Size getExtensionArea() const { return extension_; }

    // Inside the hit rectangle and outside the cut-out, edges included for both.
    bool isTouchArea(engine::Vec2 location) const;

    // Debug aid: a translucent rectangle of the given colour over the hit rectangle.
    void createTouchAreaImage(engine::Color3B colour);
    engine::Sprite* getTouchAreaImage() const { return touchAreaImage_.get(); }

    DelegateCalcTouchPosition* getCalcTouchPosition() const { return calc_.get(); }

  private:
    engine::RefPtr<DelegateCalcTouchPosition> calc_;  // also a child; kept so a cleared tree cannot lose it
    engine::Vec2 disablePos_;
    engine::Size disableSize_;
    engine::Vec2 touchPos_;
    engine::Size touchSize_;
    engine::RefPtr<engine::Sprite> touchAreaImage_;
    engine::Size extension_;
};

// A touch area that holds contents, finds the one under a point and clips its drawing to its rectangle.
class BaseManager : public TouchArea {
  public:
    bool init() override;
    std::string getDescription() const override { return "BaseManager"; }

    // Children that are actors with the content attribute, in child order.
    int getContentChildrenCount() const;
    std::vector<Actor*> getContentChildren() const;
    // The first content child, in child order, for which `pred` holds; null when none does. Makes no list,
    // so a check that runs every frame allocates nothing.
    template <class Pred>
    Actor* findContentChild(Pred pred) const {
        for (const auto& child : getChildren())
            if (Actor* a = contentActorOf(child.get()); a && pred(a)) return a;
        return nullptr;
    }
    // An actor child with the content attribute, else null.
    static Actor* contentActorOf(engine::Node* child);

    // Whether the point is in the manager's own rectangle (no parent offset, no margin).
    bool isViewTouch(engine::Vec2 location) const;
    // Runs executeContent on the first content under the point (live, enabled for the current state).
    void searchTouchContent(engine::Vec2 location, const std::string& name);
    // Every content under the point, in child order.
    std::vector<Actor*> searchTouchContentList(engine::Vec2 location) const;

    // Draws only inside the manager's rectangle.
    void visit(engine::Renderer& renderer, const engine::AffineTransform& parentTransform,
               float parentOpacity) override;

  private:
    engine::Rect viewRect() const;
    bool isContentHit(Actor* child, engine::Vec2 location) const;
};
