#include "engine/web_store_sync.h"

#include <emscripten.h>

#include "engine/settings_store.h"

namespace engine {

void WebStoreSync::poll() {
    const uint64_t commits = SettingsStore::getInstance()->getCommitCount();
    if (commits == seen_) return;
    // Reopening the store restarts its count; any change means something new was written.
    seen_ = commits;
    EM_ASM({
        if (Module.hoopstreakStoreCommitted) Module.hoopstreakStoreCommitted();
    });
}

}  // namespace engine
