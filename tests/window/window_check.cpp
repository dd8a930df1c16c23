// Opens the desktop window over a test card and logs every touch the scene receives, with its design
// coordinates, so a script can resize the window, click it and check where the clicks landed.
//   window_check [--seconds S]    ends after S seconds (default 30), on Escape, or when the window closes
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/application.h"
#include "engine/desktop_window.h"
#include "engine/director.h"
#include "engine/label.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/touch.h"

namespace {

using namespace engine;

// Layer that turns what reaches the scene into log lines. The three touch callbacks share report,
// and watchFrame adds the frame size and viewport, so a script can relate a window position to the
// design coordinates logged for it.
class TouchCard : public Layer {
  public:
    static RefPtr<TouchCard> create() { return createWithInit<TouchCard>(); }
    void onTouchesBegan(const std::vector<Touch*>& ts) override { report("began", ts); }
    void onTouchesMoved(const std::vector<Touch*>& ts) override { report("moved", ts); }
    void onTouchesEnded(const std::vector<Touch*>& ts) override { report("ended", ts); }
    void watchFrame(float) {
        Size f = Director::getInstance()->getFrameSize();
        // Runs on every frame, so it returns early unless the size changed; a resize gives one
        // line, not one per frame.
        if (f == frame_) return;
        frame_ = f;
        const Viewport& v = Director::getInstance()->getViewport();
        log("check: frame %gx%g scale %.4f offset %.1f %.1f", f.x, f.y, v.scale, v.offsetX, v.offsetY);
    }

  private:
    void report(const char* phase, const std::vector<Touch*>& ts) {
        // Writes a line for each touch, so several touches delivered together can be told apart by
        // id.
        for (Touch* t : ts)
            log("check: touch %s id %d at %.1f %.1f", phase, t->getId(), t->getLocation().x,
                t->getLocation().y);
    }
    Size frame_;
};

// Builds the test card once the application has launched, and ends the director on Escape or when
// the time is up.
class CheckApp : public Application {
  public:
    explicit CheckApp(float seconds) : seconds_(seconds) {}

    bool applicationDidFinishLaunching() override {
        Director* d = Director::getInstance();
        d->setAnimationInterval(1.0 / 60.0);
        d->setDesignResolutionSize(640, 1136, ResolutionPolicy::SHOW_ALL);
        RefPtr<Scene> scene = Scene::create();
        scene->addChild(ColorLayer::create(Color4B(40, 60, 110, 255)).get());
        // Corner marks show that the whole design area is visible.
        for (Vec2 corner : {Vec2(0, 0), Vec2(600, 0), Vec2(0, 1096), Vec2(600, 1096)}) {
            // The marks are 40 units wide and high, so those placed at 600 and 1096 end exactly at
            // 640 and 1136, the far edges of the design area.
            RefPtr<ColorLayer> mark = ColorLayer::create(Color4B(250, 250, 250, 255), 40, 40);
            mark->setPosition(corner);
            scene->addChild(mark.get());
        }
        RefPtr<ColorLayer> cross = ColorLayer::create(Color4B(240, 120, 30, 255), 20, 20);
        // The 20-unit square covers 310 to 330 and 558 to 578, which centres it on 320, 568, the
        // middle of the design area.
        cross->setPosition(310, 558);
        scene->addChild(cross.get());
        RefPtr<Label> title = Label::create("window check 640 x 1136", Label::kDefaultBoldFont, 40);
        title->setPosition(320, 760);
        scene->addChild(title.get());

        RefPtr<TouchCard> card = TouchCard::create();
        card->setTouchEnabled(true);
        card->schedule(&TouchCard::watchFrame);
        // The timer is scheduled on the card under the key "timeout", and ends the director in the
        // same way as Escape does.
        card->scheduleOnce([](float) { Director::getInstance()->end(); }, "timeout", seconds_);
        scene->addChild(card.get());
        d->runWithScene(scene.get());
        return true;
    }
    void applicationDidEnterBackground() override { log("check: background"); }
    void applicationWillEnterForeground() override { log("check: foreground"); }
    void onKeyDown(Key key) override {
        log("check: key %s", keyName(key));
        if (key == Key::Escape) Director::getInstance()->end();
    }

  private:
    float seconds_;
};

}  // namespace

int main(int argc, char** argv) {
    float seconds = 30;
    for (int i = 1; i < argc; ++i) {
        // A "--seconds" with no value after it fails this test and gets the usage text and status
        // 2, like an unknown option.
        if (std::strcmp(argv[i], "--seconds") == 0 && i + 1 < argc) {
            // Advances i past the value, so the loop does not take it for an option.
            seconds = std::strtof(argv[++i], nullptr);
        } else {
            std::fprintf(stderr, "usage: window_check [--seconds S]\n");
            return 2;
        }
    }
    DesktopOptions options;
    options.title = "Hoop Streak window check";
    CheckApp app(seconds);
    int code = runDesktop(app, options);
    // Logged after the window loop has returned, so a script reading the log can see the run end
    // and with which code.
    log("check: exit %d", code);
    return code;
}
