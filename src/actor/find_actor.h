// Finding an actor by its tag as the type the caller needs: the one way the game looks its actors up.
#pragma once

#include <typeinfo>

#include "engine/node.h"

namespace lib {

// Logs, once per tag and type until the next reset, that a lookup found nothing of the type asked for.
void reportMissingActor(int tag, const std::type_info& type);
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
    if (!found && miss == Miss::Log) reportMissingActor(tag, typeid(T));
    return found;
}

}  // namespace lib
