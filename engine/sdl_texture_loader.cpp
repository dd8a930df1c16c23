#include "engine/sdl_texture_loader.h"

#include <SDL.h>
#include <SDL_image.h>

#include "engine/file_utils.h"
#include "engine/log.h"

namespace engine {

namespace {

constexpr int kCheckerCell = 8;  // pixels per checker square
bool g_releasePixels = false;

}  // namespace

SdlTextureData::SdlTextureData(SDL_Surface* rgbaSurface) : surface_(rgbaSurface) {}

void SdlTextureData::setReleasePixelsAfterUpload(bool release) {
    g_releasePixels = release;
}

SdlTextureData::~SdlTextureData() {
    dropTexture();
    SDL_FreeSurface(surface_);
}

void SdlTextureData::dropTexture() {
    // A renderer that is gone has destroyed its textures with it.
    if (texture_ && !owner_.expired()) SDL_DestroyTexture(texture_);
    texture_ = nullptr;
    owner_.reset();
}

SDL_Texture* SdlTextureData::textureFor(SDL_Renderer* renderer, const std::shared_ptr<const void>& alive,
                                        const std::string& name) {
    if (texture_ && owner_.lock() == alive) return texture_;
    dropTexture();
    if (!renderer || !surface_ || failedFor_.lock() == alive) return nullptr;
    texture_ = SDL_CreateTextureFromSurface(renderer, surface_);
    if (!texture_) {
        log("texture: cannot upload \"%s\" (%dx%d): %s", name.c_str(), surface_->w, surface_->h,
            SDL_GetError());
        failedFor_ = alive;
        return nullptr;
    }
    SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_BLEND);
    // Sprites are scaled by the window and by actions; nearest sampling would make them jagged.
    SDL_SetTextureScaleMode(texture_, SDL_ScaleModeLinear);
    owner_ = alive;
    if (g_releasePixels) {
        SDL_FreeSurface(surface_);
        surface_ = nullptr;
    }
    return texture_;
}

RefPtr<Texture> createTextureFromSurface(const std::string& name, SDL_Surface* surface, bool placeholder) {
    if (!surface) return nullptr;
    SDL_Surface* rgba = surface;
    if (surface->format->format != SDL_PIXELFORMAT_RGBA32) {
        rgba = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(surface);
        if (!rgba) {
            log("texture: cannot convert \"%s\" to RGBA: %s", name.c_str(), SDL_GetError());
            return nullptr;
        }
    }
    RefPtr<Texture> tex(new Texture(name, rgba->w, rgba->h, placeholder));
    tex->setBackendData(std::make_unique<SdlTextureData>(rgba));
    return tex;
}

SDL_Surface* getTextureSurface(const Texture* texture) {
    if (!texture) return nullptr;
    auto* data = dynamic_cast<SdlTextureData*>(texture->getBackendData());
    return data ? data->getSurface() : nullptr;
}

RefPtr<Texture> SdlTextureLoader::load(const std::string& file) {
    // The cache logs the failure, naming the file; one line is enough.
    const std::string path = FileUtils::getInstance()->fullPathForFilename(file);
    SDL_Surface* surface = IMG_Load(path.c_str());
    if (!surface) return nullptr;
    return createTextureFromSurface(file, surface);
}

RefPtr<Texture> SdlTextureLoader::placeholder(const std::string& name) {
    const int size = TextureCache::kPlaceholderSize;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, size, size, 32, SDL_PIXELFORMAT_RGBA32);
    if (!s) return nullptr;  // the cache falls back to its bare placeholder
    const Uint32 magenta = SDL_MapRGBA(s->format, 255, 0, 255, 255);
    const Uint32 black = SDL_MapRGBA(s->format, 0, 0, 0, 255);
    for (int y = 0; y < size; ++y) {
        auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch);
        for (int x = 0; x < size; ++x)
            row[x] = ((x / kCheckerCell + y / kCheckerCell) % 2 == 0) ? magenta : black;
    }
    return createTextureFromSurface(name, s, true);
}

}  // namespace engine
