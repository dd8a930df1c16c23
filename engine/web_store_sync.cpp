/*
 * Compares the settings store's commit count and not-saving reason with those of the last poll,
 * and calls the page's hooks only for what changed.
 */
#include "engine/web_store_sync.h"

#include <emscripten.h>

#include "engine/settings_store.h"

namespace engine {

void WebStoreSync::poll() {
    SettingsStore* store = SettingsStore::getInstance();
    const uint64_t commits = store->getCommitCount();
    if (commits != seen_) {
        // Reopening the store restarts its count; any change means something new was written.
        seen_ = commits;
        EM_ASM({
            if (Module.hoopstreakStoreCommitted) Module.hoopstreakStoreCommitted();
        });
    }
    const std::string& reason = store->getNotSavingReason();
    if (reason == reason_) return;
    reason_ = reason;
    // An empty reason goes over as 0, which makes the first argument true (saving); otherwise the
    // page gets false and the text.
    EM_ASM(
        {
            if (Module.hoopstreakStoreSaving) Module.hoopstreakStoreSaving(!$0, $0 ? UTF8ToString($0) : '');
        },
        reason_.empty() ? 0 : reason_.c_str());
}

}  // namespace engine

extern "C" EMSCRIPTEN_KEEPALIVE const char* hoopstreak_store_not_saving() {
    return engine::SettingsStore::getInstance()->getNotSavingReason().c_str();
}
