// Textures loaded once per file at the density the screen needs, and the cache that hands them out.
//
// An image file exists at several densities: the 1x file in the asset directory and denser copies of the
// same picture in folders named after their density beside it ("2x/NAME", "3x/NAME", and for images the
// game enlarges, "10x/NAME" and so on). A texture's content size is in design units and the same at every
// density, so the game never sees which copy it got.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <set>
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
    // At density 1: the content is as many design units as the image has pixels.
    Texture(std::string name, int widthPixels, int heightPixels, bool placeholder = false);
    ~Texture() override;
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    const std::string& getName() const { return name_; }
    // The stored pixels, which cover getStoredRect() of the content.
    int getPixelsWide() const { return width_; }
    int getPixelsHigh() const { return height_; }
    // The picture's size in design units, whatever its density.
    Size getContentSize() const { return content_; }
    // The part of the content the pixels hold, in design units from the top-left corner: all of it, or
    // less when clear borders were cut off at load time (nothing is drawn outside it).
    const Rect& getStoredRect() const { return stored_; }
    // The colour of the border that was cut off (clear when nothing was, or the border was clear); drawing
    // fills the content outside the stored part with it.
    Color4B getBorderColor() const { return border_; }
    // Pixels per design unit.
    float getDensity() const {
        return stored_.size.x > 0 ? static_cast<float>(width_) / stored_.size.x : 1.0f;
    }
    // True for the checker shown in place of a file that could not be loaded.
    bool isPlaceholder() const { return placeholder_; }
    // A file's texture whose size is known from its header but whose pixels are decoded only when it is
    // first drawn (TextureCache::ensurePixels), so what is built but never shown takes no memory.
    bool isPending() const { return pending_; }
    void setPending(bool pending) { pending_ = pending; }

    TextureBackendData* getBackendData() const { return backend_.get(); }
    void setBackendData(std::unique_ptr<TextureBackendData> data);
    // Says what the pixels show: the content size in design units, the part of it they cover, and the
    // colour of the rest.
    void setLayout(Size contentSize, const Rect& stored, Color4B border = Color4B(0, 0, 0, 0));
    // Gives the pixels back, pending again at `density` (decoded anew when next drawn).
    void dropPixels(int density);
    // A number no other texture in this process has had, and that this one changes whenever its pixels or
    // layout do: a renderer that drew the same texture and serial before knows it shows the same.
    uint64_t getSerial() const { return serial_; }
    // The frame it was last drawn in (TextureCache's count).
    uint64_t getLastDrawn() const { return lastDrawn_; }
    void setLastDrawn(uint64_t frame) { lastDrawn_ = frame; }
    // Takes over the pixels (or the pending state) and layout of `other`, the same picture at another
    // density; the content size must be the same. Sprites that show this texture show the new pixels.
    void takePixelsOf(Texture& other);

    // The pixel memory of every texture alive now (4 bytes a pixel), and the most seen since the last reset.
    static size_t getLiveBytes();
    static size_t getPeakBytes();
    static void resetPeakBytes();

  private:
    size_t bytes() const;

    std::string name_;
    int width_;
    int height_;
    Size content_;
    Rect stored_;
    Color4B border_{0, 0, 0, 0};
    bool placeholder_;
    bool pending_ = false;
    uint64_t serial_;
    uint64_t lastDrawn_ = 0;
    std::unique_ptr<TextureBackendData> backend_;
};

// Turns a file (a name under the asset directory, or an absolute path) into a texture. The media layer
// installs one; without it every file is a placeholder.
class TextureLoader {
  public:
    virtual ~TextureLoader() = default;
    // The file's copy at `density` (its pixels over the density give its content size; density 1 is the
    // file itself), decoded. Null when it cannot be read or decoded.
    virtual RefPtr<Texture> load(const std::string& file, int density) = 0;
    // The same, pending: its size read from the file's header, nothing decoded. Null when the header is
    // not one it reads (the file may still load), or when it claims a picture too large to decode: then
    // `refusal` (when given) says what it claims, and the file is not to be loaded at all.
    virtual RefPtr<Texture> open(const std::string& file, int density, std::string* refusal) = 0;
    // A hint that the copy at `density` will be loaded soon: the loader may start decoding it meanwhile.
    virtual void prefetch(const std::string& /*file*/, int /*density*/) {}
    // Where a decode of that copy asked for by prefetch stands: Done when load() would take its pixels
    // without decoding or waiting; None when none was asked for, or it failed (load decodes it then).
    enum class Decode { None, Running, Done };
    virtual Decode decodeState(const std::string& /*file*/, int /*density*/) const { return Decode::None; }
    // True when prefetched decodes run off the main thread and nothing is to wait for one: a denser copy
    // is then drawn from the copy at hand until its own pixels are in (the page).
    virtual bool decodesInBackground() const { return false; }
    // The magenta and black checker used for a missing file.
    virtual RefPtr<Texture> placeholder(const std::string& name) = 0;
};

// Where the copy of `file` at `density` lives: "dx/" before the file's name (the file itself for 1).
std::string fileAtDensity(const std::string& file, int density);

class TextureCache {
  public:
    static TextureCache* getInstance();

    // The densities every image is made at, one set per screen class.
    static constexpr int kSets[] = {1, 2, 3};
    // How far a texture may be enlarged on screen before a denser copy is used.
    static constexpr float kMaxUpscale = 1.04f;

    // The texture for a file at the set in use, loaded on first use. A file that cannot be loaded gives the
    // placeholder and one log line naming it (once per file); never null for a non-empty name. A file with
    // no copy at the set in use loads at 1x, with one log line.
    Texture* addImage(const std::string& file);
    Texture* getTextureForKey(const std::string& file) const;
    // Files the next screens will show, in the order they will: the loader may decode them in the
    // background meanwhile, at the density addImage will pick. Nothing else changes: addImage and the
    // first draw still make each texture on this thread, only without waiting for a decode already done.
    void prefetch(const std::vector<std::string>& files);
    // Files a screen soon to come will show: made now and kept through scene changes, decoded by the loader
    // meanwhile, and made ready for drawing a little each frame by preparePending, so the screen's first
    // frames neither decode nor upload. A file that cannot be loaded is left for its first use to report.
    void prepare(const std::vector<std::string>& files);
    // What the renderer made of a prepared texture it was handed.
    enum class Uploaded {
        Whole,         // ready to draw; the frame's budget has room for more
        WholeAndFull,  // ready to draw; the budget is spent
        Part,          // the budget ran out before all of it was on the device: the rest next frame
    };
    // Called once a frame after drawing, with `uploadOne` (Uploaded(Texture*)), the renderer's: hands it
    // the prepared textures whose pixels the loader has decoded, in order, until the frame's budget is
    // spent, never waiting on a decode. A texture drawn before its turn was made ready by its draw.
    template <class Upload>
    void preparePending(Upload&& uploadOne);
    // Prepared textures not yet handed to the renderer.
    size_t preparing() const { return preparing_.size(); }
    // Drawing calls it first: decodes a pending texture of this cache now and marks it drawn. A file that
    // turns out not to decode is logged once and draws as the checker.
    void ensurePixels(Texture* texture);
    // Registers a texture made in code (text, generated images) under a key.
    void addTexture(const std::string& key, RefPtr<Texture> texture);
    void removeTextureForKey(const std::string& key);
    // Back to an empty cache at 1x with the default budget (tests, a restart).
    void removeAllTextures();
    size_t size() const { return textures_.size(); }
    // The keys of every texture held now.
    std::vector<std::string> getKeys() const;

    // Picks the set for a screen of this many pixels per design unit: the smallest set that needs no more
    // than kMaxUpscale, else the densest. Textures already loaded are loaded again at the new set.
    void setScreenScale(float pixelsPerUnit);
    // The set setScreenScale picks for that many pixels per design unit (the web page asks it too, to
    // fetch only that set).
    static int setForScale(float pixelsPerUnit);
    int getSet() const { return set_; }
    // Forgets which copies each file has, so files written since (a web page's package) are found.
    void forgetFileDensities() { densities_.clear(); }
    // A denser copy of a file's texture for drawing it at `pixelsPerUnit` (a sprite the game enlarges): the
    // least dense copy that needs no more than kMaxUpscale, else the densest there is. Null when `base`
    // (a texture of this cache) already is the best there is. Held for a while: copies nothing holds are let
    // go once they have not been drawn for kCopyKeepFrames, sooner when the memory budget needs room, and
    // at every scene change.
    RefPtr<Texture> getDenserCopy(const Texture* base, float pixelsPerUnit);
    // Lets go of every file texture and denser copy nothing else holds (after a scene change).
    void removeUnusedTextures();
    // Ends a drawn frame: lets go of the denser copies nothing has drawn for a while, and while the pixels
    // alive pass the memory budget, gives back those of the textures drawn longest ago (not in the last
    // kIdleFrames), to be decoded again when next drawn.
    void endFrame();
    void setMemoryBudget(size_t bytes) { budget_ = bytes; }
    size_t getMemoryBudget() const { return budget_; }

    // Not owned; null restores the built-in placeholder-only behaviour.
    void setLoader(TextureLoader* loader) { loader_ = loader; }
    TextureLoader* getLoader() const { return loader_; }

    static constexpr int kPlaceholderSize = 64;
    // A copy kept this long undrawn: an effect enlarged at every shot (a second or two apart) keeps its
    // copy for the whole run instead of decoding and uploading it again each time. Scene changes and the
    // memory budget let copies go sooner.
    static constexpr int kCopyKeepFrames = 600;
    static constexpr int kIdleFrames = 60;
    static constexpr size_t kDefaultMemoryBudget = size_t{160} << 20;

  private:
    struct Entry {
        RefPtr<Texture> texture;
        bool fromFile = false;
        int density = 1;
        bool prepared = false;  // kept through scene changes: a screen to come shows it
    };
    struct Copy {
        RefPtr<Texture> texture;
        int density = 0;
        uint64_t lastDrawn = 0;
        bool decoding = false;  // decoded in the background: the copy at hand draws meanwhile
    };
    // The file's copy at `density`, pending when its header could be read; null when it cannot be loaded,
    // with `refusal` saying why when its header claims too much.
    RefPtr<Texture> open(const std::string& file, int density, std::string& refusal);
    // The copy of `base` at `density`, decoded now (or taken from a decode done); null, logged, when it
    // cannot be used.
    RefPtr<Texture> loadCopy(const Texture* base, int density, int baseDensity);
    // A copy at `density` that is not to be used: a sprite enlarged on screen does not try it again.
    void refuseCopy(const std::string& file, int density);
    // The densities `file` exists at, ascending (1 always counts).
    const std::vector<int>& densitiesOf(const std::string& file);
    // The densest copy of `file` at or below the set in use.
    int densityFor(const std::string& file);
    // Lets go of the denser copies nothing else holds: all of them, or those not drawn for a while.
    void dropCopies(bool onlyIdle);
    // Gives back idle pixels until `incoming` more bytes fit in the budget, or nothing idle is left.
    void makeRoom(size_t incoming);

    std::unordered_map<std::string, Entry> textures_;
    // By file, one a density: found by the file's name alone, so a sprite drawn enlarged every frame makes
    // no key to look its copy up.
    std::unordered_map<std::string, std::vector<Copy>> copies_;
    std::unordered_map<std::string, std::vector<int>> densities_;
    std::unordered_map<std::string, std::vector<int>> folderDensities_;  // density folders of a directory
    std::set<std::string> failed_;                                       // files and copies already logged
    std::set<std::string> missingSet_;                                   // "set/dir" already logged
    std::string densityRoot_;  // the asset directory the density tables were read for
    TextureLoader* loader_ = nullptr;
    int set_ = 1;
    uint64_t frame_ = 0;
    std::deque<std::string> preparing_;  // prepared files not yet handed to the renderer, in order
    size_t prepared_ = 0;                // handed to it since the queue was last empty
    void preparedAll();
    size_t budget_ = kDefaultMemoryBudget;
};

template <class Upload>
void TextureCache::preparePending(Upload&& uploadOne) {
    // One pass over the queue: a file whose decode is not in yet keeps its place for a later frame. One
    // that nothing decodes in the background is decoded here, one a frame.
    bool decodedHere = false;
    for (size_t i = 0; i < preparing_.size();) {
        auto it = textures_.find(preparing_[i]);
        Texture* t = it == textures_.end() ? nullptr : it->second.texture.get();
        if (!t || t->isPlaceholder()) {
            preparing_.erase(preparing_.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        if (t->isPending()) {
            const TextureLoader::Decode state = loader_
                                                    ? loader_->decodeState(t->getName(), it->second.density)
                                                    : TextureLoader::Decode::None;
            if (state == TextureLoader::Decode::Running ||
                (state == TextureLoader::Decode::None && decodedHere)) {
                ++i;
                continue;
            }
            decodedHere = decodedHere || state == TextureLoader::Decode::None;
            ensurePixels(t);
            t->setLastDrawn(frame_);  // counts as shown: makeRoom does not give it straight back
        }
        const Uploaded done = uploadOne(t);
        if (done == Uploaded::Part) return;
        preparing_.erase(preparing_.begin() + static_cast<std::ptrdiff_t>(i));
        ++prepared_;
        if (preparing_.empty()) preparedAll();
        if (done == Uploaded::WholeAndFull) return;
    }
}

}  // namespace engine
