/*
 * Turns touches into presses of menu items. A menu registers with the touch dispatcher while it is
 * in a running tree; when a touch begins on an item, the menu claims it and holds that item in
 * selectedItem_ until the touch ends or is cancelled. Moves only switch the item's pressed state,
 * and the call-back runs on release if the item is still pressed and under the finger. Image items
 * show one of up to three child sprites to match their state.
 */
#include "engine/menu.h"

#include "engine/director.h"
#include "engine/sprite.h"
#include "engine/touch.h"

namespace engine {

// --- MenuItem ---------------------------------------------------------------------------------------

RefPtr<MenuItem> MenuItem::create(Callback callback) {
    RefPtr<MenuItem> item(new MenuItem());
    return item->initWithCallback(std::move(callback)) ? item : nullptr;
}

bool MenuItem::initWithCallback(Callback callback) {
    setAnchorPoint(Vec2(0.5f, 0.5f));
    callback_ = std::move(callback);
    return true;
}

void MenuItem::activate() {
    if (!enabled_ || !callback_) return;
    // The call-back may remove this item from its menu, so hold a reference until it returns.
    RefPtr<MenuItem> keep(this);
    Callback cb = callback_;  // the call-back may replace itself
    cb(this);
}

// Tests in the item's own space, so scale and rotation of it and its ancestors count. With a width
// of 100, a centre anchor and scale 2, a point 90 to the right of the position is at local x 95
// and hits; 110 gives 105 and misses.
bool MenuItem::hitTest(Vec2 worldPoint) const {
    Vec2 local = convertToNodeSpace(worldPoint);
    const Size& s = getContentSize();
    return Rect(0, 0, s.x, s.y).containsPoint(local);
}

// --- MenuItemImage ----------------------------------------------------------------------------------

RefPtr<MenuItemImage> MenuItemImage::create(const std::string& normal, const std::string& selected,
                                            Callback callback) {
    return create(normal, selected, "", std::move(callback));
}

RefPtr<MenuItemImage> MenuItemImage::create(const std::string& normal, const std::string& selected,
                                            const std::string& disabled, Callback callback) {
    RefPtr<MenuItemImage> item(new MenuItemImage());
    return item->initWithImages(normal, selected, disabled, std::move(callback)) ? item : nullptr;
}

bool MenuItemImage::initWithImages(const std::string& normal, const std::string& selected,
                                   const std::string& disabled, Callback callback) {
    if (!initWithCallback(std::move(callback))) return false;
    // The child list keeps the sprite alive after the local reference goes, which is why a plain
    // pointer can be stored. A face with no file or no sprite stays null and does not fail the
    // init.
    auto add = [this](const std::string& file) -> Sprite* {
        if (file.empty()) return nullptr;
        RefPtr<Sprite> s = Sprite::create(file);
        if (!s) return nullptr;
        s->setAnchorPoint(Vec2(0, 0));
        addChild(s.get());
        return s.get();
    };
    normal_ = add(normal);
    selected_ = add(selected);
    disabled_ = add(disabled);
    if (normal_) setContentSize(normal_->getContentSize());
    updateFaces();
    return true;
}

// Disabled wins over pressed, but only if it has an image; a missing face falls through to the
// next choice and finally to the normal one.
void MenuItemImage::updateFaces() {
    Sprite* shown = normal_;
    if (!isEnabled() && disabled_)
        shown = disabled_;
    else if (isSelected() && selected_)
        shown = selected_;
    for (Sprite* s : {normal_, selected_, disabled_})
        if (s) s->setVisible(s == shown);
}

void MenuItemImage::selected() {
    MenuItem::selected();
    updateFaces();
}

void MenuItemImage::unselected() {
    MenuItem::unselected();
    updateFaces();
}

void MenuItemImage::setEnabled(bool enabled) {
    MenuItem::setEnabled(enabled);
    updateFaces();
}

// --- Menu -------------------------------------------------------------------------------------------

RefPtr<Menu> Menu::create() {
    return createWithInit<Menu>();
}

RefPtr<Menu> Menu::createWithItem(MenuItem* item) {
    RefPtr<Menu> m = create();
    if (m && item) m->addChild(item);
    return m;
}

bool Menu::init() {
    return Node::init();
}

Menu::~Menu() {
    Director::getInstance()->getTouchDispatcher()->removeMenu(this);
}

void Menu::onEnter() {
    Node::onEnter();
    Director::getInstance()->getTouchDispatcher()->addMenu(this);
}

void Menu::onExit() {
    Director::getInstance()->getTouchDispatcher()->removeMenu(this);
    // Release the held item here, since a touch that ends after the menu has left must not
    // activate it.
    if (selectedItem_) selectedItem_->unselected();
    selectedItem_.reset();
    Node::onExit();
}

// Visibility is stored per node and not passed down, so each ancestor has to be asked.
bool Menu::isShownOnScreen() const {
    for (const Node* n = this; n; n = n->getParent())
        if (!n->isVisible()) return false;
    return true;
}

MenuItem* Menu::itemForTouch(Touch* touch) const {
    const auto& kids = getChildren();
    // Front-most first.
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
        auto* item = dynamic_cast<MenuItem*>(it->get());
        if (item && item->isVisible() && item->isEnabled() && item->hitTest(touch->getLocation()))
            return item;
    }
    return nullptr;
}

bool Menu::touchBegan(Touch* touch) {
    // A held item also refuses the touch, so a second finger cannot replace the first one's item.
    if (!enabled_ || !isRunning() || !isShownOnScreen() || selectedItem_) return false;
    MenuItem* item = itemForTouch(touch);
    if (!item) return false;
    selectedItem_ = item;
    item->selected();
    return true;
}

void Menu::touchMoved(Touch* touch) {
    MenuItem* item = itemForTouch(touch);
    // Sliding back onto the held item presses it again.
    if (item == selectedItem_.get()) {
        if (item && !item->isSelected()) item->selected();
        return;
    }
    // Slid off the item: it is no longer pressed, and nothing else becomes pressed.
    if (selectedItem_) selectedItem_->unselected();
}

void Menu::touchEnded(Touch* touch) {
    RefPtr<MenuItem> item = std::move(selectedItem_);
    if (!item) return;
    // Read before unselected() clears the pressed flag. The fresh lookup also stops an item that
    // was hidden or disabled during the touch from firing.
    bool activate = item->isSelected() && itemForTouch(touch) == item.get();
    item->unselected();
    if (activate) item->activate();
}

void Menu::touchCancelled(Touch*) {
    if (selectedItem_) selectedItem_->unselected();
    selectedItem_.reset();
}

}  // namespace engine
