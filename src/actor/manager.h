// Managers: touch areas that hold contents, find the one under a finger and clip their drawing.
#pragma once

#include <string>
#include <vector>

#include "actor/touch_area.h"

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
