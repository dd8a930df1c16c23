// Disks that misbehave, for the tests of what saving does then: a small tmpfs that can be filled, and a
// read-only view of a directory. Both need root (mount); a test that cannot mount skips with a line that
// says so. Unmounted when the helper goes, whatever the test did.
#pragma once

#include <gtest/gtest.h>
#include <sys/mount.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <system_error>

#include "tests/support/temp_dir.h"

namespace testing_support {

class ScratchMount {
  public:
    // A tmpfs of `bytes` at a fresh directory.
    static ScratchMount tmpfs(size_t bytes) {
        ScratchMount m;
        const std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
        if (::mount("tmpfs", m.str().c_str(), "tmpfs", 0, options.c_str()) == 0)
            m.mounted_ = true;
        else
            m.why_ = std::strerror(errno);
        return m;
    }
    // `source` seen read-only at a fresh directory.
    static ScratchMount readOnlyView(const std::filesystem::path& source) {
        ScratchMount m;
        if (::mount(source.c_str(), m.str().c_str(), nullptr, MS_BIND, nullptr) != 0) {
            m.why_ = std::strerror(errno);
            return m;
        }
        m.mounted_ = true;
        if (!m.setReadOnly(true)) m.why_ = std::strerror(errno);
        return m;
    }

    ScratchMount(ScratchMount&& other) noexcept
        : dir_(std::move(other.dir_)), mounted_(other.mounted_), why_(std::move(other.why_)) {
        other.mounted_ = false;
    }
    ~ScratchMount() {
        if (mounted_) ::umount2(str().c_str(), MNT_DETACH);
    }

    // Empty when mounted; otherwise why not, for the skip line.
    const std::string& failure() const { return why_; }
    const std::filesystem::path& path() const { return dir_->path(); }
    std::string str() const { return dir_->str(); }

    // A bind view turned read-only or writable again (the disk "recovering").
    bool setReadOnly(bool readOnly) {
        unsigned long flags = MS_BIND | MS_REMOUNT | (readOnly ? MS_RDONLY : 0);
        return ::mount(nullptr, str().c_str(), nullptr, flags, nullptr) == 0;
    }

    // Fills the disk with a file named `name` until no byte more fits.
    void fill(const std::string& name = "filler") {
        std::ofstream out(path() / name, std::ios::binary);
        const std::string block(4096, 'f');
        while (out.write(block.data(), static_cast<std::streamsize>(block.size()))) {
        }
        out.clear();
        for (int i = 0; i < 4096 && out.put('f'); ++i)
            out.flush();
    }
    void unfill(const std::string& name = "filler") {
        std::error_code ec;
        std::filesystem::remove(path() / name, ec);
    }

  private:
    ScratchMount() : dir_(std::make_unique<TempDir>("hoopstreak-mount")) {}
    std::unique_ptr<TempDir> dir_;
    bool mounted_ = false;
    std::string why_;
};

// Skips the test when the mount could not be made.
#define SKIP_UNLESS_MOUNTED(m)  \
    if (!(m).failure().empty()) \
    GTEST_SKIP() << "cannot mount a scratch disk here (" << (m).failure() << "; needs root), skipped"

}  // namespace testing_support
