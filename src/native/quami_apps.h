// The frame around the maker's app list (the host draws the list itself), and a Bluetooth link the game
// does not use.
#pragma once

#include "actor/actor.h"
#include "engine/ref.h"

class QUAMIApps : public Actor {
  public:
    static engine::RefPtr<QUAMIApps> create() { return engine::createWithInit<QUAMIApps>(); }
    bool init() override;
    std::string getDescription() const override { return "QUAMIApps"; }
    // Asks the host to hide the list and removes the overlay.
    void close();
};

namespace bluetooth {

class BluetoothWrapper : public engine::Ref {
  public:
    static BluetoothWrapper* getInstance();
    bool init() { return true; }
};

}  // namespace bluetooth
