#include "engine/sdl_texture_loader.h"

#include <SDL.h>
#include <SDL_image.h>
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <thread>

#include "engine/file_utils.h"
#include "engine/log.h"

namespace engine {

namespace {

constexpr int kCheckerCell = 8;  // pixels per checker square
// Borders are cut only when that saves at least this share of the pixels.
constexpr double kTrimSaving = 0.2;

// The part of an RGBA surface inside its border of one colour (clear, or the even dim around a panel), with
// one pixel of the border kept around it so that filtering at its edge still blends into that colour; the
// whole surface when cutting would save little. *border gets the border's colour.
SDL_Rect shownPart(const SDL_Surface* s, Color4B* border) {
    const SDL_Rect whole{0, 0, s->w, s->h};
    auto row = [s](int y) {
        return reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch);
    };
    // Clear pixels are alike whatever colour they carry. RGBA32 keeps alpha in the fourth byte.
    auto clear = [](Uint32 p) {
        Uint8 bytes[4];
        std::memcpy(bytes, &p, 4);
        return bytes[3] == 0;
    };
    const Uint32 corner = row(0)[0];
    const bool clearCorner = clear(corner);
    auto same = [&](Uint32 p) { return p == corner || (clearCorner && clear(p)); };
    if (!same(row(0)[s->w - 1]) || !same(row(s->h - 1)[0]) || !same(row(s->h - 1)[s->w - 1])) return whole;
    // Only the border is read: rows in from the top and the bottom, then columns in from either side
    // between them; a picture's inside is never touched.
    auto rowIsBorder = [&](int y) {
        const Uint32* r = row(y);
        for (int x = 0; x < s->w; ++x)
            if (!same(r[x])) return false;
        return true;
    };
    int y0 = 0;
    while (y0 < s->h && rowIsBorder(y0))
        ++y0;
    if (y0 == s->h) return whole;  // one colour all over: keep it as it is
    int y1 = s->h - 1;
    while (rowIsBorder(y1))
        --y1;
    int x0 = s->w, x1 = -1;
    for (int y = y0; y <= y1; ++y) {
        const Uint32* r = row(y);
        for (int x = 0; x < x0; ++x)
            if (!same(r[x])) {
                x0 = x;
                break;
            }
        for (int x = s->w - 1; x > x1; --x)
            if (!same(r[x])) {
                x1 = x;
                break;
            }
    }
    x0 = std::max(0, x0 - 1);
    y0 = std::max(0, y0 - 1);
    x1 = std::min(s->w - 1, x1 + 1);
    y1 = std::min(s->h - 1, y1 + 1);
    const SDL_Rect part{x0, y0, x1 - x0 + 1, y1 - y0 + 1};
    const double kept = double(part.w) * part.h / (double(s->w) * s->h);
    if (kept > 1.0 - kTrimSaving) return whole;
    Uint8 c[4];
    std::memcpy(c, &corner, 4);
    *border = clearCorner ? Color4B(0, 0, 0, 0) : Color4B(c[0], c[1], c[2], c[3]);
    return part;
}
bool g_releasePixels = false;

}  // namespace

SdlTextureData::SdlTextureData(SDL_Surface* rgbaSurface) : surface_(rgbaSurface), opaque_(false) {
    SDL_BlendMode mode = SDL_BLENDMODE_BLEND;
    opaque_ = surface_ && SDL_GetSurfaceBlendMode(surface_, &mode) == 0 && mode == SDL_BLENDMODE_NONE;
}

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
    rows_ = uploadedRows_ = 0;
}

SDL_Texture* SdlTextureData::textureFor(SDL_Renderer* renderer, const std::shared_ptr<const void>& alive,
                                        const std::string& name) {
    if (texture_ && owner_.lock() == alive && uploadedRows_ == rows_) return texture_;
    size_t all = SIZE_MAX;
    return upload(renderer, alive, name, all) ? texture_ : nullptr;
}

bool SdlTextureData::upload(SDL_Renderer* renderer, const std::shared_ptr<const void>& alive,
                            const std::string& name, size_t& budget) {
    if (!texture_ || owner_.lock() != alive) {
        dropTexture();
        if (!renderer || !surface_ || failedFor_.lock() == alive) return false;
        // Made empty and filled a band of rows at a time, so a large picture can go up over several frames.
        texture_ = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, surface_->w,
                                     surface_->h);
        if (!texture_) {
            log("texture: cannot upload \"%s\" (%dx%d): %s", name.c_str(), surface_->w, surface_->h,
                SDL_GetError());
            failedFor_ = alive;
            return false;
        }
        SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_BLEND);
        // Sprites are scaled by the window and by actions; nearest sampling would make them jagged.
        SDL_SetTextureScaleMode(texture_, SDL_ScaleModeLinear);
        owner_ = alive;
        rows_ = surface_->h;
        uploadedRows_ = 0;
    }
    if (uploadedRows_ < rows_) {
        if (!surface_) return false;
        const size_t rowBytes = static_cast<size_t>(surface_->pitch);
        const int rows = static_cast<int>(std::clamp<size_t>(budget / std::max<size_t>(rowBytes, 1), 1,
                                                             static_cast<size_t>(rows_ - uploadedRows_)));
        const SDL_Rect band{0, uploadedRows_, surface_->w, rows};
        if (SDL_MUSTLOCK(surface_)) SDL_LockSurface(surface_);
        const int failed = SDL_UpdateTexture(
            texture_, &band, static_cast<const Uint8*>(surface_->pixels) + uploadedRows_ * rowBytes,
            surface_->pitch);
        if (SDL_MUSTLOCK(surface_)) SDL_UnlockSurface(surface_);
        if (failed != 0) {
            log("texture: cannot upload \"%s\" (%dx%d): %s", name.c_str(), surface_->w, surface_->h,
                SDL_GetError());
            dropTexture();
            failedFor_ = alive;
            return false;
        }
        uploadedRows_ += rows;
        const size_t spent = rows * rowBytes;
        budget = budget > spent ? budget - spent : 0;
    }
    if (uploadedRows_ < rows_) return false;
    if (g_releasePixels && surface_) {
        SDL_FreeSurface(surface_);
        surface_ = nullptr;
    }
    return true;
}

bool SdlTextureData::isUploadingFor(const std::shared_ptr<const void>& alive) const {
    return texture_ && uploadedRows_ < rows_ && owner_.lock() == alive;
}

namespace {

// A JPEG decodes to packed RGB. SDL's general blit took about as long to widen that to RGBA as the decoding
// itself. A pixel is moved as one 32-bit word (its three bytes and the next pixel's first, whose place the
// opaque alpha takes): a byte-at-a-time loop ran half again as long or not, by where the code happened to
// land in the program.
SDL_Surface* widenRgb24(SDL_Surface* rgb) {
    SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, rgb->w, rgb->h, 32, SDL_PIXELFORMAT_RGBA32);
    if (!out) return nullptr;
    if (SDL_MUSTLOCK(rgb)) SDL_LockSurface(rgb);
    const Uint32 opaque = SDL_BYTEORDER == SDL_LIL_ENDIAN ? 0xff000000u : 0x000000ffu;
    const Uint32 colour = ~opaque;
    for (int y = 0; y < rgb->h; ++y) {
        const Uint8* from = static_cast<const Uint8*>(rgb->pixels) + static_cast<ptrdiff_t>(y) * rgb->pitch;
        Uint8* to = static_cast<Uint8*>(out->pixels) + static_cast<ptrdiff_t>(y) * out->pitch;
        int x = 0;
        // The row's last pixel has no fourth byte after it to read.
        for (; x + 1 < rgb->w; ++x, from += 3, to += 4) {
            Uint32 word;
            std::memcpy(&word, from, 4);
            word = (word & colour) | opaque;
            std::memcpy(to, &word, 4);
        }
        if (x < rgb->w) {
            to[0] = from[0];
            to[1] = from[1];
            to[2] = from[2];
            to[3] = 255;
        }
    }
    if (SDL_MUSTLOCK(rgb)) SDL_UnlockSurface(rgb);
    return out;
}

// The surface as RGBA (the one given, or a converted copy, freeing the one given); null when it cannot be.
SDL_Surface* toRgba(SDL_Surface* surface) {
    if (surface->format->format == SDL_PIXELFORMAT_RGBA32) return surface;
    SDL_Surface* rgba = surface->format->format == SDL_PIXELFORMAT_RGB24 && !SDL_HasColorKey(surface)
                            ? widenRgb24(surface)
                            : SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(surface);
    return rgba;
}

}  // namespace

RefPtr<Texture> createTextureFromSurface(const std::string& name, SDL_Surface* surface, bool placeholder) {
    if (!surface) return nullptr;
    SDL_Surface* rgba = toRgba(surface);
    if (!rgba) {
        log("texture: cannot convert \"%s\" to RGBA: %s", name.c_str(), SDL_GetError());
        return nullptr;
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

ImageHeader readImageHeader(const std::string& path) {
    ImageHeader header;
    std::ifstream in(path, std::ios::binary);
    unsigned char b[24];
    if (!in.read(reinterpret_cast<char*>(b), 4)) return header;
    auto be16 = [](const unsigned char* p) { return static_cast<uint32_t>((p[0] << 8) | p[1]); };
    auto be32 = [](const unsigned char* p) {
        return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
    };
    if (std::memcmp(b, "\x89PNG", 4) == 0) {
        // The signature, then the IHDR chunk (13 bytes of data): length, type, width, height.
        if (!in.read(reinterpret_cast<char*>(b + 4), 20) || std::memcmp(b + 4, "\r\n\x1a\n", 4) != 0 ||
            be32(b + 8) != 13 || std::memcmp(b + 12, "IHDR", 4) != 0)
            return header;
        header.width = be32(b + 16);
        header.height = be32(b + 20);
        header.read = header.width > 0 && header.height > 0;
        return header;
    }
    if (b[0] != 0xFF || b[1] != 0xD8) return header;
    // JPEG: segments after the start marker (application data, tables...) until a start of frame, which
    // carries the size; a marker may be preceded by fill bytes of 0xFF.
    in.seekg(2);
    for (int segments = 0; segments < 1000; ++segments) {
        int marker = 0xFF;
        if (in.get() != 0xFF) return header;
        while (marker == 0xFF) {
            marker = in.get();
            if (marker == std::char_traits<char>::eof()) return header;
        }
        // Markers that stand alone; a scan or the end before any frame leaves the size unknown.
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) continue;
        if (marker == 0xD8 || marker == 0xD9 || marker == 0xDA) return header;
        if (!in.read(reinterpret_cast<char*>(b), 2)) return header;
        const uint32_t length = be16(b);
        if (length < 2) return header;
        const bool frame =
            marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            // Precision, height, width. A height of 0 leaves it to a later marker: no size to go by.
            if (length < 8 || !in.read(reinterpret_cast<char*>(b), 5)) return header;
            header.height = be16(b + 1);
            header.width = be16(b + 3);
            header.read = header.width > 0 && header.height > 0;
            return header;
        }
        in.seekg(length - 2, std::ios::cur);
    }
    return header;
}

std::string oversizeClaim(uint32_t width, uint32_t height) {
    char why[96] = "";
    if (width > kMaxImageSide || height > kMaxImageSide)
        std::snprintf(why, sizeof why, "claims %ux%u pixels, more than %u a side", width, height,
                      kMaxImageSide);
    else if (uint64_t{width} * height > kMaxImagePixels)
        std::snprintf(why, sizeof why, "claims %ux%u pixels, more than %llu in all", width, height,
                      static_cast<unsigned long long>(kMaxImagePixels));
    return why;
}

RefPtr<Texture> SdlTextureLoader::open(const std::string& file, int density, std::string* refusal) {
    if (density < 1) return nullptr;
    const std::string path = FileUtils::getInstance()->fullPathForFilename(fileAtDensity(file, density));
    const ImageHeader header = readImageHeader(path);
    if (!header.read) return nullptr;
    if (std::string why = oversizeClaim(header.width, header.height); !why.empty()) {
        if (refusal) *refusal = std::move(why);
        return nullptr;
    }
    const int w = static_cast<int>(header.width), h = static_cast<int>(header.height);
    RefPtr<Texture> tex(new Texture(file, w, h));
    const Size content(static_cast<float>(w) / static_cast<float>(density),
                       static_cast<float>(h) / static_cast<float>(density));
    tex->setLayout(content, Rect(Vec2(), content));
    tex->setPending(true);
    return tex;
}

bool isCutShort(const std::string& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    const std::streamoff size = in ? static_cast<std::streamoff>(in.tellg()) : 0;
    if (size < 8) return false;  // not an image at all: the decoder says so
    unsigned char head[8];
    in.seekg(0);
    in.read(reinterpret_cast<char*>(head), 8);
    // The end: a PNG's last chunk is IEND (with its fixed CRC); a JPEG ends with the end-of-image marker,
    // perhaps followed by a little padding.
    unsigned char tail[16] = {};
    const std::streamoff tailSize = std::min<std::streamoff>(size, sizeof tail);
    in.seekg(size - tailSize);
    if (!in.read(reinterpret_cast<char*>(tail), tailSize)) return false;
    const unsigned char* end = tail + tailSize;
    if (std::memcmp(head, "\x89PNG\r\n\x1a\n", 8) == 0) {
        static const unsigned char iend[8] = {'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82};
        return std::search(static_cast<const unsigned char*>(tail), end, iend, iend + 8) == end;
    }
    if (head[0] == 0xFF && head[1] == 0xD8) {
        for (const unsigned char* p = tail; p + 1 < end; ++p)
            if (p[0] == 0xFF && p[1] == 0xD9) return false;
        return true;
    }
    return false;
}

// A file's pixels before they become a texture: decoded, converted to RGBA and cut to what differs from
// the border. Made on any thread, so it logs nothing itself: `trouble` says what went wrong.
struct DecodedImage {
    SDL_Surface* surface = nullptr;  // null when it could not be read, decoded or converted
    int width = 0, height = 0;       // the whole picture, in pixels
    SDL_Rect part{};                 // the part the surface holds
    bool trimmed = false;
    Color4B border{0, 0, 0, 0};
    std::string trouble;

    static DecodedImage* decode(const std::string& path) {
        auto* d = new DecodedImage();
        // A decoder allocates the whole picture from the header before it reads any of the data, so the
        // header is checked first; a file that is not a PNG or JPEG with a readable header is not decoded
        // at all (the cache logs the failure, naming the file).
        const ImageHeader header = readImageHeader(path);
        if (!header.read) return d;
        if (std::string why = oversizeClaim(header.width, header.height); !why.empty()) {
            d->trouble = why + "; not decoded";
            return d;
        }
        // A decoder would draw what is missing as grey, or leave it clear, and say nothing; the cache logs
        // the failure, naming the file.
        if (isCutShort(path)) return d;
        SDL_Surface* surface = IMG_Load(path.c_str());
        if (!surface) return d;  // the cache logs the failure, naming the file
        const bool opaque = !SDL_ISPIXELFORMAT_ALPHA(surface->format->format) && !SDL_HasColorKey(surface);
        surface = toRgba(surface);
        if (!surface) {
            d->trouble = std::string("cannot convert to RGBA: ") + SDL_GetError();
            return d;
        }
        d->width = surface->w;
        d->height = surface->h;
        d->part = shownPart(surface, &d->border);
        d->trimmed = d->part.w != surface->w || d->part.h != surface->h;
        if (d->trimmed) {
            SDL_Surface* cut =
                SDL_CreateRGBSurfaceWithFormat(0, d->part.w, d->part.h, 32, SDL_PIXELFORMAT_RGBA32);
            if (cut) {
                SDL_SetSurfaceBlendMode(surface, SDL_BLENDMODE_NONE);
                SDL_Rect src = d->part;
                SDL_BlitSurface(surface, &src, cut, nullptr);
                SDL_FreeSurface(surface);
                surface = cut;
            } else {
                d->trouble = "no memory to trim; keeping it whole";
                d->trimmed = false;
                d->border = Color4B(0, 0, 0, 0);
            }
        }
        if (opaque) SDL_SetSurfaceBlendMode(surface, SDL_BLENDMODE_NONE);
        d->surface = surface;
        return d;
    }
    static void release(DecodedImage* d) {
        SDL_FreeSurface(d->surface);
        delete d;
    }
};

// A decode the page runs in the browser: the part's pixels as they arrive, then the finished image.
struct SdlTextureLoader::PageDecode {
    SDL_Surface* surface = nullptr;  // the part, filled by the page
    DecodedImage* done = nullptr;
    bool abandoned = false;  // decoded here meanwhile: what the page still sends is dropped
    int width = 0, height = 0;
    SDL_Rect part{};
    Color4B border;
    bool opaque = false;
    ~PageDecode() {
        SDL_FreeSurface(surface);
        if (done) DecodedImage::release(done);
    }
};

namespace {

#ifdef __EMSCRIPTEN__
// Asks the page to decode a file of the in-memory file system; false when it does not offer to.
EM_JS(int, hoopstreak_js_decode, (const char* path), {
    if (!Module.hoopstreakDecodeImage) return 0;
    if (!Module.hoopstreakPutRows) Module.hoopstreakPutRows = function(at, bytes) {
            HEAPU8.set(bytes, at);
        };
    return Module.hoopstreakDecodeImage(UTF8ToString(path)) ? 1 : 0;
});
#endif

}  // namespace

SdlTextureLoader::SdlTextureLoader() = default;
SdlTextureLoader::~SdlTextureLoader() = default;

void* SdlTextureLoader::pageDecodeBegin(const std::string& path, int width, int height, const SDL_Rect& part,
                                        uint32_t border, bool opaque) {
    auto it = pageDecodes_.find(path);
    if (it == pageDecodes_.end() || it->second->abandoned || it->second->surface || it->second->done) {
        if (it != pageDecodes_.end() && it->second->abandoned) pageDecodes_.erase(it);
        return nullptr;
    }
    PageDecode& d = *it->second;
    // What the page says must be the file's own picture and a part of it.
    const ImageHeader header = readImageHeader(path);
    if (!header.read || header.width != static_cast<uint32_t>(width) ||
        header.height != static_cast<uint32_t>(height) ||
        !oversizeClaim(header.width, header.height).empty() || part.x < 0 || part.y < 0 || part.w <= 0 ||
        part.h <= 0 || part.x + part.w > width || part.y + part.h > height) {
        log("texture: the page decoded \"%s\" as %dx%d (part %d,%d %dx%d); decoding it here", path.c_str(),
            width, height, part.x, part.y, part.w, part.h);
        pageDecodes_.erase(it);
        return nullptr;
    }
    d.surface = SDL_CreateRGBSurfaceWithFormat(0, part.w, part.h, 32, SDL_PIXELFORMAT_RGBA32);
    if (!d.surface || d.surface->pitch != part.w * 4) {
        pageDecodes_.erase(it);
        return nullptr;
    }
    d.width = width;
    d.height = height;
    d.part = part;
    Uint8 c[4];
    std::memcpy(c, &border, 4);
    d.border = Color4B(c[0], c[1], c[2], c[3]);
    d.opaque = opaque;
    return d.surface->pixels;
}

void SdlTextureLoader::pageDecodeEnd(const std::string& path, bool ok) {
    auto it = pageDecodes_.find(path);
    if (it == pageDecodes_.end()) return;
    PageDecode& d = *it->second;
    if (!ok || d.abandoned || !d.surface) {
        pageDecodes_.erase(it);  // decoded here when it is needed
        return;
    }
    auto* image = new DecodedImage();
    image->width = d.width;
    image->height = d.height;
    image->part = d.part;
    image->trimmed = d.part.w != d.width || d.part.h != d.height;
    image->border = image->trimmed ? d.border : Color4B(0, 0, 0, 0);
    if (d.opaque) SDL_SetSurfaceBlendMode(d.surface, SDL_BLENDMODE_NONE);
    image->surface = d.surface;
    d.surface = nullptr;
    d.done = image;
}

TextureLoader::Decode SdlTextureLoader::decodeState(const std::string& file, int density) const {
    if (density < 1) return Decode::None;
    const std::string path = FileUtils::getInstance()->fullPathForFilename(fileAtDensity(file, density));
    if (auto it = pageDecodes_.find(path); it != pageDecodes_.end())
        return it->second->done ? Decode::Done : it->second->abandoned ? Decode::None : Decode::Running;
    if (!prefetched_) return Decode::None;
    return prefetched_->isDone(path) ? Decode::Done : prefetched_->has(path) ? Decode::Running : Decode::None;
}

void SdlTextureLoader::prefetch(const std::string& file, int density) {
    if (density < 1) return;
#ifdef __EMSCRIPTEN__
    // No threads in the page: the browser decodes it, when the page offers to.
    {
        const std::string path = FileUtils::getInstance()->fullPathForFilename(fileAtDensity(file, density));
        if (pageDecodes_.count(path)) return;
        if (hoopstreak_js_decode(path.c_str())) {
            pageDecodes_.emplace(path, std::make_unique<PageDecode>());
            pageDecodesOn_ = true;
            return;
        }
#ifndef __EMSCRIPTEN_PTHREADS__
        return;  // no worker would take it: decoded when it is needed
#endif
    }
#endif
    if (!prefetched_) {
        // SDL_image sets its decoders up on first use; that must not happen on two workers at once.
        IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
        // One core stays with the main thread; a screen's images need no more than a few.
        const int workers = std::clamp(static_cast<int>(std::thread::hardware_concurrency()) - 1, 1, 4);
        prefetched_ =
            std::make_unique<DecodeQueue<DecodedImage>>(workers, DecodedImage::decode, DecodedImage::release);
    }
    prefetched_->prefetch(FileUtils::getInstance()->fullPathForFilename(fileAtDensity(file, density)));
}

RefPtr<Texture> SdlTextureLoader::load(const std::string& file, int density) {
    if (density < 1) return nullptr;
    const std::string path = FileUtils::getInstance()->fullPathForFilename(fileAtDensity(file, density));
    DecodedImage* decoded = nullptr;
    if (auto it = pageDecodes_.find(path); it != pageDecodes_.end()) {
        if (it->second->done) {
            decoded = it->second->done;
            it->second->done = nullptr;
            pageDecodes_.erase(it);
        } else {
            it->second->abandoned = true;  // needed now: decoded here, the page's rows dropped
        }
    }
    if (!decoded && (!prefetched_ || !prefetched_->take(path, decoded))) decoded = DecodedImage::decode(path);
    std::unique_ptr<DecodedImage, void (*)(DecodedImage*)> d(decoded, DecodedImage::release);
    if (!d->trouble.empty()) log("texture: \"%s\": %s", file.c_str(), d->trouble.c_str());
    if (!d->surface) return nullptr;
    RefPtr<Texture> tex = createTextureFromSurface(file, d->surface);
    d->surface = nullptr;  // the texture has it
    if (!tex) return nullptr;
    const float density_ = static_cast<float>(density);
    const Size content(static_cast<float>(d->width) / density_, static_cast<float>(d->height) / density_);
    const SDL_Rect& part = d->part;
    const Rect stored = d->trimmed
                            ? Rect(part.x / density_, part.y / density_, part.w / density_, part.h / density_)
                            : Rect(Vec2(), content);
    tex->setLayout(content, stored, d->border);
    return tex;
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

#ifdef __EMSCRIPTEN__
// The page's calls for a picture it decodes (web/page.js), to the loader the texture cache uses.
namespace {
engine::SdlTextureLoader* pageLoader() {
    return dynamic_cast<engine::SdlTextureLoader*>(engine::TextureCache::getInstance()->getLoader());
}
}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE void* hoopstreak_image_begin(const char* path, int width, int height, int x,
                                                             int y, int w, int h, unsigned border,
                                                             int opaque) {
    engine::SdlTextureLoader* loader = pageLoader();
    if (!loader || !path) return nullptr;
    return loader->pageDecodeBegin(path, width, height, SDL_Rect{x, y, w, h}, border, opaque != 0);
}

extern "C" EMSCRIPTEN_KEEPALIVE void hoopstreak_image_end(const char* path, int ok) {
    if (engine::SdlTextureLoader* loader = pageLoader(); loader && path) loader->pageDecodeEnd(path, ok != 0);
}
#endif
