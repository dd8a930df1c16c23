#include "native/quami_apps.h"

#include "engine/menu.h"
#include "engine/sprite.h"
#include "native/native_code_launcher.h"

bool QUAMIApps::init() {
    if (!Actor::init()) return false;
    if (engine::RefPtr<engine::Sprite> header = engine::Sprite::create("quamiapps.png")) {
        header->setPosition(getDisplayWidth() * 0.5f, 1096.0f);
        addChild(header.get(), 0);
    }
    // An engine menu: the close button takes its touch from the engine, not from the scene's dispatcher.
    engine::RefPtr<engine::MenuItemImage> closeItem = engine::MenuItemImage::create(
        "button_quamiapps_close_off.png", "button_quamiapps_close_on.png", [this](engine::Ref*) { close(); });
    engine::RefPtr<engine::Menu> menu = engine::Menu::createWithItem(closeItem.get());
    menu->setPosition(600.0f, 1096.0f);
    addChild(menu.get(), 0);
    PelsarExt::NativeCodeLauncher::viewQUAMIApps();
    return true;
}

void QUAMIApps::close() {
    PelsarExt::NativeCodeLauncher::closeQUAMIApps();
    engine::RefPtr<QUAMIApps> keep(this);  // removal may release the last reference
    removeFromParent();
}

namespace bluetooth {

BluetoothWrapper* BluetoothWrapper::getInstance() {
    static BluetoothWrapper* instance = [] {
        auto* w = new BluetoothWrapper();
        w->retain();  // lives until the process ends
        w->init();
        return w;
    }();
    return instance;
}

}  // namespace bluetooth
