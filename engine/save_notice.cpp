#include "engine/save_notice.h"

#include <algorithm>

#include "engine/director.h"
#include "engine/label.h"
#include "engine/renderer.h"
#include "engine/settings_store.h"

namespace engine {

namespace {

constexpr float kFontSize = 22.0f;
constexpr float kPadding = 10.0f;

// The label is made again only when the text changes.
struct Notice {
    std::string text;
    RefPtr<Label> label;
};

Notice& notice() {
    static Notice n;
    return n;
}

}  // namespace

std::string saveNoticeText() {
    const SettingsStore* store = SettingsStore::getInstance();
    if (store->isSaving()) return "";
    return "Progress is not being saved: " + store->getNotSavingReason() + ".";
}

void drawSaveNotice(Renderer& renderer) {
#ifdef __EMSCRIPTEN__
    // The page says it in its own note (web_store_sync hands it the state), and a label here would bring
    // the whole font engine into the page's code.
    (void)renderer;
    return;
#else
    const std::string text = saveNoticeText();
    Notice& n = notice();
    if (text.empty()) {
        n = Notice();
        return;
    }
    const Size design = Director::getInstance()->getDesignResolutionSize();
    if (text != n.text || !n.label) {
        n.text = text;
        n.label = Label::create(text, Label::kDefaultBoldFont, kFontSize, Size(design.x - 2 * kPadding, 0),
                                TextHAlignment::CENTER);
        if (n.label) n.label->setColor(Color3B{255, 214, 90});
    }
    const float height =
        std::max(kFontSize, n.label ? n.label->getContentSize().y : kFontSize) + 2 * kPadding;
    const Color4B shade(20, 20, 28, 220);
    const Vertex strip[4] = {{Vec2(0, 0), shade},
                             {Vec2(design.x, 0), shade},
                             {Vec2(0, height), shade},
                             {Vec2(design.x, height), shade}};
    renderer.drawQuads(nullptr, strip, 1);
    if (!n.label) return;
    n.label->setPosition(design.x * 0.5f, height * 0.5f);
    n.label->visit(renderer, AffineTransform::identity(), 1.0f);
#endif
}

}  // namespace engine
