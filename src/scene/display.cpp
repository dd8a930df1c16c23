/*
 * Derives the usable area from the stored visible size and fixed margins; init has to run first,
 * because the end edges are measured back from a size that starts at zero.
 */
#include "scene/display.h"

#include "data/state.h"
#include "engine/director.h"

namespace lib {

void Display::init() {
    engine::Size s = engine::Director::getInstance()->getVisibleSize();
    width_ = s.x;
    height_ = s.y;
}

float Display::getDisplayStartWidth() const {
    return data::ConstData::ADVICE_LEFT;
}
float Display::getDisplayStartHeight() const {
    return data::ConstData::ADVICE_DOWN;
}
float Display::getDisplayEndWidth() const {
    return width_ - data::ConstData::ADVICE_RIGHT;
}
float Display::getDisplayEndHeight() const {
    return height_ - data::ConstData::ADVICE_UP;
}

}  // namespace lib
