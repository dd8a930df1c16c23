/*
 * Lets the engine call static void methods in a Java VM, checking the arguments before they reach
 * JNI. A thread first obtains its environment through getEnv or attachCurrentThread, which bind a
 * thread-local wrapper to that thread's JNIEnv. Looking up a method parses its signature and
 * stores the result in a table on the host, shared between threads under a mutex. A later call
 * finds that entry by method ID, so a method has to be looked up through the same host before it
 * can be called. Text bound for the VM is converted to modified UTF-8 on the way.
 */
#include "engine/jni/jni_host.h"

#include <cstddef>
#include <cstdint>

#include "engine/log.h"

namespace engine::host {
namespace {

// Writes one 16-bit unit as one to three bytes, so 0x20AC becomes E2 82 AC. There is no four-byte
// form: a caller splits anything above 0xFFFF into surrogates first. Zero falls through to the
// two-byte branch and gives C0 80, which keeps NUL bytes out of the result and lets c_str() carry
// the whole text.
void appendUtf8(std::string& out, uint32_t unit) {
    if (unit < 0x80 && unit != 0) {
        out += static_cast<char>(unit);
    } else if (unit < 0x800) {
        out += static_cast<char>(0xC0 | (unit >> 6));
        out += static_cast<char>(0x80 | (unit & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (unit >> 12));
        out += static_cast<char>(0x80 | ((unit >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (unit & 0x3F));
    }
}

// The JDK's jni.h takes void** for the attached thread's environment, Android's takes JNIEnv**.
struct EnvOut {
    JNIEnv** env;
    // The parameter type in the jni.h being compiled against picks one of these two conversions,
    // so attachCurrentThread needs no conditional code.
    operator void**() const { return reinterpret_cast<void**>(env); }
    operator JNIEnv**() const { return env; }
};

}  // namespace

// Parameter kinds and return type of a method signature such as "(Ljava/lang/String;I)V".
bool JniHost::parseSignature(const char* signature, MethodInfo& info) {
    // False means the signature is malformed. A well-formed one with a type we cannot pass returns
    // true with supported cleared: "(Ljava/lang/String;[IJ)V" gives Ref, Ref, Int, supported false
    // and returnsVoid true.
    std::string_view s(signature);
    if (s.empty() || s[0] != '(') return false;
    size_t i = 1;
    info.supported = true;
    while (i < s.size() && s[i] != ')') {
        bool array = false;
        // However many dimensions an array has, it is one parameter and one reference: "[[I" adds
        // a single Ref.
        for (; i < s.size() && s[i] == '['; ++i)
            array = true;
        if (i >= s.size()) return false;
        if (s[i] == 'L') {
            // Stops on the ';', and the increment at the end of the loop steps past it.
            i = s.find(';', i);
            if (i == std::string_view::npos) return false;
            info.params.push_back(HostValue::Kind::Ref);
        } else if (array) {
            info.params.push_back(HostValue::Kind::Ref);
        } else if (s[i] == 'I') {
            info.params.push_back(HostValue::Kind::Int);
        } else {
            // boolean, byte, char, short, long, float, double: nothing of ours carries them
            info.supported = false;
            // The entry only holds the parameter's place; fits refuses the method on supported
            // before it compares kinds.
            info.params.push_back(HostValue::Kind::Int);
        }
        ++i;
    }
    if (i >= s.size()) return false;
    info.returnsVoid = s.substr(i + 1) == "V";
    return true;
}

// Owns neither the host nor the JNIEnv. bind must have run before the other methods, which use
// both pointers directly.
class JniHost::Env : public HostEnv {
  public:
    void bind(JniHost* host, JNIEnv* env) {
        host_ = host;
        env_ = env;
    }

    HostRef findClass(const char* path) override {
        if (!path) return nullptr;
        // A class that is not found leaves a Java exception pending; clearPendingError drops it.
        return env_->FindClass(path);
    }

    HostMethod getStaticMethodID(HostRef cls, const char* name, const char* signature) override {
        if (!cls || !name || !signature) return nullptr;
        jmethodID id = env_->GetStaticMethodID(static_cast<jclass>(cls), name, signature);
        // A failed lookup also leaves its exception pending, and nothing is stored in the method
        // table.
        if (!id) return nullptr;
        MethodInfo info{name, signature, {}, false, false};
        // parseSignature sets supported before it reads the parameters, so a failure partway has
        // to reset it. The method is stored all the same, and a call to it is then refused with a
        // log line that names it.
        if (!parseSignature(signature, info)) info.supported = false;
        host_->rememberMethod(id, std::move(info));
        return reinterpret_cast<HostMethod>(id);
    }

    HostRef newStringUTF(const char* utf8) override {
        if (!utf8) utf8 = "";
        int replaced = 0;
        const std::string text = toModifiedUtf8(utf8, &replaced);
        if (replaced)
            log("host: text for the host is not valid UTF-8; %d byte sequence(s) replaced with U+FFFD",
                replaced);
        jstring s = env_->NewStringUTF(text.c_str());
        if (!s) {
            // Out of memory in the VM: the call goes on with a null text rather than a pending error.
            if (env_->ExceptionCheck()) env_->ExceptionClear();
            log("host: the VM could not make a string of %zu bytes", text.size());
        }
        // This is a JNI local reference: it belongs to this thread and is released with
        // deleteLocalRef.
        return s;
    }

    void callStaticVoidMethod(HostRef cls, HostMethod method, const std::vector<HostValue>& args) override {
        jmethodID id = reinterpret_cast<jmethodID>(method);
        MethodInfo info;
        if (!cls || !id || !host_->findMethod(id, info)) {
            log("host: call without a class or a looked-up method; dropped");
            return;
        }
        // Has to come before the conversion below, because JNI does not check the argument array
        // against the method.
        if (!fits(info, args)) return;
        std::vector<jvalue> values(args.size());
        for (size_t i = 0; i < args.size(); ++i) {
            // jvalue is a union, so only the member that matches the checked kind is written.
            if (args[i].kind == HostValue::Kind::Int)
                values[i].i = args[i].i;
            else
                values[i].l = static_cast<jobject>(args[i].ref);
        }
        env_->CallStaticVoidMethodA(static_cast<jclass>(cls), id, values.data());
        if (env_->ExceptionCheck()) reportThrown(info);
    }

    void deleteLocalRef(HostRef ref) override {
        if (ref) env_->DeleteLocalRef(static_cast<jobject>(ref));
    }

    void clearPendingError() override {
        if (env_->ExceptionCheck()) env_->ExceptionClear();
    }

  private:
    // An argument list that does not match the signature would make the VM read the wrong slots.
    static bool fits(const MethodInfo& info, const std::vector<HostValue>& args) {
        if (!info.supported || !info.returnsVoid) {
            log("host: %s%s is not a void method of ints and references; call dropped", info.name.c_str(),
                info.signature.c_str());
            return false;
        }
        bool same = args.size() == info.params.size();
        // A difference in size ends the loop before its first step, so params[i] stays in range.
        for (size_t i = 0; same && i < args.size(); ++i)
            same = args[i].kind == info.params[i];
        if (!same)
            log("host: %zu argument(s) of the wrong kinds for %s%s; call dropped", args.size(),
                info.name.c_str(), info.signature.c_str());
        return same;
    }

    // The host's exception stays in the host: said in the log and cleared, so the next call is clean.
    void reportThrown(const MethodInfo& info) {
        // The order matters: clearing first would lose the throwable, and FindClass must not be
        // called while an exception is pending.
        jthrowable thrown = env_->ExceptionOccurred();
        env_->ExceptionClear();
        std::string what = "an exception";
        jclass throwable = env_->FindClass("java/lang/Throwable");
        jmethodID toString =
            throwable ? env_->GetMethodID(throwable, "toString", "()Ljava/lang/String;") : nullptr;
        jstring text = toString ? static_cast<jstring>(env_->CallObjectMethod(thrown, toString)) : nullptr;
        // Each step above runs only if the one before it gave a result, so a failed lookup or a
        // toString that itself throws leaves one exception at most. The log then keeps the default
        // wording.
        if (env_->ExceptionCheck()) env_->ExceptionClear();
        if (text) {
            if (const char* chars = env_->GetStringUTFChars(text, nullptr)) {
                what = chars;
                env_->ReleaseStringUTFChars(text, chars);
            }
            env_->DeleteLocalRef(text);
        }
        // A native thread that stays attached has no Java frame to return to, so local references
        // would pile up if they were not deleted here.
        if (throwable) env_->DeleteLocalRef(throwable);
        env_->DeleteLocalRef(thrown);
        log("host: %s threw %s; cleared", info.name.c_str(), what.c_str());
    }

    JniHost* host_ = nullptr;
    JNIEnv* env_ = nullptr;
};

// There is one wrapper per thread, not per host: the latest getEnv or attachCurrentThread on the
// thread decides which host and JNIEnv it uses.
JniHost::Env& JniHost::threadEnv() {
    // A JNIEnv belongs to its thread, and so does our wrapper of it.
    thread_local Env env;
    return env;
}

JniHost::JniHost(JavaVM* vm) : vm_(vm) {
    if (!vm_) log("host: no Java VM given; every host call will be dropped");
}

JniHost::~JniHost() {
    // A different VM installed in the meantime is left in place.
    if (getVM() == this) setVM(nullptr);
}

// Passes on JNI's own code on failure, such as JNI_EDETACHED for a thread that still has to be
// attached.
int JniHost::getEnv(HostEnv** env, int version) {
    *env = nullptr;
    if (!vm_) return JNI_ERR;
    JNIEnv* jni = nullptr;
    const jint r = vm_->GetEnv(reinterpret_cast<void**>(&jni), version);
    // Success without an environment is turned into JNI_ERR, so kOk guarantees that *env is set.
    if (r != JNI_OK || !jni) return r != JNI_OK ? r : JNI_ERR;
    threadEnv().bind(this, jni);
    *env = &threadEnv();
    return kOk;
}

int JniHost::attachCurrentThread(HostEnv** env) {
    *env = nullptr;
    if (!vm_) return JNI_ERR;
    JNIEnv* jni = nullptr;
    // The null argument leaves the thread's name and group to the VM. A thread that is already
    // attached just gets its existing environment.
    const jint r = vm_->AttachCurrentThread(EnvOut{&jni}, nullptr);
    if (r != JNI_OK || !jni) return r != JNI_OK ? r : JNI_ERR;
    threadEnv().bind(this, jni);
    *env = &threadEnv();
    return kOk;
}

void JniHost::rememberMethod(jmethodID id, MethodInfo info) {
    std::lock_guard<std::mutex> lock(methodsMutex_);
    // Looking up the same ID again replaces its entry.
    methods_.insert_or_assign(id, std::move(info));
}

bool JniHost::findMethod(jmethodID id, MethodInfo& info) const {
    std::lock_guard<std::mutex> lock(methodsMutex_);
    auto it = methods_.find(id);
    if (it == methods_.end()) return false;
    // Copied while the lock is held, so the caller can go on using it while another thread adds
    // methods.
    info = it->second;
    return true;
}

std::string toModifiedUtf8(std::string_view in, int* replaced) {
    std::string out;
    out.reserve(in.size() + 8);
    int bad = 0;
    size_t i = 0;
    const auto byte = [&](size_t k) { return static_cast<uint8_t>(in[k]); };
    const auto cont = [&](size_t k) { return k < in.size() && (byte(k) & 0xC0) == 0x80; };
    while (i < in.size()) {
        const uint8_t b = byte(i);
        if (b < 0x80) {
            appendUtf8(out, b);
            ++i;
            continue;
        }
        // Length and the allowed range of the second byte (no overlongs, no surrogates, nothing past
        // U+10FFFF), as UTF-8 defines them.
        size_t n = 0;
        // These bounds apply to the second byte alone; later bytes may be anything from 80 to BF.
        uint8_t lo = 0x80, hi = 0xBF;
        uint32_t cp = 0;
        // C0 and C1 could only start overlong forms. Like stray continuation bytes and F5 upwards,
        // they match no branch and leave n at 0.
        if (b >= 0xC2 && b <= 0xDF) {
            n = 2;
            cp = b & 0x1F;
        } else if (b >= 0xE0 && b <= 0xEF) {
            n = 3;
            cp = b & 0x0F;
            if (b == 0xE0) lo = 0xA0;
            if (b == 0xED) hi = 0x9F;
        } else if (b >= 0xF0 && b <= 0xF4) {
            n = 4;
            cp = b & 0x07;
            if (b == 0xF0) lo = 0x90;
            if (b == 0xF4) hi = 0x8F;
        }
        // Counts the bytes accepted so far, starting with the lead byte, so even a stray byte
        // moves i forward. E2 82 41 stops at k = 2 and gives one U+FFFD followed by 'A'; ED A0 80
        // gives three.
        size_t k = 1;
        if (n) {
            for (; k < n && cont(i + k); ++k) {
                if (k == 1 && (byte(i + 1) < lo || byte(i + 1) > hi)) break;
                cp = (cp << 6) | (byte(i + k) & 0x3F);
            }
        }
        if (!n || k < n) {
            // The longest start of a sequence that could have been valid is one replacement.
            appendUtf8(out, 0xFFFD);
            ++bad;
            i += k;
            continue;
        }
        if (cp >= 0x10000) {
            // U+1F600 becomes 0xF600 here, which splits into D83D and DE00 and comes out as ED A0
            // BD ED B8 80.
            cp -= 0x10000;
            appendUtf8(out, 0xD800 + (cp >> 10));
            appendUtf8(out, 0xDC00 + (cp & 0x3FF));
        } else {
            appendUtf8(out, cp);
        }
        i += n;
    }
    if (replaced) *replaced = bad;
    return out;
}

}  // namespace engine::host
