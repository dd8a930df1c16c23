// The three process-wide services every actor and scene reaches.
#pragma once

namespace lib {
class SingletonGameState;
class SingletonReadSaveData;
class SingletonChangeScene;
}  // namespace lib

class SingletonFunction {
  public:
    lib::SingletonGameState* getState() const;
    lib::SingletonReadSaveData* getRead() const;
    lib::SingletonChangeScene* getChangeScene() const;
};
