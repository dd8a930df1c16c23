#include "engine/renderer.h"

namespace engine {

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
    if (pending_ && texture != pendingTexture_) flush();
    pending_ = true;
    pendingTexture_ = texture;
    stats_.quads += quadCount;
    for (int q = 0; q < quadCount; ++q) {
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
