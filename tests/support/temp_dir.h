// A fresh directory under /tmp for one test, removed with everything in it when the helper goes.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace testing_support {

class TempDir {
  public:
    explicit TempDir(const std::string& prefix = "hoopstreak-test") {
        std::string pattern = "/tmp/" + prefix + "-XXXXXX";
        if (mkdtemp(pattern.data())) {
            path_ = pattern;
        } else {
            ADD_FAILURE() << "cannot make a temporary directory like " << pattern;
        }
    }
    ~TempDir() {
        std::error_code ec;  // a test may have removed it already
        if (!path_.empty()) std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::string str() const { return path_.string(); }
    std::filesystem::path operator/(const std::filesystem::path& p) const { return path_ / p; }

  private:
    std::filesystem::path path_;
};

}  // namespace testing_support
