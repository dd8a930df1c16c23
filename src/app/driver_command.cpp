/*
 * Turns one text line into a command record and carries a command record out against the running
 * game. Parsing splits the line into words, finds the row of a table by its first word and lets
 * that row's parser check the arguments; running finds the row again by kind and calls its run
 * function. An empty string from a run means success, other text is the reason for failure. The
 * parsers touch only the command and the error text, so the game, the settings and the files are
 * reached only once a line has been accepted.
 */
#include "app/driver_command.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <ostream>
#include <sstream>

#include "app/game_app.h"
#include "engine/audio_engine.h"
#include "engine/desktop_host.h"
#include "engine/director.h"
#include "engine/log.h"
#include "engine/run_record.h"
#include "engine/settings_store.h"
#include "scene/game_state.h"

namespace app {
namespace {

// Splits at whitespace, so runs of blanks give no empty words and a blank line gives an empty
// list.
std::vector<std::string> split(const std::string& line) {
    std::vector<std::string> words;
    std::istringstream in(line);
    for (std::string w; in >> w;)
        words.push_back(w);
    return words;
}

// Accepts only a whole word: "12x" stops before the end and is refused, as are an empty word, a
// leading plus sign and a value too large for long long. The output may already be written when
// this returns false, so callers must test the result first.
bool parseInt(const std::string& s, long long& out) {
    const char* end = s.data() + s.size();
    auto [p, ec] = std::from_chars(s.data(), end, out);
    return ec == std::errc() && p == end && !s.empty();
}

// The end pointer must reach the end of the word, so "1.5x" is refused. Words that strtof reads as
// infinity or NaN, and ones that overflow such as "1e99", fail the finite test; later range checks
// rely on this, since each comparison with NaN is false.
bool parseFloat(const std::string& s, float& out) {
    if (s.empty() || s.size() > 64) return false;
    char* end = nullptr;
    out = std::strtof(s.c_str(), &end);
    return end == s.c_str() + s.size() && std::isfinite(out);
}

// The line from its n-th word on (words counted from 0), inner spaces kept.
std::string restAfterWords(const std::string& line, int n) {
    // Each pass skips blanks and then one word. With n = 3, "save-set k string a  b" leaves the
    // position at 17, the blank after "string"; the last search moves it to 18 and the result is
    // "a  b", both inner blanks kept. A line with too few words gives an empty string.
    size_t at = 0;
    for (int i = 0; i < n; ++i) {
        at = line.find_first_not_of(" \t", at);
        if (at == std::string::npos) return "";
        at = line.find_first_of(" \t", at);
        if (at == std::string::npos) return "";
    }
    at = line.find_first_not_of(" \t", at);
    return at == std::string::npos ? "" : line.substr(at);
}

using K = DriverCommand::Kind;
using Words = std::vector<std::string>;

// A parse reads the words (and the whole line, for texts with spaces) into the command.
using ParseFn = bool (*)(const Words& w, const std::string& line, DriverCommand& c, std::string& error);
// A run answers on the output; empty, or why it could not.
using RunFn = std::string (*)(const DriverCommand& c, DriverTarget& t, std::ostream& out);

// Returns false every time, so a parser can set the reason and refuse in a single return
// statement.
bool fail(std::string& error, std::string why) {
    error = std::move(why);
    return false;
}

// Six significant digits without trailing zeros: 0.5 prints as "0.5", 1234567 as "1.23457e+06".
std::string fmt(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

// The scene layer the game works in: the incoming scene's during a fade.
engine::Node* sceneLayer() {
    engine::Director* d = engine::Director::getInstance();
    engine::Scene* s = d->isInTransition() ? d->getTransition()->getInScene() : d->getRunningScene();
    // A scene with no children counts as no scene, because the layer is its first child. Callers
    // must handle the null.
    if (!s || s->getChildrenCount() == 0) return nullptr;
    return s->getChildren().front().get();
}

// Prints a node before its children, in child order, indented two spaces a level. The node must
// not be null.
void dumpTree(const engine::Node* n, int depth, std::ostream& out) {
    out << std::string(static_cast<size_t>(depth) * 2, ' ') << describeDriverNode(n) << "\n";
    for (const auto& c : n->getChildren())
        dumpTree(c.get(), depth + 1, out);
}

// --- parsing ----------------------------------------------------------------------------------------

bool parseNothing(const Words& w, const std::string&, DriverCommand&, std::string& error) {
    // The error text is written only when there are extra words, because the second half runs only
    // if the first is false.
    return w.size() == 1 || fail(error, "usage: " + w[0]);
}

bool parseStep(const Words& w, const std::string&, DriverCommand& c, std::string& error) {
    if (w.size() > 3) return fail(error, "usage: step [N] [DT]");
    // A bare "step" means one frame with the command's default DT.
    long long frames = 1;
    // The number is read as long long and checked before it is narrowed to int below, so a huge N
    // is refused rather than wrapped to a small one.
    if (w.size() > 1 && (!parseInt(w[1], frames) || frames < 0 || frames > kMaxStepFrames))
        return fail(error, "step: N must be a whole number from 0 to " + std::to_string(kMaxStepFrames));
    if (w.size() > 2 && (!parseFloat(w[2], c.dt) || c.dt < 0.0f || c.dt > kMaxStepSeconds))
        return fail(error, "step: DT must be seconds from 0 to 10");
    c.frames = static_cast<int>(frames);
    return true;
}

// X and Y need only be finite, so points off the screen are accepted. Without an ID the touch
// belongs to finger 0.
bool parseTouch(const Words& w, const std::string&, DriverCommand& c, std::string& error) {
    if (w.size() < 4 || w.size() > 5) return fail(error, "usage: touch begin|move|end|cancel X Y [ID]");
    static constexpr std::pair<const char*, engine::TouchPhase> kPhases[] = {
        {"begin", engine::TouchPhase::Began},
        {"move", engine::TouchPhase::Moved},
        {"end", engine::TouchPhase::Ended},
        {"cancel", engine::TouchPhase::Cancelled},
    };
    bool known = false;
    for (const auto& [name, phase] : kPhases)
        if (w[1] == name) {
            c.phase = phase;
            known = true;
        }
    if (!known) return fail(error, "touch: phase must be begin, move, end or cancel");
    if (!parseFloat(w[2], c.x) || !parseFloat(w[3], c.y))
        return fail(error, "touch: X and Y must be numbers");
    long long id = 0;
    if (w.size() == 5 && (!parseInt(w[4], id) || id < 0 || id > kMaxTouchId))
        return fail(error, "touch: ID must be a whole number from 0 to " + std::to_string(kMaxTouchId));
    c.id = static_cast<int>(id);
    return true;
}

bool parseNode(const Words& w, const std::string&, DriverCommand& c, std::string& error) {
    if (w.size() != 2) return fail(error, "usage: node T1/T2/...");
    const std::string& path = w[1];
    size_t start = 0;
    // Takes one tag per pass. For "3/-1" the first slash is at 1, so the part is "3" and the next
    // start is 2; no slash follows, so "-1" is the last part. An empty part, as in "3/" or "3//4",
    // fails as a number.
    while (true) {
        size_t slash = path.find('/', start);
        std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        long long tag;
        if (!parseInt(part, tag) || tag < INT_MIN || tag > INT_MAX)
            return fail(error, "node: tags must be whole numbers");
        c.tags.push_back(static_cast<int>(tag));
        // Limits a path to 64 tags; the 65th is already in the list when the command is refused.
        if (c.tags.size() > 64) return fail(error, "node: too many tags");
        if (slash == std::string::npos) return true;
        start = slash + 1;
    }
}

bool parseSave(const Words& w, const std::string&, DriverCommand& c, std::string& error) {
    if (w.size() != 2) return fail(error, "usage: save KEY");
    c.key = w[1];
    return true;
}

bool parseSaveSet(const Words& w, const std::string& line, DriverCommand& c, std::string& error) {
    using V = DriverCommand::ValueType;
    if (w.size() < 4) return fail(error, "usage: save-set KEY int|float|string|bool VALUE");
    c.key = w[1];
    const std::string& type = w[2];
    // Handled before the exact word count, because only a string may run over several words. At
    // least four words are required above, so the text has at least one character.
    if (type == "string") {
        c.type = V::String;
        c.text = restAfterWords(line, 3);  // the rest of the line, inner spaces kept
        return true;
    }
    if (w.size() != 4) return fail(error, "save-set: one value expected");
    const std::string& value = w[3];
    if (type == "int") {
        long long v;
        if (!parseInt(value, v) || v < INT32_MIN || v > INT32_MAX)
            return fail(error, "save-set: not a 32-bit integer");
        c.type = V::Int;
        c.intValue = static_cast<int>(v);
    } else if (type == "float") {
        if (!parseFloat(value, c.floatValue)) return fail(error, "save-set: not a number");
        c.type = V::Float;
    } else if (type == "bool") {
        if (value != "true" && value != "false") return fail(error, "save-set: bool must be true or false");
        c.type = V::Bool;
        c.boolValue = value == "true";
    } else {
        return fail(error, "save-set: type must be int, float, string or bool");
    }
    return true;
}

bool parseRecord(const Words& w, const std::string&, DriverCommand& c, std::string& error) {
    if (w.size() != 3 || (w[1] != "save" && w[1] != "verify"))
        return fail(error, "usage: record save|verify PATH");
    // Replaces the kind taken from the table: both "record" rows share a name and the lookup by
    // name stops at the first.
    c.kind = w[1] == "save" ? K::RecordSave : K::RecordVerify;
    c.text = w[2];
    return true;
}

bool parseScreenshot(const Words& w, const std::string&, DriverCommand& c, std::string& error) {
    if (w.size() != 2) return fail(error, "usage: screenshot FILE");
    c.text = w[1];
    return true;
}

// --- running ----------------------------------------------------------------------------------------

std::string runStep(const DriverCommand& c, DriverTarget& t, std::ostream&) {
    // The step hook is called without a test, so whoever fills the target must supply it; the
    // screenshot and render hooks may be left empty.
    t.hooks.step(c.frames, c.dt);
    return "";
}

std::string runTouch(const DriverCommand& c, DriverTarget&, std::ostream&) {
    // The touch is only queued here. It reaches the actors when a later frame takes it, so a
    // script needs a "step" before it looks for the effect.
    engine::Director::getInstance()->getTouchDispatcher()->queue(c.phase, c.id, engine::Vec2(c.x, c.y));
    return "";
}

std::string runState(const DriverCommand&, DriverTarget&, std::ostream& out) {
    out << "state " << lib::SingletonGameState::getInstance()->state() << "\n";
    return "";
}

std::string runScene(const DriverCommand&, DriverTarget&, std::ostream& out) {
    engine::Director* director = engine::Director::getInstance();
    engine::Node* layer = sceneLayer();
    // A missing layer is reported as "none" rather than as an error, so the other fields can still
    // be read.
    out << "scene " << (layer ? layer->getDescription() : std::string("none"))
        << " kind=" << lib::SingletonChangeScene::getInstance()->getSceneKind()
        << " transition=" << (director->isInTransition() ? 1 : 0)
        << " depth=" << director->getSceneStackDepth() << "\n";
    return "";
}

std::string runTree(const DriverCommand&, DriverTarget&, std::ostream& out) {
    engine::Node* layer = sceneLayer();
    if (!layer) return "no scene";
    dumpTree(layer, 0, out);
    return "";
}

std::string runNode(const DriverCommand& c, DriverTarget&, std::ostream& out) {
    engine::Node* n = sceneLayer();
    if (!n) return "no scene";
    // The path starts at the layer's children: "5/7" is the child tagged 7 of the layer's child
    // tagged 5. The layer itself has no place in the path.
    for (int tag : c.tags) {
        n = n->getChildByTag(tag);
        if (!n) return "node: no node with tag " + std::to_string(tag) + " there";
    }
    out << describeDriverNode(n) << "\n";
    return "";
}

std::string runSave(const DriverCommand& c, DriverTarget&, std::ostream& out) {
    std::string text;
    // A key with no stored value is a normal answer, not a failure.
    if (engine::SettingsStore::getInstance()->getStoredText(c.key, text))
        out << "save " << c.key << "=" << text << "\n";
    else
        out << "save " << c.key << " missing\n";
    return "";
}

std::string runSaveSet(const DriverCommand& c, DriverTarget&, std::ostream&) {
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
    // Flushed at once, so the answer tells whether the value was really saved and not just set.
    return store->flush() ? "" : "save-set: not saved: " + store->getNotSavingReason();
}

void writeLines(const std::vector<std::string>& lines, std::ostream& out) {
    for (const std::string& l : lines)
        out << l << "\n";
}

std::string runLog(const DriverCommand&, DriverTarget&, std::ostream& out) {
    writeLines(engine::takeLog(), out);
    return "";
}

std::string runHost(const DriverCommand&, DriverTarget& t, std::ostream& out) {
    writeLines(t.host.takeCalls(), out);
    return "";
}

std::string runAudio(const DriverCommand&, DriverTarget&, std::ostream& out) {
    writeLines(engine::AudioEngine::getInstance()->takeJournal(), out);
    return "";
}

std::string runScreenshot(const DriverCommand& c, DriverTarget& t, std::ostream&) {
    // A missing hook and a failed write give the same answer; the hook is tested first so an empty
    // one is not called.
    if (!t.hooks.screenshot || !t.hooks.screenshot(c.text)) return "screenshot: could not write " + c.text;
    return "";
}

std::string runRender(const DriverCommand&, DriverTarget& t, std::ostream& out) {
    if (!t.hooks.render) return "render: nothing is drawn here";
    const engine::HeadlessHost::RenderTally tally = t.hooks.render();
    char magnification[32];
    std::snprintf(magnification, sizeof magnification, "%.3f", tally.maxMagnification);
    out << "render frames=" << tally.frames << " calls=" << tally.drawCalls << " quads=" << tally.quads
        << " max_magnification=" << magnification << " texture_bytes=" << tally.peakTextureBytes << "\n";
    return "";
}

std::string runBackground(const DriverCommand&, DriverTarget& t, std::ostream&) {
    t.game.applicationDidEnterBackground();
    return "";
}

std::string runForeground(const DriverCommand&, DriverTarget& t, std::ostream&) {
    t.game.applicationWillEnterForeground();
    return "";
}

std::string runRecordSave(const DriverCommand& c, DriverTarget&, std::ostream& out) {
    const engine::RunRecorder& recorder = engine::RunRecorder::instance();
    // The failure is asked about first, so its own reason is given instead of the general "no run
    // has finished".
    if (!recorder.lastFailure().empty())
        return "record save: the last run keeps no record: " + std::string(recorder.lastFailure());
    if (!recorder.lastRecord()) return "record save: no run has finished";
    const std::string bytes = engine::encodeRunRecord(*recorder.lastRecord());
    std::ofstream file(c.text, std::ios::binary | std::ios::trunc);
    // The flush pushes buffered bytes out while the result can still be reported; a write error
    // that showed up only on closing would go unseen. Binary mode keeps the encoded bytes free of
    // newline translation.
    if (!file.write(bytes.data(), static_cast<std::streamsize>(bytes.size())) || !file.flush())
        return "record save: could not write " + c.text;
    out << "record saved count=" << recorder.lastRecord()->count
        << " frames=" << recorder.lastRecord()->frameCount() << " bytes=" << bytes.size() << "\n";
    return "";
}

// One shared slot, made on first use, so it exists however early the setter is called. It stays
// empty until a verifier is set.
RecordVerifier& recordVerifier() {
    static RecordVerifier verifier;
    return verifier;
}

std::string runRecordVerify(const DriverCommand& c, DriverTarget&, std::ostream& out) {
    if (!recordVerifier()) return "record verify: not available here";
    int count = 0;
    std::string why;
    // The count is printed only when the verifier accepts the file; on refusal its reason becomes
    // the error.
    if (!recordVerifier()(c.text, count, why)) return "record refused: " + why;
    out << "record count=" << count << "\n";
    return "";
}

std::string runQuit(const DriverCommand&, DriverTarget&, std::ostream&) {
    return "";  // the driver stops after answering
}

// One row ties a command's word to its kind, its parser and its run function.
struct Command {
    const char* name;
    DriverCommand::Kind kind;
    ParseFn parse;
    RunFn run;
};

// Searched by name when parsing and by kind when running. The second "record" row is therefore
// never reached by name, but without it a verify command would find no run function. A new command
// needs a row here and a kind of its own.
constexpr Command kCommands[] = {
    {"step", K::Step, parseStep, runStep},
    {"touch", K::Touch, parseTouch, runTouch},
    {"state", K::State, parseNothing, runState},
    {"scene", K::Scene, parseNothing, runScene},
    {"tree", K::Tree, parseNothing, runTree},
    {"node", K::Node, parseNode, runNode},
    {"save", K::Save, parseSave, runSave},
    {"save-set", K::SaveSet, parseSaveSet, runSaveSet},
    {"log", K::Log, parseNothing, runLog},
    {"host", K::Host, parseNothing, runHost},
    {"audio", K::Audio, parseNothing, runAudio},
    {"screenshot", K::Screenshot, parseScreenshot, runScreenshot},
    {"render", K::Render, parseNothing, runRender},
    {"background", K::Background, parseNothing, runBackground},
    {"foreground", K::Foreground, parseNothing, runForeground},
    {"record", K::RecordSave, parseRecord, runRecordSave},
    {"record", K::RecordVerify, parseRecord, runRecordVerify},
    {"quit", K::Quit, parseNothing, runQuit},
};

}  // namespace

// Replaces the earlier verifier; an empty one makes "record verify" answer that it is not
// available.
void setDriverRecordVerifier(RecordVerifier verifier) {
    recordVerifier() = std::move(verifier);
}

bool parseDriverCommand(const std::string& line, DriverCommand& c, std::string& error) {
    // Cleared first so nothing remains from an earlier line; the node parser, for one, appends to
    // the tag list. After a refusal the command may be half filled and must not be run.
    c = DriverCommand();
    const Words w = split(line);
    if (w.empty()) return fail(error, "empty command");
    for (const Command& command : kCommands) {
        if (w[0] != command.name) continue;
        // Set before the parser runs, so that the parser can still change it.
        c.kind = command.kind;
        return command.parse(w, line, c, error);
    }
    // The echoed word is cut to 64 characters so that a very long line does not come back whole in
    // the error.
    return fail(error, "unknown command: " + w[0].substr(0, 64));
}

// The run functions test for failure before they write, so a non-empty result comes with nothing
// on the output.
std::string runDriverCommand(const DriverCommand& c, DriverTarget& target, std::ostream& out) {
    for (const Command& command : kCommands)
        if (command.kind == c.kind) return command.run(c, target, out);
    return "no such command";
}

std::string describeDriverNode(const engine::Node* n) {
    // A node's position is in its parent's coordinates, so the parent does the conversion; a node
    // without a parent reports its own position as wx and wy.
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

}  // namespace app
