/*
 * Draws text as a single textured quad. Creating a label, or changing its text, alignment or
 * dimensions, runs render, which makes a white texture with SDL_ttf and sets the content size;
 * draw then only places, crops and tints that texture. Fonts come from a cache shared by the
 * labels, which starts SDL_ttf on the first font that is asked for and shuts it down when the
 * program exits.
 */
#include "engine/label.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <utility>

#include "engine/file_utils.h"
#include "engine/log.h"
#include "engine/renderer.h"
#include "engine/sdl_texture_loader.h"
#include "engine/texture.h"

namespace engine {

namespace {

// Open fonts by path and point size, shared by every label; a font that failed stays null so it is
// logged once.
class FontCache {
  public:
    static FontCache& get() {
        static FontCache cache;
        return cache;
    }

    // The cache keeps ownership, so callers must not close the font. Null is stored as well, so a
    // font that failed at one size is not tried again at that size.
    TTF_Font* font(const std::string& path, int pointSize) {
        auto key = std::make_pair(path, pointSize);
        auto it = fonts_.find(key);
        if (it != fonts_.end()) return it->second;
        TTF_Font* f = nullptr;
        if (ready()) {
            f = TTF_OpenFont(path.c_str(), pointSize);
            // Keyed by path alone, so a missing font asked for at 12 and at 24 points is logged
            // once.
            if (!f && failed_.insert(path).second)
                log("label: cannot open font \"%s\": %s; its labels draw nothing", path.c_str(),
                    TTF_GetError());
        }
        fonts_.emplace(key, f);
        return f;
    }

    ~FontCache() {
        // Fonts have to be closed before TTF_Quit shuts down the library they belong to.
        for (auto& [key, f] : fonts_)
            if (f) TTF_CloseFont(f);
        if (initialised_) TTF_Quit();
    }

  private:
    bool ready() {
        if (initialised_) return true;
        // A failed start is final: TTF_Init runs at most once, and its error is logged at most
        // once.
        if (triedInit_) return false;
        triedInit_ = true;
        if (TTF_Init() != 0) {
            log("label: SDL_ttf does not start: %s; labels draw nothing", TTF_GetError());
            return false;
        }
        initialised_ = true;
        return true;
    }

    std::map<std::pair<std::string, int>, TTF_Font*> fonts_;
    std::set<std::string> failed_;
    bool triedInit_ = false;
    bool initialised_ = false;
};

std::string resolveFont(const std::string& file) {
    if (file.empty()) return Label::kDefaultFont;
    return FileUtils::getInstance()->fullPathForFilename(file);
}

int pointSize(float fontSize) {
    // Halves round away from zero, so 12.5 becomes 13; 0.3 rounds to 0 and is raised to 1.
    return std::max(1, static_cast<int>(std::lround(fontSize)));
}

int wrappedAlign(TextHAlignment a) {
    switch (a) {
        case TextHAlignment::CENTER:
            return TTF_WRAPPED_ALIGN_CENTER;
        case TextHAlignment::RIGHT:
            return TTF_WRAPPED_ALIGN_RIGHT;
        case TextHAlignment::LEFT:
            break;
    }
    return TTF_WRAPPED_ALIGN_LEFT;
}

}  // namespace

RefPtr<Label> Label::create(const std::string& text, const std::string& fontFile, float fontSize,
                            Size dimensions, TextHAlignment alignment) {
    RefPtr<Label> l(new Label());
    return l->initWithFont(text, fontFile, fontSize, dimensions, alignment) ? l : nullptr;
}

bool Label::initWithFont(const std::string& text, const std::string& fontFile, float fontSize,
                         Size dimensions, TextHAlignment alignment) {
    if (!Node::init()) return false;
    setAnchorPoint(Vec2(0.5f, 0.5f));
    text_ = text;
    fontFile_ = fontFile;
    fontSize_ = fontSize;
    // A negative dimension becomes 0, which means fitting the text on that axis.
    dimensions_ = Size(std::max(0.0f, dimensions.x), std::max(0.0f, dimensions.y));
    alignment_ = alignment;
    // Comes last because it reads all the fields set above.
    render();
    return true;
}

bool Label::hasFont() const {
    // Uses the same path and size as render, so this is normally just a lookup in the cache.
    return FontCache::get().font(resolveFont(fontFile_), pointSize(fontSize_)) != nullptr;
}

void Label::setString(const std::string& text) {
    if (text == text_) return;
    text_ = text;
    render();
}

void Label::setHorizontalAlignment(TextHAlignment alignment) {
    if (alignment == alignment_) return;
    alignment_ = alignment;
    render();
}

void Label::setDimensions(Size dimensions) {
    // Clamped before the comparison, so a negative value where 0 is already stored does not render
    // again.
    dimensions = Size(std::max(0.0f, dimensions.x), std::max(0.0f, dimensions.y));
    if (dimensions == dimensions_) return;
    dimensions_ = dimensions;
    render();
}

void Label::render() {
    // Dropped first, so a missing font or empty text cannot leave the previous text on screen.
    texture_.reset();
    TTF_Font* font = FontCache::get().font(resolveFont(fontFile_), pointSize(fontSize_));
    SDL_Surface* surface = nullptr;
    if (font && !text_.empty()) {
        // The alignment is stored in the font, which other labels share, so it has to be set again
        // before each rendering.
        TTF_SetFontWrappedAlign(font, wrappedAlign(alignment_));
        // White, so the node's colour tints it without rendering again. Width 0 breaks only at newlines.
        const Uint32 wrap = static_cast<Uint32>(std::lround(dimensions_.x));
        surface = TTF_RenderUTF8_Blended_Wrapped(font, text_.c_str(), SDL_Color{255, 255, 255, 255}, wrap);
        if (!surface) log("label: cannot render \"%s\": %s", text_.c_str(), TTF_GetError());
    }
    texture_ = createTextureFromSurface("label:" + text_, surface);
    Size text = texture_ ? texture_->getContentSize() : Size();
    // Each axis is decided on its own: dimensions of 200 by 0 with a text of 120 by 40 give a
    // content size of 200 by 40.
    setContentSize(
        Size(dimensions_.x > 0 ? dimensions_.x : text.x, dimensions_.y > 0 ? dimensions_.y : text.y));
}

void Label::draw(Renderer& renderer, const AffineTransform& transform, float opacity) {
    if (!texture_ || opacity <= 0.0f) return;
    const Size box = getContentSize();
    const Size tex = texture_->getContentSize();
    // Text wider or taller than the label's dimensions is cut; the lines hang from the top.
    const float w = std::min(box.x, tex.x), h = std::min(box.y, tex.y);
    if (w <= 0 || h <= 0) return;
    float x = 0;
    // In a box 200 wide, a text 120 wide starts at 40 when centred and at 80 when aligned right.
    if (alignment_ == TextHAlignment::CENTER) x = (box.x - w) * 0.5f;
    if (alignment_ == TextHAlignment::RIGHT) x = box.x - w;
    // The y axis points up, so the text's lower edge is at the box height less h: 60 for a text 40
    // high in a box of 100.
    const float y = box.y - h;
    // Below 1 when the text is cut: a box 30 high over a texture 40 high gives v1 = 0.75 and
    // leaves out the bottom quarter.
    const float u1 = w / tex.x, v1 = h / tex.y;
    Color4B c(getColor(), static_cast<uint8_t>(std::lround(std::clamp(opacity, 0.0f, 1.0f) * 255.0f)));
    // The corners run bottom left, bottom right, top left, top right. The texture's first row is
    // its top, so the upper corners take v = 0.
    Vertex v[4] = {{transform.apply({x, y}), c, 0, v1},
                   {transform.apply({x + w, y}), c, u1, v1},
                   {transform.apply({x, y + h}), c, 0, 0},
                   {transform.apply({x + w, y + h}), c, u1, 0}};
    renderer.drawQuads(texture_.get(), v, 1);
}

}  // namespace engine
