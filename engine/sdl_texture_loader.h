// Textures on SDL: images decoded with SDL_image into RGBA surfaces; the SDL texture is made when a renderer
// first draws one, so textures have their size without any renderer (headless tests).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include "engine/decode_queue.h"
#include "engine/geometry.h"
#include "engine/texture.h"

struct SDL_Surface;
struct SDL_Rect;
struct SDL_Texture;
struct SDL_Renderer;

namespace engine {

struct DecodedImage;  // a file's pixels on their way to a texture

// Loads PNG and JPEG files through SDL_image; names are resolved with FileUtils::fullPathForFilename.
// Sizes come from the files' headers, so a texture can wait for its first draw to be decoded. SDL_image
// sees only files whose header was read here and claims a size within the limits below.
// Borders of one colour are cut off (a player frame is mostly air, a panel sits in an even dim), so only
// what differs takes memory.
class SdlTextureLoader : public TextureLoader {
  public:
    SdlTextureLoader();
    ~SdlTextureLoader() override;

    // Takes the pixels from the workers when the file was prefetched, waiting if one is still on it.
    RefPtr<Texture> load(const std::string& file, int density) override;
    // Decodes the file on a worker thread from now on (workers start with the first file); in the page, the
    // browser decodes it off the main thread when the page offers to.
    void prefetch(const std::string& file, int density) override;
    Decode decodeState(const std::string& file, int density) const override;
    // In the page, once it decodes pictures for the game.
    bool decodesInBackground() const override { return pageDecodesOn_; }
    // Reads PNG and JPEG headers; refuses one that claims more than kMaxImageSide or kMaxImagePixels.
    RefPtr<Texture> open(const std::string& file, int density, std::string* refusal) override;
    // A magenta and black checker of TextureCache::kPlaceholderSize pixels.
    RefPtr<Texture> placeholder(const std::string& name) override;

    // The page's side of a decode in the browser (the calls the page makes, by full path): the picture's
    // size, the part of it kept and the border's colour (RGBA bytes) as trimming would find them; returns
    // where the part's rows go (tightly packed RGBA), or null when the picture is not wanted any more.
    void* pageDecodeBegin(const std::string& path, int width, int height, const SDL_Rect& part,
                          uint32_t border, bool opaque);
    // All rows are in (`ok`), or the browser could not decode it: it is decoded here when needed.
    void pageDecodeEnd(const std::string& path, bool ok);

  private:
    std::unique_ptr<DecodeQueue<DecodedImage>> prefetched_;
    struct PageDecode;
    std::unordered_map<std::string, std::unique_ptr<PageDecode>> pageDecodes_;
    bool pageDecodesOn_ = false;  // the page took a decode
};

// A texture over a surface made in code (text, generated images). Takes the surface (converted to RGBA);
// null when there is none or it cannot be converted.
RefPtr<Texture> createTextureFromSurface(const std::string& name, SDL_Surface* surface,
                                         bool placeholder = false);

// What a PNG's or JPEG's header says of the picture, read from the file's first bytes without decoding.
struct ImageHeader {
    // False for anything but a PNG or JPEG, a header cut short, and one that names no size (a side of 0).
    bool read = false;
    uint32_t width = 0, height = 0;
};
ImageHeader readImageHeader(const std::string& path);

// The most a picture may claim to be decoded, a side and in all (256 MB of pixels). A header is all a
// decoder needs to allocate the whole picture, so a file of a few hundred bytes could otherwise take
// gigabytes; the densest copy the game ships is 3,600 pixels square.
constexpr uint32_t kMaxImageSide = 16384;
constexpr uint64_t kMaxImagePixels = uint64_t{8192} * 8192;
// What is wrong with a claim of `width` x `height` pixels ("claims 30000x30000 pixels, more than 16384 a
// side"); empty when it is within the limits.
std::string oversizeClaim(uint32_t width, uint32_t height);

// True for a PNG or JPEG file that ends before its last chunk or marker (a copy or a download cut short).
bool isCutShort(const std::string& path);

// The pixels of a texture made here; null for a texture made elsewhere (the core's bare placeholder).
SDL_Surface* getTextureSurface(const Texture* texture);

// What the SDL side keeps for a texture: its RGBA surface, and the SDL texture uploaded for the renderer
// that last drew it.
class SdlTextureData : public TextureBackendData {
  public:
    explicit SdlTextureData(SDL_Surface* rgbaSurface);
    ~SdlTextureData() override;
    SdlTextureData(const SdlTextureData&) = delete;
    SdlTextureData& operator=(const SdlTextureData&) = delete;

    // Frees the pixels once the texture is on the device (the browser, whose heap holds them, has one
    // renderer for good); such a texture cannot go to another renderer afterwards.
    static void setReleasePixelsAfterUpload(bool release);

    SDL_Surface* getSurface() const { return surface_; }
    // Every pixel opaque (a JPEG): drawn at full opacity it need not blend. Decoding marks such pixels
    // with the surface blend mode "none".
    bool isOpaque() const { return opaque_; }
    // The SDL texture for `renderer`, uploaded on first use. `alive` is the renderer's token: once it has
    // expired the renderer (and with it the SDL texture) is gone. Null when the upload fails (logged).
    SDL_Texture* textureFor(SDL_Renderer* renderer, const std::shared_ptr<const void>& alive,
                            const std::string& name);
    // Puts rows of the pixels on `renderer`'s device, up to `budget` bytes (at least one row), taking what
    // it spent off the budget: true once all of it is there (then as textureFor would return it).
    bool upload(SDL_Renderer* renderer, const std::shared_ptr<const void>& alive, const std::string& name,
                size_t& budget);
    // Some rows are on `renderer`'s device, not all.
    bool isUploadingFor(const std::shared_ptr<const void>& alive) const;

  private:
    void dropTexture();

    SDL_Surface* surface_;
    bool opaque_;
    SDL_Texture* texture_ = nullptr;
    int rows_ = 0, uploadedRows_ = 0;  // of texture_: it draws only once all rows are on it
    std::weak_ptr<const void> owner_;
    std::weak_ptr<const void> failedFor_;  // a renderer that could not take it: not tried (nor logged) again
};

}  // namespace engine
