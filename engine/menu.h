// Engine menus: items that take a touch landing on them before any layer sees it.
#pragma once

#include <functional>
#include <string>

#include "engine/node.h"

namespace engine {

class Sprite;
class Touch;

class MenuItem : public Node {
  public:
    using Callback = std::function<void(Ref* sender)>;
    static RefPtr<MenuItem> create(Callback callback);
    bool initWithCallback(Callback callback);
    std::string getDescription() const override { return "MenuItem"; }

    void setCallback(Callback callback) { callback_ = std::move(callback); }
    virtual void activate();
    virtual void selected() { selected_ = true; }
    virtual void unselected() { selected_ = false; }
    bool isSelected() const { return selected_; }
    virtual void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isEnabled() const { return enabled_; }
    // Whether a point in design units (screen space) lands on the item.
    bool hitTest(Vec2 worldPoint) const;

  private:
    Callback callback_;
    bool selected_ = false;
    bool enabled_ = true;
};

// An item drawn with an image for each of its faces (normal, pressed, disabled).
class MenuItemImage : public MenuItem {
  public:
    static RefPtr<MenuItemImage> create(const std::string& normal, const std::string& selected,
                                        Callback callback);
    static RefPtr<MenuItemImage> create(const std::string& normal, const std::string& selected,
                                        const std::string& disabled, Callback callback);
    bool initWithImages(const std::string& normal, const std::string& selected, const std::string& disabled,
                        Callback callback);
    std::string getDescription() const override { return "MenuItemImage"; }

    void selected() override;
    void unselected() override;
    void setEnabled(bool enabled) override;
    Sprite* getNormalImage() const { return normal_; }
    Sprite* getSelectedImage() const { return selected_; }

  private:
    void updateFaces();
    Sprite* normal_ = nullptr;
    Sprite* selected_ = nullptr;
    Sprite* disabled_ = nullptr;
};

class Menu : public Node {
  public:
    static RefPtr<Menu> create();
    static RefPtr<Menu> createWithItem(MenuItem* item);
    bool init() override;
    std::string getDescription() const override { return "Menu"; }
    ~Menu() override;

    void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isEnabled() const { return enabled_; }

    void onEnter() override;
    void onExit() override;

    // From the touch dispatcher. Began answers whether the menu takes the finger.
    bool touchBegan(Touch* touch);
    void touchMoved(Touch* touch);
    void touchEnded(Touch* touch);
    void touchCancelled(Touch* touch);

  private:
    MenuItem* itemForTouch(Touch* touch) const;
    bool isShownOnScreen() const;
    bool enabled_ = true;
    RefPtr<MenuItem> selectedItem_;
};

}  // namespace engine
