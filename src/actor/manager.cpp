/*
 * Gives a touch area its contents: it picks them out of the child list by attribute, hit-tests
 * them and clips their drawing. Touch lookups walk the contents in child order and pass each
 * through isContentHit(), while viewRect() supplies the one rectangle used both for isViewTouch()
 * and for the clip.
 */
#include "actor/manager.h"

#include "actor/content.h"
#include "engine/renderer.h"

bool BaseManager::init() {
    if (!TouchArea::init()) return false;
    setTouchEnabled(true);
    return true;
}

Actor* BaseManager::contentActorOf(engine::Node* child) {
    auto* actor = dynamic_cast<Actor*>(child);
    if (!actor || !(actor->getAttribute() & data::CommonAttribute::ATTR_ACTOR_CONTENT)) return nullptr;
    return actor;
}

int BaseManager::getContentChildrenCount() const {
    int count = 0;
    for (const auto& child : getChildren())
        if (contentActorOf(child.get())) ++count;
    return count;
}

std::vector<Actor*> BaseManager::getContentChildren() const {
    std::vector<Actor*> contents;
    for (const auto& child : getChildren())
        if (Actor* a = contentActorOf(child.get())) contents.push_back(a);
    return contents;
}

// The touch position is the centre, not a corner: position (100, 50) with size 40 by 20 gives a
// rectangle starting at (80, 40).
engine::Rect BaseManager::viewRect() const {
    const engine::Vec2 pos = getTouchPos();
    const engine::Size size = getTouchSize();
    return {pos.x - size.width() / 2, pos.y - size.height() / 2, size.width(), size.height()};
}

bool BaseManager::isViewTouch(engine::Vec2 location) const {
    return viewRect().containsPoint(location);
}

bool BaseManager::isContentHit(Actor* child, engine::Vec2 location) const {
    if (!child->isExist() || !child->isStateRegister()) return false;
    auto* content = dynamic_cast<ContentFunction*>(child);
    if (!content) return false;
    // Only the manager's own position is added to the child's, so the location must be in the
    // space of the manager's parent.
    const engine::Vec2 centre = getPosition() + child->getPosition();
    const engine::Size size = content->getContentImageSize() * content->getContentImageScale();
    const engine::Rect r(centre.x - size.width() / 2, centre.y - size.height() / 2, size.width(),
                         size.height());
    return r.containsPoint(location);
}

void BaseManager::searchTouchContent(engine::Vec2 location, const std::string& name) {
    for (Actor* child : getContentChildren()) {
        if (!isContentHit(child, location)) continue;
        // Held for the call: the content may remove itself.
        engine::RefPtr<Actor> keep(child);
        // The cast needs no null check because isContentHit() has already made the same one.
        dynamic_cast<ContentFunction*>(child)->executeContent(location, name);
        return;
    }
}

std::vector<Actor*> BaseManager::searchTouchContentList(engine::Vec2 location) const {
    std::vector<Actor*> hits;
    for (Actor* child : getContentChildren())
        if (isContentHit(child, location)) hits.push_back(child);
    return hits;
}

void BaseManager::visit(engine::Renderer& renderer, const engine::AffineTransform& parentTransform,
                        float parentOpacity) {
    // Leaving before pushClip() keeps the push and pop paired.
    if (!isVisible()) return;
    // The rectangle is in the parent's space, like the touch position; the parent's transform puts it on
    // the screen (the identity for a manager on the scene layer).
    renderer.pushClip(parentTransform.applyToRect(viewRect()));
    visitChildren(renderer, getDrawTransform(parentTransform), getDrawOpacity(parentOpacity), true);
    renderer.popClip();
}
