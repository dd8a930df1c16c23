#include "engine/texture.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>

#include "engine/file_utils.h"
#include "engine/log.h"

namespace engine {

namespace {

size_t g_liveBytes = 0;
size_t g_peakBytes = 0;
uint64_t g_lastSerial = 0;

uint64_t nextSerial() {
    return ++g_lastSerial;
}

namespace fs = std::filesystem;

// The density a folder name stands for ("3x" is 3), or 0.
int folderDensity(const std::string& name) {
    // The number must fill everything before the final x: "3x" gives 3, while "3ax" stops at the a
    // and gives 0. "1x" also gives 0, because the 1x images lie in the folder itself.
    if (name.size() < 2 || name.back() != 'x') return 0;
    int d = 0;
    auto [end, ec] = std::from_chars(name.data(), name.data() + name.size() - 1, d);
    return ec == std::errc() && end == name.data() + name.size() - 1 && d >= 2 ? d : 0;
}

}  // namespace

// --- Texture ----------------------------------------------------------------------------------------

Texture::Texture(std::string name, int widthPixels, int heightPixels, bool placeholder)
    : name_(std::move(name)),
      width_(widthPixels),
      height_(heightPixels),
      content_(static_cast<float>(widthPixels), static_cast<float>(heightPixels)),
      stored_(Vec2(), content_),
      placeholder_(placeholder),
      serial_(nextSerial()) {}

Texture::~Texture() {
    g_liveBytes -= bytes();
}

// Counts four bytes a pixel, so 512 by 256 is 524288 bytes. A texture without backend data counts
// as nothing, whatever its size.
size_t Texture::bytes() const {
    return backend_ ? static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4 : 0;
}

void Texture::setBackendData(std::unique_ptr<TextureBackendData> data) {
    g_liveBytes -= bytes();
    backend_ = std::move(data);
    serial_ = nextSerial();
    g_liveBytes += bytes();
    g_peakBytes = std::max(g_peakBytes, g_liveBytes);
}

void Texture::setLayout(Size contentSize, const Rect& stored, Color4B border) {
    content_ = contentSize;
    stored_ = stored;
    border_ = border;
    serial_ = nextSerial();
}

void Texture::dropPixels(int density) {
    g_liveBytes -= bytes();
    backend_.reset();
    width_ = static_cast<int>(std::lround(content_.x * static_cast<float>(density)));
    height_ = static_cast<int>(std::lround(content_.y * static_cast<float>(density)));
    stored_ = Rect(Vec2(), content_);
    border_ = Color4B(0, 0, 0, 0);
    pending_ = true;
    serial_ = nextSerial();
}

void Texture::takePixelsOf(Texture& other) {
    g_liveBytes -= bytes() + other.bytes();
    backend_ = std::move(other.backend_);
    width_ = other.width_;
    height_ = other.height_;
    stored_ = other.stored_;
    border_ = other.border_;
    placeholder_ = other.placeholder_;
    pending_ = other.pending_;
    serial_ = nextSerial();
    other.serial_ = nextSerial();
    g_liveBytes += bytes();
    g_peakBytes = std::max(g_peakBytes, g_liveBytes);
}

size_t Texture::getLiveBytes() {
    return g_liveBytes;
}

size_t Texture::getPeakBytes() {
    return g_peakBytes;
}

// The peak restarts from what is live now, not from zero.
void Texture::resetPeakBytes() {
    g_peakBytes = g_liveBytes;
}

// At density 3, "ui/star.png" becomes "ui/3x/star.png" and "star.png" becomes "3x/star.png".
std::string fileAtDensity(const std::string& file, int density) {
    if (density == 1) return file;
    const size_t slash = file.rfind('/');
    const size_t at = slash == std::string::npos ? 0 : slash + 1;
    return file.substr(0, at) + std::to_string(density) + "x/" + file.substr(at);
}

// --- TextureCache -----------------------------------------------------------------------------------

TextureCache* TextureCache::getInstance() {
    static TextureCache cache;
    return &cache;
}

// Lists the densities a file exists at, ascending and starting with 1. Results are cached per
// file, and the folder scan per directory, so many images in one folder cost one scan. The
// reference points into the cache and ends when that is cleared.
const std::vector<int>& TextureCache::densitiesOf(const std::string& file) {
    const std::string& root = FileUtils::getInstance()->getAssetPath();
    if (root != densityRoot_) {
        // Another asset directory: what was found under the old one no longer holds.
        densities_.clear();
        folderDensities_.clear();
        densityRoot_ = root;
    }
    auto known = densities_.find(file);
    if (known != densities_.end()) return known->second;

    const fs::path full = FileUtils::getInstance()->fullPathForFilename(file);
    const std::string dir = full.parent_path().string();
    auto folders = folderDensities_.find(dir);
    if (folders == folderDensities_.end()) {
        std::vector<int> found;
        std::error_code ec;
        // The error code forms do not throw for a directory that cannot be read; the list is then
        // empty and just 1x is used.
        for (fs::directory_iterator it(dir.empty() ? "." : dir, ec), end; !ec && it != end;
             it.increment(ec)) {
            const int d = folderDensity(it->path().filename().string());
            if (d > 0 && it->is_directory(ec)) found.push_back(d);
        }
        // The order matters: densityFor keeps the last density that fits, and getDenserCopy takes
        // the first that is enough.
        std::sort(found.begin(), found.end());
        folders = folderDensities_.emplace(dir, std::move(found)).first;
    }
    std::vector<int> have = {1};
    std::error_code ec;
    // A density folder may hold copies of only some images, so each file is checked for itself.
    for (int d : folders->second)
        if (fs::is_regular_file(full.parent_path() / (std::to_string(d) + "x") / full.filename(), ec))
            have.push_back(d);
    return densities_.emplace(file, std::move(have)).first->second;
}

// With copies at 1, 2 and 4 and the set at 3, this gives 2.
int TextureCache::densityFor(const std::string& file) {
    int density = 1;
    for (int d : densitiesOf(file))
        if (d <= set_) density = d;
    return density;
}

void TextureCache::prefetch(const std::vector<std::string>& files) {
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
    // No threads to decode on: each image is decoded when first drawn anyway, and finding its files now
    // would only hold up the logo's first frame.
    (void)files;
#else
    if (!loader_) return;
    for (const std::string& file : files)
        if (!file.empty() && textures_.count(file) == 0)
            loader_->prefetch(file, set_ > 1 ? densityFor(file) : 1);
#endif
}

void TextureCache::prepare(const std::vector<std::string>& files) {
    for (const std::string& file : files) {
        if (file.empty()) continue;
        const bool known = textures_.count(file) != 0;
        if (!known) {
            // Only a file that is there: a missing one is for the screen that shows it to report.
            if (!loader_) return;
            const int density = set_ > 1 ? densityFor(file) : 1;
            FileUtils* files = FileUtils::getInstance();
            if (!files->isFileExist(files->fullPathForFilename(fileAtDensity(file, density)))) continue;
            loader_->prefetch(file, density);
        }
        Texture* t = addImage(file);
        auto it = textures_.find(file);
        if (!t || t->isPlaceholder() || it == textures_.end() || it->second.prepared) continue;
        it->second.prepared = true;
        preparing_.push_back(file);
    }
}

void TextureCache::preparedAll() {
    log("texture: %zu pictures are ready ahead of their screen", prepared_);
    prepared_ = 0;
}

RefPtr<Texture> TextureCache::open(const std::string& file, int density, std::string& refusal) {
    refusal.clear();
    if (!loader_) return nullptr;
    // A header the loader cannot read may still be an image it knows: that one is decoded at once. One
    // that claims too much is not decoded at all.
    RefPtr<Texture> tex = loader_->open(file, density, &refusal);
    if (!tex && refusal.empty()) tex = loader_->load(file, density);
    return tex;
}

void TextureCache::refuseCopy(const std::string& file, int density) {
    copies_[file].push_back(Copy{nullptr, density, frame_});
}

Texture* TextureCache::addImage(const std::string& file) {
    if (file.empty()) return nullptr;
    auto it = textures_.find(file);
    if (it != textures_.end()) return it->second.texture.get();

    // The densest copy at or below the set in use; a missing set is said once per folder or file.
    int density = 1;
    if (loader_ && set_ > 1) {
        density = densityFor(file);
        if (density != set_) {
            const fs::path full = FileUtils::getInstance()->fullPathForFilename(file);
            std::error_code ec;
            const bool folder = fs::is_directory(full.parent_path() / (std::to_string(set_) + "x"), ec);
            const std::string key =
                std::to_string(set_) + (folder ? "/" + file : "|" + full.parent_path().string());
            if (missingSet_.insert(key).second) {
                if (folder)
                    log("texture: no %dx copy of \"%s\"; drawing the %dx one enlarged", set_, file.c_str(),
                        density);
                else
                    log("texture: no %dx images in \"%s\"; drawing the %dx ones enlarged", set_,
                        full.parent_path().c_str(), density);
            }
        }
    }
    std::string refusal;
    RefPtr<Texture> tex = open(file, density, refusal);
    if (!tex && density != 1) {
        if (refusal.empty())
            log("texture: cannot load the %dx copy of \"%s\"; using 1x", density, file.c_str());
        else if (failed_.insert(fileAtDensity(file, density)).second)
            log("texture: \"%s\" %s; using 1x", fileAtDensity(file, density).c_str(), refusal.c_str());
        refuseCopy(file, density);
        density = 1;
        tex = open(file, density, refusal);
    }
    if (tex && density != 1) {
        // A copy that is not its density times the 1x picture (the 1x file put in the wrong folder) would
        // draw at another size than the game laid out: the 1x one is used. Both sizes come from headers,
        // so such a copy is never decoded.
        std::string oneXRefusal;
        if (RefPtr<Texture> oneX = open(file, 1, oneXRefusal);
            oneX && oneX->getContentSize() != tex->getContentSize()) {
            log("texture: the %dx copy of \"%s\" is %dx%d pixels, not %d times its 1x size; using 1x",
                density, file.c_str(), tex->getPixelsWide(), tex->getPixelsHigh(), density);
            refuseCopy(file, density);
            density = 1;
            tex = std::move(oneX);
        }
    }
    if (!tex) {
        if (failed_.insert(file).second) {
            if (refusal.empty())
                log("texture: cannot load \"%s\"; showing a placeholder", file.c_str());
            else
                log("texture: \"%s\" %s; showing a placeholder", file.c_str(), refusal.c_str());
        }
        tex = loader_ ? loader_->placeholder(file) : nullptr;
        if (!tex) tex = RefPtr<Texture>(new Texture(file, kPlaceholderSize, kPlaceholderSize, true));
        density = 1;
    }
    Texture* raw = tex.get();
    textures_.emplace(file, Entry{std::move(tex), true, density});
    return raw;
}

void TextureCache::ensurePixels(Texture* texture) {
    if (!texture) return;
    // Stamped before the early return, so a texture that already has its pixels also counts as in
    // use, and makeRoom below does not see this one as idle.
    texture->setLastDrawn(frame_);
    if (!texture->isPending()) return;
    // Cleared before decoding, so a failed attempt is not repeated every frame.
    texture->setPending(false);
    auto it = textures_.find(texture->getName());
    // The density to decode comes from the cache entry, so the entry must still hold this very
    // object.
    if (it == textures_.end() || it->second.texture.get() != texture || !loader_) return;
    // Room first, so decoding does not push past the budget when idle pixels could go.
    makeRoom(static_cast<size_t>(texture->getPixelsWide()) * static_cast<size_t>(texture->getPixelsHigh()) *
             4);
    RefPtr<Texture> pixels = loader_->load(texture->getName(), it->second.density);
    if (!pixels || pixels->getContentSize() != texture->getContentSize()) {
        log("texture: cannot decode \"%s\"; showing a placeholder", texture->getName().c_str());
        return;
    }
    texture->takePixelsOf(*pixels);
}

Texture* TextureCache::getTextureForKey(const std::string& file) const {
    auto it = textures_.find(file);
    return it == textures_.end() ? nullptr : it->second.texture.get();
}

// Marked as not from a file, which excludes the texture from density changes, makeRoom and
// removeUnusedTextures. It has no file to be decoded from again.
void TextureCache::addTexture(const std::string& key, RefPtr<Texture> texture) {
    textures_[key] = Entry{std::move(texture), false, 1};
}

// Drops the cache's reference only; whoever else holds the texture keeps it.
void TextureCache::removeTextureForKey(const std::string& key) {
    textures_.erase(key);
}

std::vector<std::string> TextureCache::getKeys() const {
    std::vector<std::string> keys;
    keys.reserve(textures_.size());
    for (const auto& [key, entry] : textures_)
        keys.push_back(key);
    return keys;
}

void TextureCache::removeAllTextures() {
    set_ = 1;
    budget_ = kDefaultMemoryBudget;
    textures_.clear();
    preparing_.clear();
    prepared_ = 0;
    copies_.clear();
    failed_.clear();
    missingSet_.clear();
    densities_.clear();
    folderDensities_.clear();
}

// Takes the first set whose images are not enlarged beyond the limit, and the last one when none
// is enough. This relies on kSets being in ascending order.
int TextureCache::setForScale(float pixelsPerUnit) {
    for (int s : kSets)
        if (s * kMaxUpscale >= pixelsPerUnit) return s;
    return kSets[std::size(kSets) - 1];
}

void TextureCache::setScreenScale(float pixelsPerUnit) {
    const int set = setForScale(pixelsPerUnit);
    if (set == set_) return;
    set_ = set;
    copies_.clear();
    // Sprites hold the textures themselves: each keeps its object and takes the pixels of the new set.
    std::vector<std::string> files;
    for (const auto& [key, entry] : textures_)
        if (entry.fromFile && !entry.texture->isPlaceholder()) files.push_back(key);
    for (const std::string& file : files) {
        Entry old = std::move(textures_[file]);
        textures_.erase(file);
        Texture* fresh = addImage(file);
        if (fresh->isPlaceholder() || fresh->getContentSize() != old.texture->getContentSize()) {
            // The copy at the new set does not match the picture on screen: keep what is shown.
            log("texture: the %dx copy of \"%s\" does not match its 1x size; keeping the old one", set_,
                file.c_str());
            textures_[file] = std::move(old);
            continue;
        }
        // The old pixels go now; the new ones are decoded when next drawn.
        old.texture->takePixelsOf(*fresh);
        old.density = textures_[file].density;
        // Still to come: ready it again at the new set.
        if (old.prepared && std::find(preparing_.begin(), preparing_.end(), file) == preparing_.end()) {
            if (loader_) loader_->prefetch(file, old.density);
            preparing_.push_back(file);
        }
        textures_[file] = std::move(old);
    }
}

RefPtr<Texture> TextureCache::getDenserCopy(const Texture* base, float pixelsPerUnit) {
    if (!base || base->isPlaceholder()) return nullptr;
    auto it = textures_.find(base->getName());
    if (it == textures_.end() || it->second.texture.get() != base || !it->second.fromFile) return nullptr;
    const std::vector<int>& have = densitiesOf(base->getName());
    int best = have.back();
    for (int d : have) {
        if (d * kMaxUpscale >= pixelsPerUnit) {
            best = d;
            break;
        }
    }
    if (best <= it->second.density) return nullptr;
    auto known = copies_.find(base->getName());
    if (known != copies_.end()) {
        for (Copy& copy : known->second) {
            if (copy.density != best) continue;
            copy.lastDrawn = frame_;
            if (copy.decoding) {
                if (loader_->decodeState(base->getName(), best) == TextureLoader::Decode::Running)
                    return nullptr;
                copy.decoding = false;  // in (or failed: decoded here now)
                copy.texture = loadCopy(base, best, it->second.density);
            }
            return copy.texture;  // null for a copy that could not be used
        }
    }
    // Said once, and not tried again every frame. The header first: a copy that claims too much, or more
    // than its density times the picture, is not decoded.
    const std::string& file = base->getName();
    const Size c = base->getContentSize();
    std::string refusal;
    RefPtr<Texture> header = loader_ ? loader_->open(file, best, &refusal) : nullptr;
    RefPtr<Texture> tex;
    if (!refusal.empty()) {
        log("texture: \"%s\" %s; drawing the %dx one enlarged", fileAtDensity(file, best).c_str(),
            refusal.c_str(), it->second.density);
    } else if (header && header->getContentSize() != c) {
        log("texture: \"%s\" claims %dx%d pixels, not %d times its 1x size; drawing the %dx one enlarged",
            fileAtDensity(file, best).c_str(), header->getPixelsWide(), header->getPixelsHigh(), best,
            it->second.density);
    } else if (loader_ && loader_->decodesInBackground()) {
        // Not worth a long frame: the copy at hand draws until this one's pixels are in.
        loader_->prefetch(file, best);
        if (loader_->decodeState(file, best) == TextureLoader::Decode::Running) {
            copies_[file].push_back(Copy{nullptr, best, frame_, true});
            return nullptr;
        }
        tex = loadCopy(base, best, it->second.density);
    } else {
        tex = loadCopy(base, best, it->second.density);
    }
    copies_[file].push_back(Copy{tex, best, frame_});
    return tex;
}

RefPtr<Texture> TextureCache::loadCopy(const Texture* base, int density, int baseDensity) {
    const Size c = base->getContentSize();
    makeRoom(static_cast<size_t>(c.x * density) * static_cast<size_t>(c.y * density) * 4);
    RefPtr<Texture> tex = loader_ ? loader_->load(base->getName(), density) : nullptr;
    if (!tex || tex->getContentSize() != c) {
        log("texture: the %dx copy of \"%s\" cannot be used; drawing the %dx one enlarged", density,
            base->getName().c_str(), baseDensity);
        return nullptr;
    }
    return tex;
}

void TextureCache::dropCopies(bool onlyIdle) {
    for (auto file = copies_.begin(); file != copies_.end();) {
        std::erase_if(file->second, [&](const Copy& c) {
            return (c.decoding || (c.texture && c.texture->getReferenceCount() == 1)) &&
                   (!onlyIdle || frame_ - c.lastDrawn > kCopyKeepFrames);
        });
        file = file->second.empty() ? copies_.erase(file) : std::next(file);
    }
}

// The counter moves first so that ages include the frame just finished. Idle copies go next, which
// may spare makeRoom from releasing any textures.
void TextureCache::endFrame() {
    ++frame_;
    dropCopies(true);
    makeRoom(0);
}

void TextureCache::makeRoom(size_t incoming) {
    if (Texture::getLiveBytes() + incoming <= budget_) return;
    // Copies not drawn for a while go first: the copy at hand can always stand in for them.
    for (auto& [file, copies] : copies_)
        std::erase_if(copies, [&](const Copy& c) {
            return c.texture && c.texture->getReferenceCount() == 1 && frame_ - c.lastDrawn > kIdleFrames;
        });
    if (Texture::getLiveBytes() + incoming <= budget_) return;
    // Over budget: what has not been drawn for a while gives its pixels back, the longest idle first.
    std::vector<std::pair<uint64_t, std::string>> idle;
    for (const auto& [key, entry] : textures_) {
        const Texture& t = *entry.texture;
        if (entry.fromFile && t.getBackendData() && !t.isPlaceholder() &&
            frame_ - t.getLastDrawn() > kIdleFrames)
            idle.emplace_back(t.getLastDrawn(), key);
    }
    std::sort(idle.begin(), idle.end());
    for (const auto& [drawn, key] : idle) {
        if (Texture::getLiveBytes() + incoming <= budget_) break;
        Entry& entry = textures_[key];
        if (entry.texture->getReferenceCount() == 1)
            textures_.erase(key);
        else
            entry.texture->dropPixels(entry.density);
    }
}

void TextureCache::removeUnusedTextures() {
    dropCopies(false);
    std::erase_if(textures_, [](const auto& kv) {
        return kv.second.fromFile && !kv.second.prepared && kv.second.texture->getReferenceCount() == 1;
    });
}

}  // namespace engine
