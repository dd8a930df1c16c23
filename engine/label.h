// Text drawn with a TrueType font through SDL_ttf (DejaVu Sans unless told otherwise).
#pragma once

#include <string>

#include "engine/node.h"

namespace engine {

class Texture;

enum class TextHAlignment { LEFT, CENTER, RIGHT };

class Label : public Node {
  public:
    static constexpr const char* kDefaultFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    static constexpr const char* kDefaultBoldFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

    // `fontFile`: a path, a name under the asset directory, or "" for DejaVu Sans. `fontSize` in design
    // units. Dimensions of 0 fit the text on that axis; a width wraps the text. A font that cannot be
    // opened is logged once; the label then draws nothing but keeps its text.
    static RefPtr<Label> create(const std::string& text, const std::string& fontFile, float fontSize,
                                Size dimensions = Size(), TextHAlignment alignment = TextHAlignment::LEFT);
    bool initWithFont(const std::string& text, const std::string& fontFile, float fontSize, Size dimensions,
                      TextHAlignment alignment);
    std::string getDescription() const override { return "Label"; }

    // Renders again only when the text changes.
    void setString(const std::string& text);
    const std::string& getString() const { return text_; }
    // Where lines sit in the label's width (multi-line text, or a label wider than its text).
    void setHorizontalAlignment(TextHAlignment alignment);
    TextHAlignment getHorizontalAlignment() const { return alignment_; }
    void setDimensions(Size dimensions);
    Size getDimensions() const { return dimensions_; }
    const std::string& getFontFile() const { return fontFile_; }
    float getFontSize() const { return fontSize_; }
    // False when the font could not be opened.
    bool hasFont() const;

    // The rendered text in white (the label's colour tints it); null for empty text or without a font.
    Texture* getTexture() const { return texture_.get(); }

    void draw(Renderer& renderer, const AffineTransform& transform, float opacity) override;

  private:
    void render();

    std::string text_;
    std::string fontFile_;
    float fontSize_ = 0.0f;
    Size dimensions_;
    TextHAlignment alignment_ = TextHAlignment::LEFT;
    RefPtr<Texture> texture_;
};

}  // namespace engine
