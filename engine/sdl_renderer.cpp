#include "engine/sdl_renderer.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/log.h"
#include "engine/sdl_texture_loader.h"
#include "engine/texture.h"

namespace engine {

namespace {

SDL_Surface* newRgbaSurface(int w, int h) {
    return SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
}

// SDL's software renderer stretches an upright textured quad into a surface of the whole quad's size
// before it clips anything: a picture laid out at 30,000 units took 3.6 GB and a second a frame, and at
// twice that the size overflowed and it crashed. An upright quad of more than this many clips' area is cut
// to the clip first.
constexpr double kCutArea = 4.0;

// One axis of an upright quad cut to the clip on whole texels: the texels from src0 to src1 land from d0
// to d1 (d0 < d1); `flipped` when the texture runs against the axis.
struct Span {
    int src0 = 0, src1 = 0;
    float d0 = 0, d1 = 0;
    bool flipped = false;
    bool shows = true;  // false: none of the edge lies between the clip's sides
};

// The part of the edge from a to b (texture coordinates ua to ub across `texels`) that shows between lo
// and hi, widened to whole texels, and by one more texel on either side where a texel is smaller than the
// clip, so that filtering at the clip's edge still blends with the texels beyond it. False when the edge
// cannot be cut (no length, or less than a texel stretched).
bool cutSpan(double a, double b, double ua, double ub, double lo, double hi, double texels, Span& out) {
    if (a > b) {
        std::swap(a, b);
        std::swap(ua, ub);
    }
    if (b - a <= 0 || ua == ub || texels <= 0) return false;
    auto texelAt = [&](double x) { return (ua + (x - a) / (b - a) * (ub - ua)) * texels; };
    auto at = [&](double t) { return a + (t / texels - ua) / (ub - ua) * (b - a); };
    const double from = std::max(a, lo), to = std::min(b, hi);
    if (from >= to) {
        out.shows = false;
        return true;
    }
    const double pixelsPerTexel = (b - a) / (std::abs(ub - ua) * texels);
    const int margin = pixelsPerTexel <= hi - lo ? 1 : 0;
    const double t0 = texelAt(from), t1 = texelAt(to);
    int k0 = static_cast<int>(std::floor(std::min(t0, t1))) - margin;
    int k1 = static_cast<int>(std::ceil(std::max(t0, t1))) + margin;
    k0 = std::max(k0, static_cast<int>(std::ceil(std::min(ua, ub) * texels - 1e-3)));
    k1 = std::min(k1, static_cast<int>(std::floor(std::max(ua, ub) * texels + 1e-3)));
    if (k1 <= k0) return false;
    const double p0 = at(k0), p1 = at(k1);
    out = {k0, k1, static_cast<float>(std::min(p0, p1)), static_cast<float>(std::max(p0, p1)), ub < ua};
    return true;
}

}  // namespace

std::unique_ptr<SdlRenderer> SdlRenderer::createForWindow(SDL_Window* window) {
    if (!window) return nullptr;
    // The host paces frames itself; a vsynced present would tie the game's speed to the display.
    SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
    SDL_Renderer* r = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
    if (!r) {
        log("renderer: no accelerated renderer (%s); using the software one", SDL_GetError());
        r = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    }
    if (!r) {
        log("renderer: cannot create a renderer for the window: %s", SDL_GetError());
        return nullptr;
    }
    return std::unique_ptr<SdlRenderer>(new SdlRenderer(r, nullptr));
}

std::unique_ptr<SdlRenderer> SdlRenderer::createOffscreen(int widthPixels, int heightPixels) {
    if (widthPixels <= 0 || heightPixels <= 0) {
        log("renderer: offscreen size %dx%d refused", widthPixels, heightPixels);
        return nullptr;
    }
    SDL_Surface* s = newRgbaSurface(widthPixels, heightPixels);
    if (!s) {
        log("renderer: cannot make a %dx%d offscreen surface: %s", widthPixels, heightPixels, SDL_GetError());
        return nullptr;
    }
    SDL_Renderer* r = SDL_CreateSoftwareRenderer(s);
    if (!r) {
        log("renderer: cannot create the software renderer: %s", SDL_GetError());
        SDL_FreeSurface(s);
        return nullptr;
    }
    return std::unique_ptr<SdlRenderer>(new SdlRenderer(r, s));
}

SdlRenderer::SdlRenderer(SDL_Renderer* renderer, SDL_Surface* surface)
    : renderer_(renderer), surface_(surface), alive_(std::make_shared<int>(0)) {
    SDL_RendererInfo info;
    software_ = SDL_GetRendererInfo(renderer_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    checker_ = SdlTextureLoader().placeholder("checker");
    Size out = getOutputSize();
    viewport_.width = out.x;
    viewport_.height = out.y;
    design_ = out;
}

SdlRenderer::~SdlRenderer() {
    checker_.reset();
    alive_.reset();  // before the SDL textures go with the renderer
    SDL_DestroyRenderer(renderer_);
    SDL_FreeSurface(surface_);
}

void SdlRenderer::setViewport(const Viewport& viewport, Size designSize) {
    if (viewport.scale <= 0 || designSize.x <= 0 || designSize.y <= 0) return;
    viewport_ = viewport;
    design_ = designSize;
}

Size SdlRenderer::getOutputSize() const {
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(renderer_, &w, &h) != 0) return {};
    return {static_cast<float>(w), static_cast<float>(h)};
}

std::string SdlRenderer::getName() const {
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer_, &info) != 0 || !info.name) return "unknown";
    return info.name;
}

int SdlRenderer::pixelX(float designX) const {
    return static_cast<int>(std::lround(designX * viewport_.scale + viewport_.offsetX));
}

int SdlRenderer::pixelY(float designY) const {
    return static_cast<int>(std::lround((design_.y - designY) * viewport_.scale + viewport_.offsetY));
}

void SdlRenderer::setSkipUnchanged(bool skip) {
    skipUnchanged_ = skip;
    lastValid_ = false;
}

void SdlRenderer::beginFrame(Color4B clear) {
    skipPresent_ = false;
    if (!skipUnchanged_) {
        beginDrawing(clear);
        return;
    }
    // Recorded, not drawn: endFrame draws it unless it is the frame the target shows already.
    recording_ = true;
    frame_.clear = clear;
    frame_.scale = viewport_.scale;
    frame_.offsetX = viewport_.offsetX;
    frame_.offsetY = viewport_.offsetY;
    frame_.design = design_;
    frame_.output = getOutputSize();
    frame_.commands.clear();
    frame_.vertices.clear();
}

void SdlRenderer::beginDrawing(Color4B clear) {
    stats_ = {};
    pending_.clear();
    pendingTexture_ = nullptr;
    clips_.clear();

    // Nothing draws into the letterbox borders: the design area is the outermost clip.
    clips_.push_back(Clip{pixelX(0), pixelY(design_.y), pixelX(design_.x), pixelY(0)});
    clear_ = clear;
    clearPending_ = true;
}

bool SdlRenderer::coversDesignArea(const Texture* texture, const Vertex* q) {
    if (clips_.size() != 1 || clips_.front().empty()) return false;
    for (int i = 0; i < 4; ++i)
        if (q[i].color.a != 255) return false;
    if (q[0].pos.y != q[1].pos.y || q[2].pos.y != q[3].pos.y || q[0].pos.x != q[2].pos.x ||
        q[1].pos.x != q[3].pos.x)
        return false;
    if (std::min(q[0].pos.x, q[1].pos.x) > 0 || std::max(q[0].pos.x, q[1].pos.x) < design_.x ||
        std::min(q[0].pos.y, q[2].pos.y) > 0 || std::max(q[0].pos.y, q[2].pos.y) < design_.y)
        return false;
    if (!texture) return true;
    // Only pixels that are all opaque; the checker drawn for a texture without its own is not counted on.
    auto* data = dynamic_cast<const SdlTextureData*>(texture->getBackendData());
    return data && data->isOpaque() && sdlTextureFor(texture);
}

void SdlRenderer::clearTarget(const Texture* texture, const Vertex* first) {
    if (!clearPending_) return;
    clearPending_ = false;
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    const Clip& area = clips_.front();
    const Size out = getOutputSize();
    const int outW = static_cast<int>(out.x), outH = static_cast<int>(out.y);
    const bool borders = area.x0 > 0 || area.y0 > 0 || area.x1 < outW || area.y1 < outH;
    if (first && coversDesignArea(texture, first)) {
        // The scene's background hides the design area's colour, so it is not filled. A GPU clears for next
        // to nothing (a tiled one, llvmpipe too, would otherwise read the old picture back first): one clear
        // to black. The software renderer writes every pixel it clears: only the borders.
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        if (!software_) {
            SDL_RenderClear(renderer_);
        } else if (borders) {
            const SDL_Rect r[4] = {{0, 0, outW, area.y0},
                                   {0, area.y1, outW, outH - area.y1},
                                   {0, area.y0, area.x0, area.y1 - area.y0},
                                   {area.x1, area.y0, outW - area.x1, area.y1 - area.y0}};
            for (const SDL_Rect& b : r)
                if (b.w > 0 && b.h > 0) SDL_RenderFillRect(renderer_, &b);
        }
    } else if (!borders) {
        // No borders: one clear to the design area's colour instead of a second full-screen fill, which
        // costs a GPU as much again as the clear.
        SDL_SetRenderDrawColor(renderer_, clear_.r, clear_.g, clear_.b, clear_.a);
        SDL_RenderClear(renderer_);
    } else {
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderClear(renderer_);
        SDL_Rect r{area.x0, area.y0, area.x1 - area.x0, area.y1 - area.y0};
        SDL_SetRenderDrawColor(renderer_, clear_.r, clear_.g, clear_.b, clear_.a);
        SDL_RenderFillRect(renderer_, &r);
    }
    applyClip();
}

SDL_Texture* SdlRenderer::sdlTextureFor(const Texture* texture) {
    if (!texture) return nullptr;
    auto* data = dynamic_cast<SdlTextureData*>(texture->getBackendData());
    if (!data) {
        data = checker_ ? dynamic_cast<SdlTextureData*>(checker_->getBackendData()) : nullptr;
        if (!data) return nullptr;
        return data->textureFor(renderer_, alive_, checker_->getName());
    }
    return data->textureFor(renderer_, alive_, texture->getName());
}

void SdlRenderer::uploadPrepared(size_t budgetBytes) {
    TextureCache::getInstance()->preparePending([&](Texture* texture) {
        auto* data = dynamic_cast<SdlTextureData*>(texture->getBackendData());
        if (!data || data->upload(renderer_, alive_, texture->getName(), budgetBytes))
            return budgetBytes > 0 ? TextureCache::Uploaded::Whole : TextureCache::Uploaded::WholeAndFull;
        // Not all there: the budget ran out (the rest next frame), or the upload failed (logged; its draw
        // tries no more).
        return data->isUploadingFor(alive_) ? TextureCache::Uploaded::Part : TextureCache::Uploaded::Whole;
    });
}

void SdlRenderer::drawQuads(const Texture* texture, const Vertex* vertices, int quadCount) {
    if (quadCount <= 0 || !vertices) return;
    if (!recording_) {
        drawQuadsNow(texture, vertices, quadCount);
        return;
    }
    frame_.commands.push_back({Command::kQuads, texture, texture ? texture->getSerial() : 0,
                               static_cast<uint32_t>(frame_.vertices.size()),
                               static_cast<uint32_t>(quadCount), Rect()});
    frame_.vertices.insert(frame_.vertices.end(), vertices, vertices + static_cast<size_t>(quadCount) * 4);
}

void SdlRenderer::drawQuadsNow(const Texture* texture, const Vertex* vertices, int quadCount) {
    clearTarget(texture, vertices);
    if (!pending_.empty() && texture != pendingTexture_) flush();
    pendingTexture_ = texture;
    stats_.quads += quadCount;
    if (clips_.empty() || clips_.back().empty()) return;  // nothing of it can show

    const size_t first = pending_.size();
    pending_.resize(first + static_cast<size_t>(quadCount) * 4);
    const float s = viewport_.scale;
    for (size_t i = 0; i < static_cast<size_t>(quadCount) * 4; ++i) {
        const Vertex& v = vertices[i];
        SDL_Vertex& out = pending_[first + i];
        out.position.x = v.pos.x * s + viewport_.offsetX;
        out.position.y = (design_.y - v.pos.y) * s + viewport_.offsetY;
        out.color = SDL_Color{v.color.r, v.color.g, v.color.b, v.color.a};
        // SDL refuses a whole call when one coordinate strays out of [0, 1], as rounding makes them do.
        out.tex_coord.x = std::clamp(v.u, 0.0f, 1.0f);
        out.tex_coord.y = std::clamp(v.v, 0.0f, 1.0f);
    }
    for (int q = 0; q < quadCount; ++q)
        snapUpright(&pending_[first + static_cast<size_t>(q) * 4]);
    if (!texture) return;
    // Enlargement counts for quads that show: some part inside the clip.
    const Clip& clip = clips_.back();
    for (int q = 0; q < quadCount; ++q) {
        const SDL_Vertex* c = &pending_[first + static_cast<size_t>(q) * 4];
        float x0 = c[0].position.x, x1 = x0, y0 = c[0].position.y, y1 = y0;
        for (int i = 1; i < 4; ++i) {
            x0 = std::min(x0, c[i].position.x);
            x1 = std::max(x1, c[i].position.x);
            y0 = std::min(y0, c[i].position.y);
            y1 = std::max(y1, c[i].position.y);
        }
        if (x1 <= clip.x0 || x0 >= clip.x1 || y1 <= clip.y0 || y0 >= clip.y1) continue;
        stats_.maxMagnification =
            std::max(stats_.maxMagnification,
                     screenPixelsPerTexel(vertices + q * 4, static_cast<float>(texture->getPixelsWide()),
                                          static_cast<float>(texture->getPixelsHigh()), s));
    }
    // Quads far larger than the clip are drawn on their own, in their turn: what comes before them first.
    bool farLarger = false;
    for (size_t q = first; q < pending_.size() && !farLarger; q += 4)
        farLarger = isFarLarger(&pending_[q]);
    if (!farLarger) return;
    const std::vector<SDL_Vertex> added(pending_.begin() + static_cast<std::ptrdiff_t>(first),
                                        pending_.end());
    pending_.resize(first);
    for (size_t q = 0; q < added.size(); q += 4)
        if (!isFarLarger(&added[q]) || !drawFarLarger(texture, &added[q]))
            pending_.insert(pending_.end(), added.begin() + static_cast<std::ptrdiff_t>(q),
                            added.begin() + static_cast<std::ptrdiff_t>(q + 4));
}

bool SdlRenderer::isUpright(const SDL_Vertex* q) {
    return q[0].position.y == q[1].position.y && q[2].position.y == q[3].position.y &&
           q[0].position.x == q[2].position.x && q[1].position.x == q[3].position.x &&
           q[0].tex_coord.x == q[2].tex_coord.x && q[1].tex_coord.x == q[3].tex_coord.x &&
           q[0].tex_coord.y == q[1].tex_coord.y && q[2].tex_coord.y == q[3].tex_coord.y;
}

bool SdlRenderer::isFarLarger(const SDL_Vertex* q) const {
    if (!isUpright(q)) return false;
    const Clip& clip = clips_.back();
    const double area = std::abs(static_cast<double>(q[1].position.x - q[0].position.x) *
                                 static_cast<double>(q[2].position.y - q[0].position.y));
    return area > kCutArea * (clip.x1 - clip.x0) * (clip.y1 - clip.y0);
}

bool SdlRenderer::drawFarLarger(const Texture* texture, const SDL_Vertex* q) {
    const Clip& clip = clips_.back();
    const SDL_Color c = q[0].color;
    for (int i = 1; i < 4; ++i)
        if (q[i].color.r != c.r || q[i].color.g != c.g || q[i].color.b != c.b || q[i].color.a != c.a)
            return false;
    SDL_Texture* tex = sdlTextureFor(texture);
    int texelsWide = 0, texelsHigh = 0;
    if (!tex || SDL_QueryTexture(tex, nullptr, nullptr, &texelsWide, &texelsHigh) != 0) return false;
    Span x, y;
    if (!cutSpan(q[0].position.x, q[1].position.x, q[0].tex_coord.x, q[1].tex_coord.x, clip.x0, clip.x1,
                 texelsWide, x) ||
        !cutSpan(q[2].position.y, q[0].position.y, q[2].tex_coord.y, q[0].tex_coord.y, clip.y0, clip.y1,
                 texelsHigh, y))
        return false;
    if (!x.shows || !y.shows) return true;
    flush();
    const SDL_Rect src{x.src0, y.src0, x.src1 - x.src0, y.src1 - y.src0};
    const SDL_FRect dst{x.d0, y.d0, x.d1 - x.d0, y.d1 - y.d0};
    const int flip = (x.flipped ? SDL_FLIP_HORIZONTAL : 0) | (y.flipped ? SDL_FLIP_VERTICAL : 0);
    auto* data = dynamic_cast<const SdlTextureData*>(texture->getBackendData());
    SDL_SetTextureBlendMode(
        tex, data && data->isOpaque() && c.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_SetTextureColorMod(tex, c.r, c.g, c.b);
    SDL_SetTextureAlphaMod(tex, c.a);
    if (SDL_RenderCopyExF(renderer_, tex, &src, &dst, 0.0, nullptr, static_cast<SDL_RendererFlip>(flip)) == 0)
        ++stats_.drawCalls;
    else if (!geometryFailed_) {
        geometryFailed_ = true;
        log("renderer: cannot draw \"%s\": %s", texture->getName().c_str(), SDL_GetError());
    }
    // Geometry takes its colour from the vertices.
    SDL_SetTextureColorMod(tex, 255, 255, 255);
    SDL_SetTextureAlphaMod(tex, 255);
    return true;
}

void SdlRenderer::snapUpright(SDL_Vertex* q) {
    if (q[0].position.y != q[1].position.y || q[2].position.y != q[3].position.y ||
        q[0].position.x != q[2].position.x || q[1].position.x != q[3].position.x)
        return;
    // SDL's software renderer cuts an upright quad's corner and its size to whole pixels separately, so two
    // quads that meet on a fractional pixel leave a row or a column between them. Each edge goes to the
    // nearest pixel boundary instead, the same one for both quads; a quad keeps at least one pixel.
    auto snap = [](float& a, float& b) {
        const bool forward = a <= b;
        float& lo = forward ? a : b;
        float& hi = forward ? b : a;
        if (hi - lo <= 0.0f) return;
        lo = std::round(lo);
        hi = std::max(std::round(hi), lo + 1.0f);
    };
    float x0 = q[0].position.x, x1 = q[1].position.x, y0 = q[0].position.y, y1 = q[2].position.y;
    snap(x0, x1);
    snap(y0, y1);
    q[0].position = {x0, y0};
    q[1].position = {x1, y0};
    q[2].position = {x0, y1};
    q[3].position = {x1, y1};
}

void SdlRenderer::flush() {
    if (pending_.empty()) return;
    const int quads = static_cast<int>(pending_.size() / 4);
    // Quads are bottom-left, bottom-right, top-left, top-right: two triangles sharing the diagonal.
    for (int q = static_cast<int>(indices_.size() / 6); q < quads; ++q) {
        const int b = q * 4;
        indices_.insert(indices_.end(), {b, b + 1, b + 2, b + 2, b + 1, b + 3});
    }
    if (!pendingTexture_ && fillRectangles()) {
        ++stats_.drawCalls;
        pending_.clear();
        return;
    }
    SDL_Texture* tex = pendingTexture_ ? sdlTextureFor(pendingTexture_) : nullptr;
    if (!pendingTexture_) SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    if (tex) {
        // An opaque image drawn at full opacity is copied, not blended: a full-screen background takes
        // the software renderer 0.14 ms instead of 0.8.
        auto* data = dynamic_cast<const SdlTextureData*>(pendingTexture_->getBackendData());
        const bool copy = data && data->isOpaque() &&
                          std::all_of(pending_.begin(), pending_.end(),
                                      [](const SDL_Vertex& v) { return v.color.a == 255; });
        SDL_SetTextureBlendMode(tex, copy ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    }
    if (!pendingTexture_ || tex) {
        if (SDL_RenderGeometry(renderer_, tex, pending_.data(), static_cast<int>(pending_.size()),
                               indices_.data(), quads * 6) == 0)
            ++stats_.drawCalls;
        else if (!geometryFailed_) {
            // Nothing of the call shows: said once, as it would be every frame.
            geometryFailed_ = true;
            log("renderer: cannot draw %d quads of \"%s\": %s", quads,
                pendingTexture_ ? pendingTexture_->getName().c_str() : "(solid)", SDL_GetError());
        }
    }
    pending_.clear();
}

bool SdlRenderer::fillRectangles() {
    // Solid quads are mostly upright rectangles of one colour (colour layers, fades). SDL's software
    // renderer fills those as rectangles thirty times faster than as triangles, and sixty times faster
    // again when an opaque one need not blend.
    for (size_t q = 0; q < pending_.size(); q += 4) {
        const SDL_Vertex* v = &pending_[q];
        const SDL_Color c = v[0].color;
        for (int i = 1; i < 4; ++i)
            if (v[i].color.r != c.r || v[i].color.g != c.g || v[i].color.b != c.b || v[i].color.a != c.a)
                return false;
        if (v[0].position.y != v[1].position.y || v[2].position.y != v[3].position.y ||
            v[0].position.x != v[2].position.x || v[1].position.x != v[3].position.x)
            return false;
    }
    for (size_t q = 0; q < pending_.size(); q += 4) {
        const SDL_Vertex* v = &pending_[q];
        const float x0 = std::min(v[0].position.x, v[1].position.x);
        const float y0 = std::min(v[0].position.y, v[2].position.y);
        const SDL_FRect r{x0, y0, std::max(v[0].position.x, v[1].position.x) - x0,
                          std::max(v[0].position.y, v[2].position.y) - y0};
        if (v[0].color.a < 255 && blendOnSurface(r, v[0].color)) continue;
        SDL_SetRenderDrawBlendMode(renderer_, v[0].color.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
        SDL_SetRenderDrawColor(renderer_, v[0].color.r, v[0].color.g, v[0].color.b, v[0].color.a);
        SDL_RenderFillRectF(renderer_, &r);
    }
    return true;
}

bool SdlRenderer::blendOnSurface(const SDL_FRect& rect, SDL_Color c) {
    // SDL's software renderer blends a rectangle through its generic per-pixel blender, 5 ms for a fade
    // over the whole screen; on our own RGBA surface the same blend is a loop the compiler vectorises.
    if (!surface_ || surface_->format->format != SDL_PIXELFORMAT_RGBA32) return false;
    SDL_RenderFlush(renderer_);  // what is queued lands first
    // The whole pixels between the rectangle's edges (snapped to pixel boundaries already), inside the clip.
    const Clip& clip = clips_.back();
    const int left = static_cast<int>(std::lround(rect.x)), top = static_cast<int>(std::lround(rect.y));
    const int x0 = std::max(clip.x0, left);
    const int y0 = std::max(clip.y0, top);
    const int x1 = std::min(clip.x1, std::max(static_cast<int>(std::lround(rect.x + rect.w)), left + 1));
    const int y1 = std::min(clip.y1, std::max(static_cast<int>(std::lround(rect.y + rect.h)), top + 1));
    // Two channels at a time: premultiplied colour plus the pixel times (255 - alpha) / 255, rounded.
    const Uint32 keep = 255u - c.a;
    const Uint8 premultiplied[4] = {static_cast<Uint8>(c.r * c.a / 255), static_cast<Uint8>(c.g * c.a / 255),
                                    static_cast<Uint8>(c.b * c.a / 255), c.a};
    Uint32 add;
    std::memcpy(&add, premultiplied, 4);  // the pixels' byte order, whatever the machine's
    auto scale = [keep](Uint32 pair) {
        pair *= keep;
        return ((pair + 0x00800080u + ((pair >> 8) & 0x00ff00ffu)) >> 8) & 0x00ff00ffu;
    };
    for (int y = y0; y < y1; ++y) {
        auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(surface_->pixels) + y * surface_->pitch);
        for (int x = x0; x < x1; ++x) {
            const Uint32 p = row[x];
            row[x] = add + (scale(p & 0x00ff00ffu) | scale((p >> 8) & 0x00ff00ffu) << 8);
        }
    }
    return true;
}

void SdlRenderer::applyClip() {
    const Clip& c = clips_.back();
    SDL_Rect r{c.x0, c.y0, std::max(0, c.x1 - c.x0), std::max(0, c.y1 - c.y0)};
    SDL_RenderSetClipRect(renderer_, &r);
}

void SdlRenderer::pushClip(const Rect& designRect) {
    if (recording_)
        frame_.commands.push_back({Command::kPushClip, nullptr, 0, 0, 0, designRect});
    else
        pushClipNow(designRect);
}

void SdlRenderer::popClip() {
    if (recording_)
        frame_.commands.push_back({Command::kPopClip, nullptr, 0, 0, 0, Rect()});
    else
        popClipNow();
}

void SdlRenderer::pushClipNow(const Rect& designRect) {
    clearTarget(nullptr, nullptr);
    flush();
    Clip c{pixelX(designRect.getMinX()), pixelY(designRect.getMaxY()), pixelX(designRect.getMaxX()),
           pixelY(designRect.getMinY())};
    if (!clips_.empty()) {
        const Clip& top = clips_.back();
        c = {std::max(c.x0, top.x0), std::max(c.y0, top.y0), std::min(c.x1, top.x1), std::min(c.y1, top.y1)};
    }
    clips_.push_back(c);
    if (!c.empty()) applyClip();
}

void SdlRenderer::popClipNow() {
    clearTarget(nullptr, nullptr);
    flush();
    if (clips_.size() > 1) clips_.pop_back();
    if (!clips_.empty() && !clips_.back().empty()) applyClip();
}

void SdlRenderer::endFrame() {
    if (recording_) {
        recording_ = false;
        if (lastValid_ && frame_ == last_) {
            // The target shows this frame already; the stats stay those it was drawn with.
            skipPresent_ = true;
            return;
        }
        std::swap(frame_, last_);
        lastValid_ = true;
        beginDrawing(last_.clear);
        for (const Command& c : last_.commands) {
            switch (c.kind) {
                case Command::kQuads:
                    drawQuadsNow(c.texture, &last_.vertices[c.first], static_cast<int>(c.count));
                    break;
                case Command::kPushClip:
                    pushClipNow(c.clip);
                    break;
                case Command::kPopClip:
                    popClipNow();
                    break;
            }
        }
    }
    clearTarget(nullptr, nullptr);
    flush();
    ++drawnFrames_;
}

void SdlRenderer::present() {
    if (skipPresent_) return;
    SDL_RenderPresent(renderer_);
}

Color4B SdlRenderer::readPixel(int x, int y) const {
    if (!surface_ || x < 0 || y < 0 || x >= surface_->w || y >= surface_->h) return Color4B(0, 0, 0, 0);
    const auto* row = static_cast<const Uint8*>(surface_->pixels) + y * surface_->pitch;
    Uint32 p = reinterpret_cast<const Uint32*>(row)[x];
    Uint8 r, g, b, a;
    SDL_GetRGBA(p, surface_->format, &r, &g, &b, &a);
    return Color4B(r, g, b, a);
}

bool SdlRenderer::savePng(const std::string& path) const {
    if (!surface_) {
        log("renderer: a window's frame cannot be saved as \"%s\"", path.c_str());
        return false;
    }
    if (IMG_SavePNG(surface_, path.c_str()) != 0) {
        log("renderer: cannot write \"%s\": %s", path.c_str(), IMG_GetError());
        return false;
    }
    return true;
}

}  // namespace engine
