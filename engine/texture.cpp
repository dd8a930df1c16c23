#include "engine/texture.h"

#include "engine/log.h"

namespace engine {

Texture::Texture(std::string name, int widthPixels, int heightPixels, bool placeholder)
    : name_(std::move(name)), width_(widthPixels), height_(heightPixels), placeholder_(placeholder) {}

TextureCache* TextureCache::getInstance() {
    static TextureCache cache;
    return &cache;
}

Texture* TextureCache::addImage(const std::string& file) {
    if (file.empty()) return nullptr;
    auto it = textures_.find(file);
    if (it != textures_.end()) return it->second.get();

    RefPtr<Texture> tex;
    if (loader_) tex = loader_->load(file);
    if (!tex) {
        log("texture: cannot load \"%s\"; showing a placeholder", file.c_str());
        tex = loader_ ? loader_->placeholder(file) : nullptr;
        if (!tex) tex = RefPtr<Texture>(new Texture(file, kPlaceholderSize, kPlaceholderSize, true));
    }
    Texture* raw = tex.get();
    textures_.emplace(file, std::move(tex));
    return raw;
}

Texture* TextureCache::getTextureForKey(const std::string& file) const {
    auto it = textures_.find(file);
    return it == textures_.end() ? nullptr : it->second.get();
}

void TextureCache::addTexture(const std::string& key, RefPtr<Texture> texture) {
    textures_[key] = std::move(texture);
}

void TextureCache::removeTextureForKey(const std::string& key) {
    textures_.erase(key);
}

std::vector<std::string> TextureCache::getKeys() const {
    std::vector<std::string> keys;
    keys.reserve(textures_.size());
    for (const auto& [key, texture] : textures_)
        keys.push_back(key);
    return keys;
}

void TextureCache::removeAllTextures() {
    textures_.clear();
}

}  // namespace engine
