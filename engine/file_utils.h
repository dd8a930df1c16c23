// Where the game's files are: the asset directory (read-only) and the writable data directory.
#pragma once

#include <optional>
#include <string>

namespace engine {

class FileUtils {
  public:
    static FileUtils* getInstance();

    void setAssetPath(const std::string& dir);
    const std::string& getAssetPath() const { return assetPath_; }
    // The data directory is created (with its parents) when set; "" unsets it (tests put it back so).
    bool setWritablePath(const std::string& dir);
    // The data directory as it is, made or not: one that cannot be made is still where the saves belong,
    // and the store, failing there, reports that progress is not being saved.
    void setWritablePathAsIs(const std::string& dir) { writablePath_ = dir; }
    const std::string& getWritablePath() const { return writablePath_; }

    // An absolute path stays as it is; a relative name is taken under the asset directory.
    std::string fullPathForFilename(const std::string& file) const;
    bool isFileExist(const std::string& path) const;
    // The whole file, or nothing when it cannot be read.
    std::optional<std::string> getDataFromFile(const std::string& path) const;
    // Writes a file so that a crash leaves either the old or the new content: a temporary file beside it
    // is written, synced and renamed over it.
    bool writeFileAtomically(const std::string& path, const std::string& data) const;

    // The default data directory of an application: $XDG_DATA_HOME/<appName>, else
    // ~/.local/share/<appName> with ~ from $HOME or, without one, the user's entry in the password database,
    // else ./<appName>-data.
    static std::string defaultWritablePath(const std::string& appName);

  private:
    std::string assetPath_;
    std::string writablePath_;
};

}  // namespace engine
