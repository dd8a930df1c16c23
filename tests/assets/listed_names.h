// The list of the game's asset files (assets/names.txt), read once for all the asset tests.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "tools/assetgen/name_list.h"

namespace asset_test {

// Every caller fails while the list cannot be read, so no test passes on an empty list.
inline const assetgen::NameList& listedNames() {
    static std::string error;
    static const assetgen::NameList list = [] {
        std::optional<assetgen::NameList> read = assetgen::readNameList(HOOPSTREAK_ASSET_NAMES, &error);
        return read ? *read : assetgen::NameList{HOOPSTREAK_ASSET_NAMES, {}};
    }();
    if (!error.empty()) ADD_FAILURE() << error;
    return list;
}

}  // namespace asset_test
