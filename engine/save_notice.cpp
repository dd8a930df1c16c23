#include "engine/save_notice.h"

#include <algorithm>

#include "engine/director.h"
#include "engine/label.h"
#include "engine/renderer.h"
#include "engine/settings_store.h"
#include "engine/standing_line.h"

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

Notice& standing() {
    static Notice n;
    return n;
}

// A strip of the design's width from `bottom` up with the label centred in it; its height.
float drawStrip(Renderer& renderer, Notice& n, const std::string& text, Color3B color, float bottom) {
    const Size design = Director::getInstance()->getDesignResolutionSize();
    if (text != n.text || !n.label) {
        n.text = text;
        n.label = Label::create(text, Label::kDefaultBoldFont, kFontSize, Size(design.x - 2 * kPadding, 0),
                                TextHAlignment::CENTER);
        if (n.label) n.label->setColor(color);
    }
    const float height =
        std::max(kFontSize, n.label ? n.label->getContentSize().y : kFontSize) + 2 * kPadding;
    const Color4B shade(20, 20, 28, 220);
    const Vertex strip[4] = {{Vec2(0, bottom), shade},
                             {Vec2(design.x, bottom), shade},
                             {Vec2(0, bottom + height), shade},
                             {Vec2(design.x, bottom + height), shade}};
    renderer.drawQuads(nullptr, strip, 1);
    if (n.label) {
        n.label->setPosition(design.x * 0.5f, bottom + height * 0.5f);
        n.label->visit(renderer, AffineTransform::identity(), 1.0f);
    }
    return height;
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
    float bottom = 0;
    if (text.empty())
        n = Notice();
    else
        bottom = drawStrip(renderer, n, text, Color3B{255, 214, 90}, 0);
    const std::string& line = standingLineText();
    Notice& s = standing();
    if (line.empty()) {
        s = Notice();
        return;
    }
    drawStrip(renderer, s, line, Color3B{255, 255, 255}, bottom);
#endif
}

}  // namespace engine
