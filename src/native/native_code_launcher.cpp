/*
 * Passes the game's requests to static methods of a host class. Each NativeCodeLauncher method
 * hands C strings to its extern "C" function, which names the host method and its signature and
 * lets callHost look it up, convert the arguments and make the call. Failed lookups are logged and
 * the request is dropped, so callers never learn of them.
 */
#include "native/native_code_launcher.h"

#include <vector>

#include "engine/host_vm.h"
#include "engine/log.h"

namespace {

using engine::host::HostEnv;
using engine::host::HostRef;
using engine::host::HostValue;

constexpr const char* kTag = "NativeCodeLauncher";

// A macro rather than a function so the compiler still checks every format against its arguments.
#define LOG_DEBUG(...) engine::deviceLog(engine::LogPriority::Debug, kTag, __VA_ARGS__)

// One argument of a host call: text (made into a host string) or a number.
struct Arg {
    // Borrowed, not copied: the characters must stay valid until callHost returns.
    const char* text;
    int number;
    bool isText;
};
// Null becomes an empty string, so newStringUTF is not handed a null pointer.
Arg text(const char* t) {
    return {t ? t : "", 0, true};
}
Arg number(int n) {
    return {nullptr, n, false};
}

// The signature uses JNI notation: "(Ljava/lang/String;I)V" means a string, then an int, returning
// nothing. The order and kinds in `args` must match it, as nothing here compares them.
void callHost(const char* method, const char* signature, std::vector<Arg> args, bool logTest = true) {
    if (logTest) LOG_DEBUG("TEST");
    engine::host::HostVM* vm = engine::host::getVM();
    HostEnv* env = nullptr;
    // Failure is only logged at this point, because a thread that is not attached yet gets its
    // environment from the attach below.
    if (!vm || vm->getEnv(&env, engine::host::kVersion1_4) != engine::host::kOk) {
        LOG_DEBUG("Failed to get the environment using GetEnv()");
    }
    // Attaching an attached thread changes nothing.
    if (!vm || vm->attachCurrentThread(&env) != engine::host::kOk || !env) {
        LOG_DEBUG("Failed to get the environment using AttachCurrentThread()");
        return;
    }
    const std::string& path = engine::host::getHostClassPath();
    HostRef cls = env->findClass(path.c_str());
    if (!cls) {
        // A failed lookup leaves an error pending, which has to be cleared before the environment
        // is used again.
        env->clearPendingError();
        LOG_DEBUG("Failed to find class of %s", path.c_str());
        return;
    }
    engine::host::HostMethod id = env->getStaticMethodID(cls, method, signature);
    if (!id) {
        env->clearPendingError();
        LOG_DEBUG("Failed to find static method id of %s", method);
        env->deleteLocalRef(cls);
        return;
    }
    // `values` holds every argument in order, `strings` just the references to release. For
    // submitCount that is two values and one string.
    std::vector<HostValue> values;
    std::vector<HostRef> strings;
    for (const Arg& a : args) {
        if (a.isText) {
            HostRef s = env->newStringUTF(a.text);
            strings.push_back(s);
            values.push_back(HostValue::ofRef(s));
        } else {
            values.push_back(HostValue::ofInt(a.number));
        }
    }
    // The strings are released only after the call, since `values` still refers to them. Releasing
    // them by hand keeps local references from piling up on a thread that stays in native code.
    env->callStaticVoidMethod(cls, id, values);
    for (HostRef s : strings)
        env->deleteLocalRef(s);
    env->deleteLocalRef(cls);
}

}  // namespace

extern "C" {

void openTweetDialogJNI(const char* t, const char* image) {
    callHost("openTweetDialog", "(Ljava/lang/String;Ljava/lang/String;)V", {text(t), text(image)});
}
void submitCountJNI(const char* boardId, int value) {
    callHost("submitCount", "(Ljava/lang/String;I)V", {text(boardId), number(value)});
}
void showLeaderboardJNI() {
    callHost("showLeaderboard", "()V", {});
}
void sendViewJNI(const char* screenName) {
    callHost("sendView", "(Ljava/lang/String;)V", {text(screenName)});
}
void sendEventJNI(const char* a, const char* b, const char* c, int value) {
    callHost("sendEvent", "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;I)V",
             {text(a), text(b), text(c), number(value)});
}
void viewInterstitialAdJNI() {
    callHost("viewInterstitialAd", "()V", {});
}
void viewWebpageJNI(const char* url) {
    callHost("viewWebpage", "(Ljava/lang/String;)V", {text(url)});
}
void viewQUAMIAppsJNI() {
    callHost("viewQUAMIApps", "()V", {});
}
void closeQUAMIAppsJNI() {
    callHost("closeQUAMIApps", "()V", {});
}
// The false leaves out the "TEST" log line; failures are still logged.
void returnKorvellJNI() {
    callHost("returnKorvell", "()V", {}, false);
}

}  // extern "C"

namespace PelsarExt {

// The c_str() pointers are good for this call because callHost finishes with them before it
// returns; the methods below rely on the same.
void NativeCodeLauncher::openTweetDialog(const std::string& t, const std::string& imageFile) {
    openTweetDialogJNI(t.c_str(), imageFile.c_str());
}
void NativeCodeLauncher::submitCount(const std::string& boardId, int value) {
    submitCountJNI(boardId.c_str(), value);
}
void NativeCodeLauncher::showLeaderboard() {
    showLeaderboardJNI();
}
void NativeCodeLauncher::sendView(const std::string& screenName) {
    sendViewJNI(screenName.c_str());
}
void NativeCodeLauncher::sendEvent(const std::string& a, const std::string& b, const std::string& c,
                                   int value) {
    sendEventJNI(a.c_str(), b.c_str(), c.c_str(), value);
}
void NativeCodeLauncher::viewInterstitialAd() {
    viewInterstitialAdJNI();
}
void NativeCodeLauncher::viewWebpage(const std::string& url) {
    viewWebpageJNI(url.c_str());
}
void NativeCodeLauncher::viewQUAMIApps() {
    viewQUAMIAppsJNI();
}
void NativeCodeLauncher::closeQUAMIApps() {
    closeQUAMIAppsJNI();
}
void NativeCodeLauncher::returnKorvell() {
    returnKorvellJNI();
}

}  // namespace PelsarExt
