// The phone's device host: our host interface over a Java VM through JNI. Each thread that calls gets its
// own environment; host strings are made in the VM's modified UTF-8; a call that does not fit the
// method's signature, or a host method that throws, costs a log line and nothing else.
#pragma once

#include <jni.h>

#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/host_vm.h"

namespace engine::host {

class JniHost : public HostVM {
  public:
    explicit JniHost(JavaVM* vm);
    ~JniHost() override;  // uninstalls itself when it is the installed VM
    JniHost(const JniHost&) = delete;
    JniHost& operator=(const JniHost&) = delete;

    int getEnv(HostEnv** env, int version) override;
    int attachCurrentThread(HostEnv** env) override;  // as a non-daemon thread, never detached

    JavaVM* javaVM() const { return vm_; }

  private:
    class Env;  // our environment on one thread's JNIEnv
    // What a looked-up method takes, so a call with the wrong arguments is refused, not undefined.
    struct MethodInfo {
        std::string name;
        std::string signature;
        std::vector<HostValue::Kind> params;
        bool returnsVoid = false;
        bool supported = false;  // every parameter is an int or a reference
    };
    static Env& threadEnv();
    static bool parseSignature(const char* signature, MethodInfo& info);
    void rememberMethod(jmethodID id, MethodInfo info);
    bool findMethod(jmethodID id, MethodInfo& info) const;

    JavaVM* vm_;
    mutable std::mutex methodsMutex_;  // any attached thread may look up and call
    std::unordered_map<jmethodID, MethodInfo> methods_;
};

// UTF-8 as the VM's modified UTF-8: a character beyond the first plane becomes its two surrogates, each
// encoded on its own; a NUL becomes C0 80; a byte that is not part of valid UTF-8 becomes U+FFFD.
// `replaced` receives the number of replacements.
std::string toModifiedUtf8(std::string_view utf8, int* replaced = nullptr);

}  // namespace engine::host
