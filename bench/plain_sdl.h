// What a plain SDL program would do to draw the frame our renderer draws, and the side-by-side measurement
// of the two on one SDL renderer (software headless, or a window's OpenGL one).
#pragma once

#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>

#include <functional>
#include <vector>

#include "engine/ref.h"
#include "engine/renderer.h"
#include "engine/sdl_renderer.h"
#include "engine/texture.h"

namespace bench {

// The running scene's quads, recorded once: per quad its SDL texture, its four vertices in pixels and the
// clip it was drawn under.
class PlainSdlFrame {
  public:
    void record(engine::SdlRenderer& renderer);
    // Clear, one SDL_RenderGeometry per quad, a clip change where the clip changes, present. The number of
    // geometry calls that succeeded.
    int draw(engine::SdlRenderer& renderer) const;
    size_t quads() const { return quads_.size(); }

  private:
    struct Quad {
        SDL_Texture* texture;
        SDL_Vertex v[4];
        SDL_Rect clip;
    };
    std::vector<Quad> quads_;
};

// Our renderer drawing the running scene, then the plain SDL frame, in turn within each iteration so the
// ratio is taken under the same conditions. `finish` waits until the target has really drawn a frame (a
// GPU works behind the calls); null when presenting is enough.
void compareWithPlainSdl(benchmark::State& state, engine::SdlRenderer& renderer,
                         const std::function<engine::Renderer::Stats()>& drawEngine,
                         const std::function<void()>& finish = {});

// The game's heaviest frame as the running scene: a full-screen background and 60 sprites (40 over ten
// textures, rotated, scaled, tinted and translucent; 20 digit cells of one strip in a batch). The textures
// it draws, which must outlive it.
std::vector<engine::RefPtr<engine::Texture>> runHeaviestScene();

}  // namespace bench
