/*
 * Turns asset names into paths, reads whole files into strings and replaces files by way of a
 * temporary one. One shared object holds the asset and data directories, but only
 * fullPathForFilename joins a name to one of them. Reading and writing use the path exactly as
 * given, so a relative one is taken from the working directory.
 */
#include "engine/file_utils.h"

#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/log.h"

namespace engine {

namespace fs = std::filesystem;

FileUtils* FileUtils::getInstance() {
    static FileUtils instance;
    return &instance;
}

void FileUtils::setAssetPath(const std::string& dir) {
    assetPath_ = dir;
}

bool FileUtils::setWritablePath(const std::string& dir) {
    if (dir.empty()) {
        writablePath_.clear();
        return true;
    }
    std::error_code ec;
    // A directory that already exists is no error here, so setting the same path again succeeds.
    // On failure the previous data directory stays set.
    fs::create_directories(dir, ec);
    if (ec) {
        log("files: cannot create the data directory \"%s\": %s", dir.c_str(), ec.message().c_str());
        return false;
    }
    writablePath_ = dir;
    return true;
}

std::string FileUtils::fullPathForFilename(const std::string& file) const {
    if (file.empty() || file.front() == '/' || assetPath_.empty()) return file;
    return (fs::path(assetPath_) / file).string();
}

bool FileUtils::isFileExist(const std::string& path) const {
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

std::optional<std::string> FileUtils::getDataFromFile(const std::string& path) const {
    // A directory opens as a stream and reads as empty; it is not a file with no bytes.
    std::error_code ec;
    if (fs::is_directory(path, ec)) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream out;
    // An empty file sets the fail bit on `out`, not on `in`, so it still comes back as an empty
    // string rather than nullopt.
    out << in.rdbuf();
    if (in.bad()) return std::nullopt;
    return out.str();
}

bool FileUtils::writeFileAtomically(const std::string& path, const std::string& data) const {
    // Kept in the target's directory because rename cannot cross file systems.
    std::string tmp = path + ".tmp";
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        log("files: cannot write \"%s\": %s", tmp.c_str(), std::strerror(errno));
        return false;
    }
    size_t done = 0;
    while (done < data.size()) {
        ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            log("files: cannot write \"%s\": %s", tmp.c_str(), std::strerror(errno));
            ::close(fd);
            ::unlink(tmp.c_str());
            return false;
        }
        // A write may take only part of the data: if 4 of 10 bytes go through, the next pass
        // starts at offset 4 with 6 left.
        done += static_cast<size_t>(n);
    }
    // Synced before the rename, so the final name never points at content that has not reached the
    // disk.
    bool ok = ::fsync(fd) == 0;
    // close comes first in the expression so that the descriptor is released even when the sync
    // failed.
    ok = (::close(fd) == 0) && ok;
    if (!ok || std::rename(tmp.c_str(), path.c_str()) != 0) {
        log("files: cannot replace \"%s\": %s", path.c_str(), std::strerror(errno));
        ::unlink(tmp.c_str());
        return false;
    }
    // Make the rename itself durable.
    std::string dir = fs::path(path).parent_path().string();
    // A bare file name has an empty parent, which means the working directory. Failing to open it
    // is not reported, as the new content is already in place.
    int dfd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return true;
}

std::string FileUtils::defaultWritablePath(const std::string& appName) {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // A relative value is ignored, as it would move the data with the working directory.
    if (xdg && *xdg == '/') return (fs::path(xdg) / appName).string();
    const char* home = std::getenv("HOME");
    if (home && *home) return (fs::path(home) / ".local/share" / appName).string();
    // No HOME (a service, env -i): the home the system has for this user, rather than wherever we started.
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir && *pw->pw_dir == '/')
        return (fs::path(pw->pw_dir) / ".local/share" / appName).string();
    return "./" + appName + "-data";
}

}  // namespace engine
