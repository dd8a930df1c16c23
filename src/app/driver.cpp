#include "app/driver.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <istream>
#include <ostream>
#include <sstream>
#include <vector>

#include "app/driver_command.h"
#include "app/game_app.h"
#include "engine/audio_engine.h"
#include "engine/desktop_host.h"
#include "engine/director.h"
#include "engine/log.h"
#include "engine/settings_store.h"
#include "scene/game_state.h"

namespace app {
namespace {

std::string fmt(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

// The scene layer the game works in: the incoming scene's during a fade.
engine::Node* sceneLayer() {
    engine::Director* d = engine::Director::getInstance();
    engine::Scene* s = d->isInTransition() ? d->getTransition()->getInScene() : d->getRunningScene();
    if (!s || s->getChildrenCount() == 0) return nullptr;
    return s->getChildren().front().get();
}

void dumpTree(const engine::Node* n, int depth, std::ostream& out) {
    out << std::string(static_cast<size_t>(depth) * 2, ' ') << Driver::describeNode(n) << "\n";
    for (const auto& c : n->getChildren())
        dumpTree(c.get(), depth + 1, out);
}

}  // namespace

Driver::Driver(GameApp& game, engine::host::DesktopHost& host, Hooks hooks)
    : game_(game), host_(host), hooks_(std::move(hooks)) {}

std::string Driver::describeNode(const engine::Node* n) {
    engine::Vec2 world =
        n->getParent() ? n->getParent()->convertToWorldSpace(n->getPosition()) : n->getPosition();
    std::ostringstream o;
    o << "node tag=" << n->getTag() << " class=" << n->getDescription()
      << " visible=" << (n->isVisible() ? 1 : 0) << " x=" << fmt(n->getPositionX())
      << " y=" << fmt(n->getPositionY()) << " sx=" << fmt(n->getScaleX()) << " sy=" << fmt(n->getScaleY())
      << " rot=" << fmt(n->getRotation()) << " opacity=" << static_cast<int>(n->getOpacity())
      << " wx=" << fmt(world.x) << " wy=" << fmt(world.y);
    return o.str();
}

void Driver::run(std::istream& in, std::ostream& out) {
    for (std::string line; std::getline(in, line);) {
        bool more = execute(line, out);
        out.flush();
        if (!more) return;
    }
}

bool Driver::execute(const std::string& line, std::ostream& out) {
    DriverCommand c;
    std::string error;
    if (!parseDriverCommand(line, c, error)) {
        out << "error: " << error << "\n";
        return true;
    }
    using K = DriverCommand::Kind;
    engine::Director* director = engine::Director::getInstance();
    auto fail = [&out](const std::string& why) {
        out << "error: " << why << "\n";
        return true;
    };
    switch (c.kind) {
        case K::Step:
            hooks_.step(c.frames, c.dt);
            break;
        case K::Touch:
            director->getTouchDispatcher()->queue(c.phase, c.id, engine::Vec2(c.x, c.y));
            break;
        case K::State:
            out << "state " << lib::SingletonGameState::getInstance()->state() << "\n";
            break;
        case K::Scene: {
            engine::Node* layer = sceneLayer();
            out << "scene " << (layer ? layer->getDescription() : std::string("none"))
                << " kind=" << lib::SingletonChangeScene::getInstance()->getSceneKind()
                << " transition=" << (director->isInTransition() ? 1 : 0)
                << " depth=" << director->getSceneStackDepth() << "\n";
            break;
        }
        case K::Tree: {
            engine::Node* layer = sceneLayer();
            if (!layer) return fail("no scene");
            dumpTree(layer, 0, out);
            break;
        }
        case K::Node: {
            engine::Node* n = sceneLayer();
            if (!n) return fail("no scene");
            for (int tag : c.tags) {
                n = n->getChildByTag(tag);
                if (!n) return fail("node: no node with tag " + std::to_string(tag) + " there");
            }
            out << describeNode(n) << "\n";
            break;
        }
        case K::Save: {
            std::string text;
            if (engine::SettingsStore::getInstance()->getStoredText(c.key, text))
                out << "save " << c.key << "=" << text << "\n";
            else
                out << "save " << c.key << " missing\n";
            break;
        }
        case K::SaveSet: {
            engine::SettingsStore* store = engine::SettingsStore::getInstance();
            switch (c.type) {
                case DriverCommand::ValueType::Int:
                    store->setIntegerForKey(c.key, c.intValue);
                    break;
                case DriverCommand::ValueType::Float:
                    store->setFloatForKey(c.key, c.floatValue);
                    break;
                case DriverCommand::ValueType::Bool:
                    store->setBoolForKey(c.key, c.boolValue);
                    break;
                case DriverCommand::ValueType::String:
                    store->setStringForKey(c.key, c.text);
                    break;
            }
            if (!store->flush()) return fail("save-set: the store could not be written");
            break;
        }
        case K::Log:
        case K::Host:
        case K::Audio: {
            std::vector<std::string> lines = c.kind == K::Log ? engine::takeLog()
                                             : c.kind == K::Host
                                                 ? host_.takeCalls()
                                                 : engine::AudioEngine::getInstance()->takeJournal();
            for (const std::string& l : lines)
                out << l << "\n";
            break;
        }
        case K::Screenshot:
            if (!hooks_.screenshot || !hooks_.screenshot(c.text))
                return fail("screenshot: could not write " + c.text);
            break;
        case K::Render: {
            if (!hooks_.render) return fail("render: nothing is drawn here");
            const engine::HeadlessHost::RenderTally t = hooks_.render();
            char magnification[32];
            std::snprintf(magnification, sizeof magnification, "%.3f", t.maxMagnification);
            out << "render frames=" << t.frames << " calls=" << t.drawCalls << " quads=" << t.quads
                << " max_magnification=" << magnification << " texture_bytes=" << t.peakTextureBytes << "\n";
            break;
        }
        case K::Background:
            game_.applicationDidEnterBackground();
            break;
        case K::Foreground:
            game_.applicationWillEnterForeground();
            break;
        case K::Quit:
            out << "ok\n";
            return false;
    }
    out << "ok\n";
    return !director->isEnded();
}

}  // namespace app
