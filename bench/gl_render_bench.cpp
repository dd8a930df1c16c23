// Drawing through the OpenGL renderers a desktop window uses (SDL's "opengl" and "opengles2"), in a real
// window: a frame of play and the heaviest frame, our renderer against plain SDL drawing the same quads on
// the same renderer. Without DISPLAY a private Xvfb is started for the run; when no display can be had the
// benchmarks are skipped with the reason.
#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/director.h"
#include "engine/log.h"
#include "engine/sdl_renderer.h"
#include "headless_game.h"
#include "plain_sdl.h"

extern char** environ;

namespace {

using namespace engine;

// A virtual display for the whole run, started on first need and ended at exit.
class VirtualDisplay {
  public:
    // True when there is a display; otherwise `why` says what failed.
    static bool ensure(std::string& why) {
        static VirtualDisplay display;
        why = display.why_;
        return display.ok_;
    }
    ~VirtualDisplay() {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }

  private:
    VirtualDisplay() {
        if (const char* d = getenv("DISPLAY"); d && *d) {
            ok_ = true;
            return;
        }
        int fds[2];
        if (pipe(fds) != 0) {
            why_ = "no pipe for Xvfb";
            return;
        }
        // Xvfb picks a free display number and writes it to the pipe when it is ready for clients.
        std::string fd = std::to_string(fds[1]);
        const char* argv[] = {"Xvfb",         "-displayfd", fd.c_str(), "-screen", "0",
                              "1280x1200x24", "-nolisten",  "tcp",      nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        const int rc = posix_spawnp(&pid_, "Xvfb", &actions, nullptr, const_cast<char**>(argv), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        if (rc != 0) {
            pid_ = 0;
            close(fds[0]);
            why_ = "DISPLAY is not set and Xvfb cannot be started (is the xvfb package installed?)";
            return;
        }
        char number[16] = {};
        pollfd p{fds[0], POLLIN, 0};
        const ssize_t n = poll(&p, 1, 10000) == 1 ? read(fds[0], number, sizeof number - 1) : -1;
        close(fds[0]);
        if (n <= 0) {
            why_ = "Xvfb did not report a display within 10 s";
            return;
        }
        setenv("DISPLAY", (":" + std::to_string(std::atoi(number))).c_str(), 1);
        ok_ = true;
    }
    pid_t pid_ = 0;
    bool ok_ = false;
    std::string why_;
};

// A 640 x 1136 window on the display with SDL's renderer of one name, as the desktop window makes it.
class GlWindow {
  public:
    // Null with `why` set when the display, the window or that renderer cannot be had.
    static std::unique_ptr<GlWindow> open(const char* driver, std::string& why) {
        if (!VirtualDisplay::ensure(why)) return nullptr;
        std::unique_ptr<GlWindow> w(new GlWindow());
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            why = std::string("no video: ") + SDL_GetError();
            return nullptr;
        }
        w->video_ = true;
        w->window_ = SDL_CreateWindow("bench", 0, 0, 640, 1136, SDL_WINDOW_OPENGL);
        if (!w->window_) {
            why = std::string("no window: ") + SDL_GetError();
            return nullptr;
        }
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, driver);
        w->renderer_ = SdlRenderer::createForWindow(w->window_);
        SDL_ResetHint(SDL_HINT_RENDER_DRIVER);
        if (!w->renderer_ || w->renderer_->getName() != driver) {
            why = std::string("no \"") + driver + "\" renderer on this display";
            return nullptr;
        }
        // Presenting only queues the frame; glFinish waits until it has been drawn.
        w->finish_ = reinterpret_cast<void (*)()>(SDL_GL_GetProcAddress("glFinish"));
        return w;
    }
    ~GlWindow() {
        renderer_.reset();
        if (window_) SDL_DestroyWindow(window_);
        if (video_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    SdlRenderer& renderer() { return *renderer_; }
    void finish() {
        if (finish_) finish_();
    }
    // The running scene through our renderer, as the desktop window draws a frame.
    Renderer::Stats draw() {
        Director* d = Director::getInstance();
        const Size px = renderer_->getOutputSize();
        d->setFrameSize(px.x, px.y);
        renderer_->setViewport(d->getViewport(), d->getDesignResolutionSize());
        renderer_->beginFrame(Color4B(0, 0, 0, 255));
        d->drawScene(*renderer_);
        renderer_->endFrame();
        renderer_->present();
        return renderer_->getStats();
    }

  private:
    GlWindow() = default;
    bool video_ = false;
    SDL_Window* window_ = nullptr;
    std::unique_ptr<SdlRenderer> renderer_;
    void (*finish_)() = nullptr;
};

const char* const kDrivers[] = {"opengl", "opengles2"};

void compareOnWindow(benchmark::State& state, GlWindow& w) {
    w.draw();  // textures uploaded before timing
    bench::compareWithPlainSdl(
        state, w.renderer(), [&] { return w.draw(); }, [&] { w.finish(); });
}

// The window for the benchmark's driver; null (the benchmark skipped, saying why) when there is none.
std::unique_ptr<GlWindow> openOrSkip(benchmark::State& state) {
    const char* driver = kDrivers[state.range(0)];
    state.SetLabel(driver);
    std::string why;
    std::unique_ptr<GlWindow> w = GlWindow::open(driver, why);
    if (!w) state.SkipWithError(("skipped: " + why).c_str());
    return w;
}

// A frame of play, held still so both sides draw the same quads.
void BM_GlPlayFrameRatio(benchmark::State& state) {
    std::unique_ptr<GlWindow> w = openOrSkip(state);
    if (!w) return;
    std::string dir = bench::makeTempDir();
    {
        bench::Game game(dir);
        if (!game.startPlay()) {
            state.SkipWithError("the run did not start");
        } else {
            game.host->step(60);
            compareOnWindow(state, *w);
        }
    }
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_GlPlayFrameRatio)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);

void BM_GlHeaviestFrameRatio(benchmark::State& state) {
    std::unique_ptr<GlWindow> w = openOrSkip(state);
    if (!w) return;
    Director::resetInstance();
    setLogToStderr(false);
    {
        std::vector<RefPtr<Texture>> textures = bench::runHeaviestScene();
        compareOnWindow(state, *w);
    }
    Director::resetInstance();
}
BENCHMARK(BM_GlHeaviestFrameRatio)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);

}  // namespace
