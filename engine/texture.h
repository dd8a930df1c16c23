// Textures loaded once per file, and the cache that hands them out.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/geometry.h"
#include "engine/ref.h"

namespace engine {

// What a drawing backend keeps for a texture (an SDL texture, a surface...).
class TextureBackendData {
  public:
    virtual ~TextureBackendData() = default;
};

class Texture : public Ref {
  public:
    Texture(std::string name, int widthPixels, int heightPixels, bool placeholder = false);

    const std::string& getName() const { return name_; }
    int getPixelsWide() const { return width_; }
    int getPixelsHigh() const { return height_; }
    Size getContentSize() const { return {static_cast<float>(width_), static_cast<float>(height_)}; }
    // True for the checker shown in place of a file that could not be loaded.
    bool isPlaceholder() const { return placeholder_; }

    TextureBackendData* getBackendData() const { return backend_.get(); }
    void setBackendData(std::unique_ptr<TextureBackendData> data) { backend_ = std::move(data); }

  private:
    std::string name_;
    int width_;
    int height_;
    bool placeholder_;
    std::unique_ptr<TextureBackendData> backend_;
};

// Turns a file (a name under the asset directory, or an absolute path) into a texture. The media layer
// installs one; without it every file is a placeholder.
class TextureLoader {
  public:
    virtual ~TextureLoader() = default;
    // Null when the file cannot be read or decoded.
    virtual RefPtr<Texture> load(const std::string& file) = 0;
    // The magenta and black checker used for a missing file.
    virtual RefPtr<Texture> placeholder(const std::string& name) = 0;
};

class TextureCache {
  public:
    static TextureCache* getInstance();

    // The texture for a file, loaded on first use. A file that cannot be loaded gives the placeholder and one
    // log line naming it (once per file); never null for a non-empty name.
    Texture* addImage(const std::string& file);
    Texture* getTextureForKey(const std::string& file) const;
    // Registers a texture made in code (text, generated images) under a key.
    void addTexture(const std::string& key, RefPtr<Texture> texture);
    void removeTextureForKey(const std::string& key);
    void removeAllTextures();
    size_t size() const { return textures_.size(); }
    // The keys of every texture held now.
    std::vector<std::string> getKeys() const;

    // Not owned; null restores the built-in placeholder-only behaviour.
    void setLoader(TextureLoader* loader) { loader_ = loader; }
    TextureLoader* getLoader() const { return loader_; }

    static constexpr int kPlaceholderSize = 64;

  private:
    std::unordered_map<std::string, RefPtr<Texture>> textures_;
    TextureLoader* loader_ = nullptr;
};

}  // namespace engine
