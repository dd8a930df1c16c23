/*
 * Mimics a Java-style VM inside the process: a caller attaches, gets the environment, looks up the
 * class and a static method, makes string arguments and calls, and the call becomes a line of text
 * plus a notice to the observer. getEnv fails until attachCurrentThread has run. The host owns
 * what it hands out: class and string references last until deleteLocalRef or the destructor,
 * method ids until the destructor.
 */
#include "engine/desktop_host.h"

#include "engine/director.h"
#include "engine/log.h"

#include <utility>

namespace engine::host {
namespace {

HostVM* g_vm = nullptr;

// Being local to the function, the string is built on first use, so it can be set or read even
// during static initialisation.
std::string& classPathSetting() {
    static std::string path;  // the application sets it from its build configuration
    return path;
}

}  // namespace

HostVM* getVM() {
    return g_vm;
}
void setVM(HostVM* vm) {
    g_vm = vm;
}
const std::string& getHostClassPath() {
    return classPathSetting();
}
void setHostClassPath(const std::string& path) {
    classPathSetting() = path;
}

DesktopHost::MethodTable DesktopHost::standardMethods() {
    return {
        {"openTweetDialog", "(Ljava/lang/String;Ljava/lang/String;)V"},
        {"submitCount", "(Ljava/lang/String;I)V"},
        {"showLeaderboard", "()V"},
        {"sendView", "(Ljava/lang/String;)V"},
        {"sendEvent", "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;I)V"},
        {"viewInterstitialAd", "()V"},
        {"viewWebpage", "(Ljava/lang/String;)V"},
        {"viewQUAMIApps", "()V"},
        {"closeQUAMIApps", "()V"},
        {"returnKorvell", "()V"},
    };
}

DesktopHost::DesktopHost(std::string classPath, MethodTable methods)
    : classPath_(std::move(classPath)), methods_(std::move(methods)) {}

DesktopHost::~DesktopHost() {
    for (Object* o : live_)
        delete o;
    for (Method* m : methodIds_)
        delete m;
    // Clears the global only if it still points here, so a host installed later stays in place.
    if (getVM() == this) setVM(nullptr);
}

int DesktopHost::getEnv(HostEnv** env, int version) {
    // Like a real VM: only an attached thread has an environment.
    if (!attached_ || version > kVersion1_4) {
        *env = nullptr;
        return -2;
    }
    *env = this;
    return kOk;
}

int DesktopHost::attachCurrentThread(HostEnv** env) {
    attached_ = true;
    *env = this;
    return kOk;
}

// Each successful lookup makes a new reference, even for the same class, and each needs its own
// deleteLocalRef.
HostRef DesktopHost::findClass(const char* path) {
    if (!path || classPath_ != path) return nullptr;
    auto* o = new Object{Object::Kind::Class, path};
    live_.insert(o);
    return o;
}

HostMethod DesktopHost::getStaticMethodID(HostRef cls, const char* name, const char* signature) {
    if (!cls || !name || !signature) return nullptr;
    auto it = methods_.find(name);
    // The signature must match to the letter: submitCount is found only with
    // "(Ljava/lang/String;I)V", a string and an int, returning nothing.
    if (it == methods_.end() || it->second != signature) return nullptr;
    for (Method* m : methodIds_)
        if (m->name == name && m->signature == signature) return m;
    methodIds_.push_back(new Method{name, signature});
    return methodIds_.back();
}

HostRef DesktopHost::newStringUTF(const char* utf8) {
    auto* o = new Object{Object::Kind::String, utf8 ? utf8 : ""};
    live_.insert(o);
    return o;
}

void DesktopHost::deleteLocalRef(HostRef ref) {
    auto* o = static_cast<Object*>(ref);
    // The set is searched by pointer value, so null or a reference no longer held is ignored
    // without being read.
    if (live_.erase(o)) delete o;
}

void DesktopHost::callStaticVoidMethod(HostRef cls, HostMethod method, const std::vector<HostValue>& args) {
    auto* m = static_cast<Method*>(method);
    if (!cls || !m) return;
    std::string call = m->name + "(";
    std::vector<std::string> texts;
    for (size_t i = 0; i < args.size(); ++i) {
        if (i) call += ", ";
        if (args[i].kind == HostValue::Kind::Int) {
            texts.push_back(std::to_string(args[i].i));
            call += texts.back();
        } else {
            auto* o = static_cast<Object*>(args[i].ref);
            // A reference not in live_ is logged as empty text, never dereferenced. A string a and
            // the int 5 give submitCount("a", 5).
            texts.push_back(live_.count(o) ? o->text : std::string());
            call += "\"" + texts.back() + "\"";
        }
    }
    call += ")";
    deviceLog(LogPriority::Debug, "DesktopHost", "%s", call.c_str());
    // Dropping the older half at once bounds the capture without shifting the whole vector on
    // every call.
    if (calls_.size() >= kLogCaptureLimit)
        calls_.erase(calls_.begin(), calls_.begin() + kLogCaptureLimit / 2);
    calls_.push_back(call);
    // Runs before the check below, so the observer hears of returnKorvell even when the player
    // stays.
    if (observer_) observer_(m->name, texts);
    if (m->name != "returnKorvell") return;
    // Back to the portal: the program ends, unless the player would rather stay where they were.
    if (leaveChooser_ && !leaveChooser_()) {
        deviceLog(LogPriority::Debug, "DesktopHost", "returnKorvell: the player stays");
        return;
    }
    Director::getInstance()->end();
}

std::vector<std::string> DesktopHost::takeCalls() {
    return std::exchange(calls_, {});
}

}  // namespace engine::host
