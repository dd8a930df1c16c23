// The director: the scene stack, scene changes (applied at one point of the frame), the frame step, the
// design resolution and the managers every node uses.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/action_manager.h"
#include "engine/geometry.h"
#include "engine/node.h"
#include "engine/scheduler.h"
#include "engine/touch.h"

namespace engine {

class Renderer;

enum class ResolutionPolicy { SHOW_ALL };
enum class Projection { _2D, _3D };

// How the design area sits in a window's drawable pixels (show-all: scaled to fit, centred, borders).
struct Viewport {
    float scale = 1.0f;
    float offsetX = 0.0f;  // pixels from the drawable's left edge to the design area
    float offsetY = 0.0f;  // pixels from the drawable's top edge to the design area
    float width = 0.0f;    // design area in pixels
    float height = 0.0f;

    // Drawable pixel (origin top left) to design units (origin bottom left); unclamped, so points in the
    // borders map outside the design area.
    Vec2 pixelToDesign(Vec2 pixel, Size designSize) const;
    Vec2 designToPixel(Vec2 design, Size designSize) const;
};

// Shows the outgoing scene while a colour fades in over the first half, then the incoming one while it
// fades out. The director runs both scenes meanwhile.
class TransitionFade : public Scene {
  public:
    enum class Mode { Replace, Push };
    static RefPtr<TransitionFade> create(float duration, Scene* incoming, Scene* outgoing, Mode mode,
                                         Color3B color = Color3B::BLACK);
    std::string getDescription() const override { return "TransitionFade"; }
    Scene* getInScene() const { return in_.get(); }
    Scene* getOutScene() const { return out_.get(); }
    Mode getMode() const { return mode_; }
    float getDuration() const { return duration_; }
    double getElapsed() const { return elapsed_; }
    void advance(float dt) { elapsed_ += dt; }
    bool isFinished() const { return elapsed_ + Scheduler::kTimeEpsilon >= duration_; }
    // Opacity of the fade colour now, in [0, 1].
    float getFadeOpacity() const;

    void visit(Renderer& renderer, const AffineTransform& parentTransform, float parentOpacity) override;

  private:
    RefPtr<Scene> in_, out_;
    Mode mode_ = Mode::Replace;
    float duration_ = 0.0f;
    double elapsed_ = 0.0;
    Color3B color_;
};

class Director {
  public:
    static Director* getInstance();
    // Ends every scene and starts a fresh director (tests).
    static void resetInstance();

    Scheduler* getScheduler() { return &scheduler_; }
    ActionManager* getActionManager() { return &actionManager_; }
    TouchDispatcher* getTouchDispatcher() { return &touches_; }

    // --- frame loop -------------------------------------------------------------------------------
    void setAnimationInterval(double seconds) { interval_ = seconds; }
    double getAnimationInterval() const { return interval_; }
    // One frame: touches, actions, scheduled callbacks, then requested scene changes. Negative or
    // non-finite dt counts as 0. Does nothing while the loop is stopped.
    void mainLoop(float dt);
    // The first frame after a restart has dt 0.
    void stopAnimation();
    void startAnimation();
    bool isAnimating() const { return animating_; }
    uint64_t getTotalFrames() const { return frames_; }
    // The program should end (the frame loop of the desktop checks it).
    void end() { ended_ = true; }
    bool isEnded() const { return ended_; }
    // Called at the end of each frame that ran (the application's run recording looks at the flow there).
    void setFrameEndHook(void (*hook)()) { frameEndHook_ = hook; }

    // --- scenes -----------------------------------------------------------------------------------
    // The first scene; runs at once.
    void runWithScene(Scene* scene);
    // Requests, carried out at the end of the frame in the order made. A fade of 0 switches at once.
    void replaceScene(Scene* scene, float fadeSeconds = 0.0f, Color3B fadeColor = Color3B::BLACK);
    void pushScene(Scene* scene, float fadeSeconds = 0.0f, Color3B fadeColor = Color3B::BLACK);
    void popScene();
    // Carries out the requests now, as the end of the frame would (a replay starts where a recorded run
    // began: its scene requested in the frame before the first recorded one).
    void applyPendingChanges();
    // The transition while one runs, else the scene on top of the stack.
    Scene* getRunningScene() const { return running_.get(); }
    TransitionFade* getTransition() const { return transition_.get(); }
    bool isInTransition() const { return transition_ != nullptr; }
    // Scenes on the stack (a pushed scene counts once its push is carried out).
    size_t getSceneStackDepth() const { return stack_.size(); }

    // --- screen -----------------------------------------------------------------------------------
    void setDesignResolutionSize(float width, float height, ResolutionPolicy policy);
    Size getDesignResolutionSize() const { return design_; }
    // With show-all the visible size is the design size.
    Size getVisibleSize() const { return design_; }
    Vec2 getVisibleOrigin() const { return Vec2(); }
    Size getWinSize() const { return design_; }
    // The drawable's size in pixels (window or offscreen surface).
    void setFrameSize(float widthPixels, float heightPixels);
    Size getFrameSize() const { return frame_; }
    const Viewport& getViewport() const { return viewport_; }

    void setDisplayStats(bool on) { displayStats_ = on; }
    bool isDisplayStats() const { return displayStats_; }
    void setDepthTest(bool on) { depthTest_ = on; }
    bool isDepthTest() const { return depthTest_; }
    void setProjection(Projection p) { projection_ = p; }
    Projection getProjection() const { return projection_; }

    // Draws the running scene (the caller begins and ends the renderer's frame).
    void drawScene(Renderer& renderer);

  private:
    Director();
    ~Director();
    Director(const Director&) = delete;

    struct Request {
        enum class Kind { Replace, Push, Pop } kind;
        RefPtr<Scene> scene;
        float fade;
        Color3B color;
    };
    void applyRequests();
    void apply(const Request& r);
    void finishTransition();
    void purge();
    void computeViewport();

    Scheduler scheduler_;
    ActionManager actionManager_;
    TouchDispatcher touches_;

    std::vector<RefPtr<Scene>> stack_;
    RefPtr<Scene> running_;
    RefPtr<TransitionFade> transition_;
    std::vector<Request> requests_;

    double interval_ = 1.0 / 60.0;
    bool animating_ = true;
    bool nextDtZero_ = false;
    bool ended_ = false;
    bool sceneChanged_ = false;  // a scene change was carried out this frame
    uint64_t frames_ = 0;
    void (*frameEndHook_)() = nullptr;

    // Until the application sets a design resolution, the frame's pixels stand in for design units.
    Size design_;
    Size frame_;
    bool designSet_ = false;
    Viewport viewport_;
    bool displayStats_ = false;
    bool depthTest_ = false;
    Projection projection_ = Projection::_2D;
};

}  // namespace engine
