// The device host as the game reaches it: a small virtual-machine interface (environment per thread,
// classes by path, static methods by name and signature, host strings and references). A phone's Java
// host and our desktop host implement it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace engine::host {

using HostRef = void*;  // a class or string reference; null is none
using HostMethod = void*;

struct HostValue {
    enum class Kind { Int, Ref } kind = Kind::Int;
    int32_t i = 0;
    HostRef ref = nullptr;
    static HostValue ofInt(int32_t v) { return {Kind::Int, v, nullptr}; }
    static HostValue ofRef(HostRef r) { return {Kind::Ref, 0, r}; }
};

constexpr int kVersion1_4 = 0x00010004;
constexpr int kOk = 0;

class HostEnv {
  public:
    virtual ~HostEnv() = default;
    virtual HostRef findClass(const char* path) = 0;
    virtual HostMethod getStaticMethodID(HostRef cls, const char* name, const char* signature) = 0;
    virtual HostRef newStringUTF(const char* utf8) = 0;
    virtual void callStaticVoidMethod(HostRef cls, HostMethod method, const std::vector<HostValue>& args) = 0;
    virtual void deleteLocalRef(HostRef ref) = 0;
    // A failed lookup may leave a pending error; clears it.
    virtual void clearPendingError() {}
};

class HostVM {
  public:
    virtual ~HostVM() = default;
    // kOk and an environment for the calling thread, when it is attached.
    virtual int getEnv(HostEnv** env, int version) = 0;
    virtual int attachCurrentThread(HostEnv** env) = 0;
};

// The process-wide VM the game calls; null until a host is installed (calls are then dropped).
HostVM* getVM();
void setVM(HostVM* vm);

// The configured path of the host activity class.
const std::string& getHostClassPath();
void setHostClassPath(const std::string& path);

}  // namespace engine::host
