#include "actor/find_actor.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <utility>

#include "engine/log.h"

namespace lib {
namespace {

std::set<std::pair<int, std::string>>& reported() {
    static std::set<std::pair<int, std::string>> misses;
    return misses;
}

std::string readableName(const std::type_info& type) {
    int status = 0;
    std::unique_ptr<char, decltype(&std::free)> name(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), &std::free);
    return status == 0 && name ? name.get() : type.name();
}

}  // namespace

void reportMissingActor(int tag, const std::type_info& type) {
    std::string name = readableName(type);
    if (reported().emplace(tag, name).second)
        engine::log("findChildByTag: no %s tagged %d", name.c_str(), tag);
}

void resetMissingActorReports() {
    reported().clear();
}

}  // namespace lib
