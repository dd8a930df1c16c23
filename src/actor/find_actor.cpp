/*
 * Logs failed actor lookups once for each pair of tag and type name, remembering the pairs in one
 * process-wide set so that a lookup repeated every frame cannot flood the log.
 */
#include "actor/find_actor.h"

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

}  // namespace

void reportMissingActor(int tag, std::string_view type) {
    if (reported().emplace(tag, std::string(type)).second)
        engine::log("findChildByTag: no %.*s tagged %d", static_cast<int>(type.size()), type.data(), tag);
}

void resetMissingActorReports() {
    reported().clear();
}

}  // namespace lib
