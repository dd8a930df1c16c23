// The settings store's file lives in the page's in-memory folder, which keeps nothing by itself: after
// every commit the page copies the folder to IndexedDB (coalesced, one copy in flight). The page also
// hears when the store stops or starts saving again, to show the same note it shows when IndexedDB is
// refused.
#pragma once

#include <cstdint>
#include <string>

namespace engine {

class WebStoreSync {
  public:
    // Tells the page (Module.hoopstreakStoreCommitted) when the store committed since the last poll, and
    // (Module.hoopstreakStoreSaving(saving, why)) when whether it saves has changed.
    void poll();

  private:
    uint64_t seen_ = 0;
    std::string reason_;  // the last not-saving reason the page heard ("" while saving)
};

}  // namespace engine

// For the page: why progress is not being saved, "" while it is.
extern "C" const char* hoopstreak_store_not_saving();
