// Finding an actor by its tag as the type the caller needs: the one way the game looks its actors up.
#pragma once

#include <string_view>

#include "engine/node.h"

namespace lib {

// The name of T as the compiler spells it, made at compile time: no run-time demangler in the program (it
// would weigh a few hundred kilobytes in the page's code).
template <class T>
constexpr std::string_view typeName() {
    constexpr std::string_view whole =
        __PRETTY_FUNCTION__;  // "... typeName() [with T = NAME; ...]" or [T = NAME]
    constexpr size_t start = whole.find("T = ") + 4;
    constexpr size_t end = whole.find_first_of(";]", start);
    return whole.substr(start, end - start);
}

// Logs, once per tag and type until the next reset, that a lookup found nothing of the type asked for.
void reportMissingActor(int tag, std::string_view type);
// Forgets which misses were logged (the process reset between tests).
void resetMissingActorReports();

// Whether a lookup that finds nothing is worth a log line: most actors a scene looks up are always there,
// a few belong to some scenes only.
enum class Miss { Log, Expected };

// The child of `parent` tagged `tag` as a T; null when there is no parent, no child with the tag, or one
// of another type (a miss is logged once, unless it is expected).
template <class T>
T* findChildByTag(const engine::Node* parent, int tag, Miss miss = Miss::Log) {
    auto* found = dynamic_cast<T*>(parent ? parent->getChildByTag(tag) : nullptr);
    if (!found && miss == Miss::Log) reportMissingActor(tag, typeName<T>());
    return found;
}

}  // namespace lib
