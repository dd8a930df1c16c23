// The bridge records the common game contents (goal rows, medals) are built from: the content's place,
// size and index.
#pragma once

#include "actor/creator.h"

namespace commongame {

class BaseCommonGameBridgeData : public BaseContentBridgeData {
  public:
    virtual int getIndex() const { return index_; }
    virtual void setIndex(int i) { index_ = i; }

  private:
    int index_ = 0;
};

class CommonGameBridgeData : public BaseCommonGameBridgeData {
  public:
    static engine::RefPtr<CommonGameBridgeData> create() {
        return engine::createWithInit<CommonGameBridgeData>();
    }
};

}  // namespace commongame
