/*
 * Runs the application without a window: init sets up the image loader and the offscreen renderer,
 * start launches the application, and step advances the director by a caller-chosen dt. Drawing is
 * separate from stepping, and both go through the shared Director, so the scene drawn is whatever
 * the last step left there. Each draw adds its cost to a tally that takeRenderTally hands over and
 * restarts.
 */
#include "engine/headless_host.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

#include "engine/application.h"
#include "engine/director.h"
#include "engine/log.h"
#include "engine/quit_signals.h"
#include "engine/save_notice.h"
#include "engine/sdl_renderer.h"
#include "engine/texture.h"

namespace engine {

HeadlessHost::HeadlessHost(int widthPixels, int heightPixels) : width_(widthPixels), height_(heightPixels) {}

HeadlessHost::~HeadlessHost() {
    TextureCache* cache = TextureCache::getInstance();
    // The cache holds a pointer to this object's member, which is about to die. A loader installed
    // later by someone else is left alone.
    if (cache->getLoader() == &loader_) cache->setLoader(nullptr);
}

bool HeadlessHost::init() {
    // Images decode without a renderer, so the loader goes in even when the renderer fails.
    TextureCache::getInstance()->setLoader(&loader_);
    renderer_ = SdlRenderer::createOffscreen(width_, height_);
    if (!renderer_) {
        log("headless: no offscreen renderer; frames run but nothing is drawn");
        return false;
    }
    Director::getInstance()->setFrameSize(static_cast<float>(width_), static_cast<float>(height_));
    return true;
}

bool HeadlessHost::start(Application& app) {
    app_ = &app;
    background_ = false;
    if (!app.applicationDidFinishLaunching()) {
        log("headless: the application did not start");
        return false;
    }
    return true;
}

void HeadlessHost::enterBackground() {
    // The flag lets repeated calls through only once per change, and nothing is passed on before
    // start.
    if (!app_ || background_) return;
    background_ = true;
    app_->applicationDidEnterBackground();
}

void HeadlessHost::enterForeground() {
    if (!app_ || !background_) return;
    background_ = false;
    app_->applicationWillEnterForeground();
}

void HeadlessHost::step(int frames, float dt) {
    Director* d = Director::getInstance();
    using Clock = std::chrono::steady_clock;
    auto seconds = [] { return std::chrono::duration<double>(Clock::now().time_since_epoch()).count(); };
    // Checked before each frame, so a quit in the middle of a long run skips the frames that
    // remain.
    for (int i = 0; i < frames && !d->isEnded() && !QuitSignals::received(); ++i) {
        // The game still gets the dt asked for: only the wall clock waits, so runs stay reproducible.
        if (pacer_) {
            // Set on every frame because dt may differ from the interval the pacer was made with.
            pacer_->setInterval(dt);
            pacer_->beginFrame(seconds());
        }
        d->mainLoop(dt);
        if (drawEveryFrame_) draw();
        if (pacer_) {
            // Measured after the drawing, so the time a frame took to run and draw counts towards
            // its interval.
            if (const double wait = pacer_->waitFrom(seconds()); wait > 0)
                std::this_thread::sleep_for(std::chrono::duration<double>(wait));
        }
    }
}

Renderer::Stats HeadlessHost::draw() {
    if (!renderer_) return {};
    Director* d = Director::getInstance();
    // The director may have been reset since init (tests); the surface is what it draws on.
    d->setFrameSize(static_cast<float>(width_), static_cast<float>(height_));
    // The viewport is read only after setFrameSize above, so that it matches this surface.
    renderer_->setViewport(d->getViewport(), d->getDesignResolutionSize());
    renderer_->beginFrame(clear_);
    d->drawScene(*renderer_);
    // Comes after the scene so that the notice lies on top of it.
    drawSaveNotice(*renderer_);
    renderer_->endFrame();
    renderer_->present();
    const Renderer::Stats stats = renderer_->getStats();
    ++tally_.frames;
    tally_.drawCalls += stats.drawCalls;
    tally_.quads += stats.quads;
    tally_.maxMagnification = std::max(tally_.maxMagnification, stats.maxMagnification);
    return stats;
}

HeadlessHost::RenderTally HeadlessHost::takeRenderTally() {
    RenderTally t = tally_;
    t.peakTextureBytes = Texture::getPeakBytes();
    tally_ = {};
    // Restarts the peak together with the tally, so both cover the same stretch of frames.
    Texture::resetPeakBytes();
    return t;
}

bool HeadlessHost::screenshot(const std::string& path) {
    if (!renderer_) {
        log("headless: no renderer; screenshot \"%s\" not written", path.c_str());
        return false;
    }
    // This is a full frame of its own and counts in the tally.
    draw();
    return renderer_->savePng(path);
}

Color4B HeadlessHost::readPixel(int x, int y) const {
    return renderer_ ? renderer_->readPixel(x, y) : Color4B(0, 0, 0, 0);
}

Color4B HeadlessHost::readDesignPixel(Vec2 design) const {
    Director* d = Director::getInstance();
    Vec2 p = d->getViewport().designToPixel(design, d->getDesignResolutionSize());
    // Floor rather than a plain cast, which rounds towards zero: -0.5 must become -1, outside the
    // surface, and not pixel 0.
    return readPixel(static_cast<int>(std::floor(p.x)), static_cast<int>(std::floor(p.y)));
}

}  // namespace engine
