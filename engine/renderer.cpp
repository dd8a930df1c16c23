/*
 * Measures how far a textured quad is enlarged on screen, and implements a renderer that records
 * quads instead of drawing them. Quads of one texture gather in a pending batch, which a change of
 * texture or clip, or the end of the frame, closes as one draw call.
 */
#include "engine/renderer.h"

#include <algorithm>
#include <cmath>

#include "engine/texture.h"

namespace engine {

float screenPixelsPerTexel(const Vertex q[4], float texelsWide, float texelsHigh, float pixelsPerUnit) {
    auto along = [&](const Vertex& a, const Vertex& b) {
        // A quad 100 units wide that spans 50 texels, at 2 pixels per unit, gives 100 * 2 / 50 =
        // 4.
        const float texels = std::hypot((b.u - a.u) * texelsWide, (b.v - a.v) * texelsHigh);
        return texels > 1e-4f ? (b.pos - a.pos).length() * pixelsPerUnit / texels : 0.0f;
    };
    return std::max(along(q[0], q[1]), along(q[0], q[2]));
}

void NullRenderer::beginFrame(Color4B) {
    stats_ = {};
    quads_.clear();
    clips_.clear();
    pending_ = false;
}

void NullRenderer::flush() {
    if (pending_) ++stats_.drawCalls;
    pending_ = false;
}

void NullRenderer::drawQuads(const Texture* texture, const Vertex* vertices, int quadCount) {
    if (quadCount <= 0) return;
    // A null texture is a valid batch of solid quads, so pending_ and not the pointer tells
    // whether one is open.
    if (pending_ && texture != pendingTexture_) flush();
    pending_ = true;
    pendingTexture_ = texture;
    stats_.quads += quadCount;
    for (int q = 0; q < quadCount; ++q) {
        if (texture)
            stats_.maxMagnification =
                std::max(stats_.maxMagnification,
                         screenPixelsPerTexel(vertices + q * 4, static_cast<float>(texture->getPixelsWide()),
                                              static_cast<float>(texture->getPixelsHigh()), pixelsPerUnit_));
        DrawnQuad d{texture, {}, !clips_.empty(), clips_.empty() ? Rect() : clips_.back()};
        for (int i = 0; i < 4; ++i)
            d.corners[i] = vertices[q * 4 + i];
        quads_.push_back(d);
    }
}

void NullRenderer::pushClip(const Rect& designRect) {
    flush();
    clips_.push_back(clips_.empty() ? designRect : clips_.back().intersection(designRect));
}

void NullRenderer::popClip() {
    flush();
    if (!clips_.empty()) clips_.pop_back();
}

void NullRenderer::endFrame() {
    flush();
}

}  // namespace engine
