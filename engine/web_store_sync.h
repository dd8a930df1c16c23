// The settings store's file lives on the page's IndexedDB-backed mount, which keeps nothing by itself:
// after every commit the page copies the mount to IndexedDB (coalesced, one copy in flight).
#pragma once

#include <cstdint>

namespace engine {

class WebStoreSync {
  public:
    // Tells the page (Module.hoopstreakStoreCommitted) when the store committed since the last poll.
    void poll();

  private:
    uint64_t seen_ = 0;
};

}  // namespace engine
