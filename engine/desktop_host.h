// The desktop's device host: an in-process host class with the ten static methods, each recording its
// call in the device log and in a capture; returnKorvell ends the program, once the player agrees when a
// window asks (headless, at once).
#pragma once

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/host_vm.h"

namespace engine::host {

class DesktopHost : public HostVM, public HostEnv {
  public:
    // Methods the host class offers: name -> signature.
    using MethodTable = std::map<std::string, std::string>;
    static MethodTable standardMethods();

    explicit DesktopHost(std::string classPath = getHostClassPath(), MethodTable methods = standardMethods());
    ~DesktopHost() override;

    int getEnv(HostEnv** env, int version) override;
    int attachCurrentThread(HostEnv** env) override;

    HostRef findClass(const char* path) override;
    HostMethod getStaticMethodID(HostRef cls, const char* name, const char* signature) override;
    HostRef newStringUTF(const char* utf8) override;
    void callStaticVoidMethod(HostRef cls, HostMethod method, const std::vector<HostValue>& args) override;
    void deleteLocalRef(HostRef ref) override;

    // Asks whether to leave for the portal (true: leave). None: returnKorvell leaves at once.
    using LeaveChooser = std::function<bool()>;
    void setLeaveChooser(LeaveChooser chooser) { leaveChooser_ = std::move(chooser); }

    // Told of every call after it is logged, with its arguments as text: a host that does more than log a
    // call (the board client on submitCount) listens here.
    using CallObserver = std::function<void(const std::string& name, const std::vector<std::string>& args)>;
    void setCallObserver(CallObserver observer) { observer_ = std::move(observer); }

    // Calls since the last take, as `name(arguments)` with text in double quotes.
    std::vector<std::string> takeCalls();
    // Host references made and not yet released.
    size_t liveReferences() const { return live_.size(); }

  private:
    struct Object {
        enum class Kind { Class, String } kind;
        std::string text;  // class path or string content
    };
    struct Method {
        std::string name;
        std::string signature;
    };

    std::string classPath_;
    MethodTable methods_;
    std::set<Object*> live_;
    std::vector<Method*> methodIds_;
    std::vector<std::string> calls_;
    LeaveChooser leaveChooser_;
    CallObserver observer_;
    bool attached_ = false;
};

}  // namespace engine::host
