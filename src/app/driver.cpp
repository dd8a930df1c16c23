#include "app/driver.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <istream>
#include <ostream>
#include <sstream>
#include <vector>

#include "app/game_app.h"
#include "engine/audio_engine.h"
#include "engine/desktop_host.h"
#include "engine/director.h"
#include "engine/log.h"
#include "engine/settings_store.h"
#include "scene/game_state.h"

namespace app {
namespace {

std::vector<std::string> split(const std::string& line) {
    std::vector<std::string> words;
    std::istringstream in(line);
    for (std::string w; in >> w;)
        words.push_back(w);
    return words;
}

bool parseInt(const std::string& s, long long& out) {
    const char* end = s.data() + s.size();
    auto [p, ec] = std::from_chars(s.data(), end, out);
    return ec == std::errc() && p == end;
}

bool parseFloat(const std::string& s, float& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    out = std::strtof(s.c_str(), &end);
    return end == s.c_str() + s.size() && std::isfinite(out);
}

// The line from its n-th word on (words counted from 0), inner spaces kept.
std::string restAfterWords(const std::string& line, int n) {
    size_t at = 0;
    for (int i = 0; i < n; ++i) {
        at = line.find_first_not_of(" \t", at);
        at = line.find_first_of(" \t", at);
        if (at == std::string::npos) return "";
    }
    at = line.find_first_not_of(" \t", at);
    return at == std::string::npos ? "" : line.substr(at);
}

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
    const std::vector<std::string> w = split(line);
    auto fail = [&out](const std::string& why) {
        out << "error: " << why << "\n";
        return true;
    };
    if (w.empty()) return fail("empty command");
    const std::string& cmd = w[0];
    engine::Director* director = engine::Director::getInstance();

    if (cmd == "step") {
        long long frames = 1;
        float dt = 1.0f / 60.0f;
        if (w.size() > 3) return fail("usage: step [N] [DT]");
        if (w.size() > 1 && (!parseInt(w[1], frames) || frames < 0 || frames > 10000000))
            return fail("step: N must be a whole number from 0 to 10000000");
        if (w.size() > 2 && (!parseFloat(w[2], dt) || dt < 0.0f || dt > 10.0f))
            return fail("step: DT must be seconds from 0 to 10");
        hooks_.step(static_cast<int>(frames), dt);
    } else if (cmd == "touch") {
        if (w.size() < 4 || w.size() > 5) return fail("usage: touch begin|move|end X Y [ID]");
        engine::TouchPhase phase;
        if (w[1] == "begin")
            phase = engine::TouchPhase::Began;
        else if (w[1] == "move")
            phase = engine::TouchPhase::Moved;
        else if (w[1] == "end")
            phase = engine::TouchPhase::Ended;
        else
            return fail("touch: phase must be begin, move or end");
        float x, y;
        long long id = 0;
        if (!parseFloat(w[2], x) || !parseFloat(w[3], y)) return fail("touch: X and Y must be numbers");
        if (w.size() == 5 && (!parseInt(w[4], id) || id < 0 || id > 1000))
            return fail("touch: ID must be 0 to 1000");
        director->getTouchDispatcher()->queue(phase, static_cast<int>(id), engine::Vec2(x, y));
    } else if (cmd == "state") {
        if (w.size() != 1) return fail("usage: state");
        out << "state " << lib::SingletonGameState::getInstance()->state() << "\n";
    } else if (cmd == "scene") {
        if (w.size() != 1) return fail("usage: scene");
        engine::Node* layer = sceneLayer();
        out << "scene " << (layer ? layer->getDescription() : std::string("none"))
            << " kind=" << lib::SingletonChangeScene::getInstance()->getSceneKind()
            << " transition=" << (director->isInTransition() ? 1 : 0)
            << " depth=" << director->getSceneStackDepth() << "\n";
    } else if (cmd == "tree") {
        if (w.size() != 1) return fail("usage: tree");
        engine::Node* layer = sceneLayer();
        if (!layer) return fail("no scene");
        dumpTree(layer, 0, out);
    } else if (cmd == "node") {
        if (w.size() != 2) return fail("usage: node T1/T2/...");
        engine::Node* n = sceneLayer();
        if (!n) return fail("no scene");
        std::string path = w[1];
        size_t start = 0;
        while (start <= path.size()) {
            size_t slash = path.find('/', start);
            std::string part =
                path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
            long long tag;
            if (!parseInt(part, tag)) return fail("node: tags must be whole numbers");
            n = n->getChildByTag(static_cast<int>(tag));
            if (!n) return fail("node: no node at " + path.substr(0, slash));
            if (slash == std::string::npos) break;
            start = slash + 1;
        }
        out << describeNode(n) << "\n";
    } else if (cmd == "save") {
        if (w.size() != 2) return fail("usage: save KEY");
        std::string text;
        if (engine::SettingsStore::getInstance()->getStoredText(w[1], text))
            out << "save " << w[1] << "=" << text << "\n";
        else
            out << "save " << w[1] << " missing\n";
    } else if (cmd == "save-set") {
        if (w.size() < 4) return fail("usage: save-set KEY int|float|string|bool VALUE");
        engine::SettingsStore* store = engine::SettingsStore::getInstance();
        const std::string& key = w[1];
        const std::string& type = w[2];
        // A string value is the rest of the line, spaces kept.
        std::string value = w[3];
        if (type == "string") {
            value = restAfterWords(line, 3);
        } else if (w.size() != 4) {
            return fail("save-set: one value expected");
        }
        if (type == "int") {
            long long v;
            if (!parseInt(value, v) || v < INT32_MIN || v > INT32_MAX)
                return fail("save-set: not a 32-bit integer");
            store->setIntegerForKey(key, static_cast<int32_t>(v));
        } else if (type == "float") {
            float v;
            if (!parseFloat(value, v)) return fail("save-set: not a number");
            store->setFloatForKey(key, v);
        } else if (type == "bool") {
            if (value != "true" && value != "false") return fail("save-set: bool must be true or false");
            store->setBoolForKey(key, value == "true");
        } else if (type == "string") {
            store->setStringForKey(key, value);
        } else {
            return fail("save-set: type must be int, float, string or bool");
        }
        if (!store->flush()) return fail("save-set: the store could not be written");
    } else if (cmd == "log" || cmd == "host" || cmd == "audio") {
        if (w.size() != 1) return fail("usage: " + cmd);
        std::vector<std::string> lines;
        if (cmd == "log")
            lines = engine::takeLog();
        else if (cmd == "host")
            lines = host_.takeCalls();
        else
            lines = engine::AudioEngine::getInstance()->takeJournal();
        for (const std::string& l : lines)
            out << l << "\n";
    } else if (cmd == "screenshot") {
        if (w.size() != 2) return fail("usage: screenshot FILE");
        if (!hooks_.screenshot || !hooks_.screenshot(w[1]))
            return fail("screenshot: could not write " + w[1]);
    } else if (cmd == "background") {
        if (w.size() != 1) return fail("usage: background");
        game_.applicationDidEnterBackground();
    } else if (cmd == "foreground") {
        if (w.size() != 1) return fail("usage: foreground");
        game_.applicationWillEnterForeground();
    } else if (cmd == "quit") {
        out << "ok\n";
        return false;
    } else {
        return fail("unknown command: " + cmd);
    }
    out << "ok\n";
    return !director->isEnded();
}

}  // namespace app
