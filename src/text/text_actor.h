// Text actors: an actor that shows one value (a number or a short string), drawn with sprite glyphs through a
// digit façade, or with a TTF label. Concrete texts fetch their value in updateInfo and rebuild.
#pragma once

#include <string>
#include <vector>

#include "actor/actor.h"
#include "engine/action.h"
#include "engine/label.h"
#include "save/read_save_data.h"
#include "text/text_batch_node.h"
#include "text/text_sprite.h"

// The value holder: a number, a string and the save key the value is written to.
class BaseTextInfo : public Actor, public lib::WriteSaveData {
  public:
    enum DATA_KIND {
        DATA_KIND_NONE = 0,
        DATA_KIND_NUM = 1,
        DATA_KIND_STRING = 2,
    };
    // Finished once the actor has run its first update.
    static constexpr const char* CONFIRM_INIT_LABEL_INFO = "InitLabelInfo";

    bool init() override;
    std::string getDescription() const override { return "BaseTextInfo"; }

    void setNumData(int value) { numData_ = value; }
    int getNumData() const { return numData_; }
    void setStringData(const std::string& s) { stringData_ = s; }
    const std::string& getStringData() const { return stringData_; }
    void setDataSaveKey(const std::string& key) { dataSaveKey_ = key; }
    const std::string& getDataSaveKey() const { return dataSaveKey_; }
    // Writes the number (kind 1) or the string (kind 2) under the save key; other kinds do nothing.
    void writeData(DATA_KIND kind);

    // The concrete text fetches its value here and rebuilds.
    virtual void updateInfo(int value) = 0;
    virtual void updateInfo(const std::string& value) = 0;

  private:
    int numData_ = 0;
    std::string stringData_;
    std::string dataSaveKey_;
};

// A text actor on sprite glyphs. The façade hangs under the actor, so the glyphs sit around its origin.
class BaseTextSprite : public BaseTextInfo {
  public:
    bool init() override;
    std::string getDescription() const override { return "BaseTextSprite"; }

    // The façade that makes the glyphs, and the kind of digit image to use.
    void setBatchNode(BaseBatchNode* batchNode, int kind);
    BaseBatchNode* getBatchNode() const { return batchNode_; }
    int getTextBatchNodeKind() const { return textBatchNodeKind_; }
    // A character table for string values; with several, each rebuild replaces the last, so the last decides.
    void addCmpString(const std::string& table) { cmpStrings_.push_back(table); }
    const std::vector<std::string>& getCmpStrings() const { return cmpStrings_; }
    // Which update the first frame runs: 1 number, 2 string, other none.
    void playInitUpdate(DATA_KIND kind) { initUpdateKind_ = kind; }
    int getInitUpdateKind() const { return initUpdateKind_; }

    // The widest the glyph row may draw, in design units; 0 (the default) sets no limit. A wider row is
    // scaled down about its anchor until it fits; one that fits keeps the scale the text had when this was
    // set, so it never grows.
    void setFitWidth(float width);
    float getFitWidth() const { return fitWidth_; }

    // Rebuilds the glyphs from the number (kind 1) or the string (kind 2).
    void updateTextInfo(DATA_KIND kind);
    void updateTextInfo() { updateTextInfo(DATA_KIND_NUM); }
    lib::tool::TextSprite* getTextSprite() const { return textSprite_; }

    // Every current glyph runs its own copy of the sequence.
    virtual void createActionToOut(engine::FiniteTimeAction* sequence);

    using BaseTextInfo::updateInfo;
    void updateInfo(const std::string& value) override { (void)value; }

    // The first update: once, in the first frame.
    void updateGame(float dt);

  private:
    void fitToWidth();

    lib::tool::TextSprite* textSprite_ = nullptr;  // child
    BaseBatchNode* batchNode_ = nullptr;           // child once set
    float fitWidth_ = 0.0f;
    engine::Vec2 fitScale_{1.0f, 1.0f};  // the scale a row that fits is drawn at
    int textBatchNodeKind_ = data::INIT_VALUE_INT;
    std::vector<std::string> cmpStrings_;
    int initUpdateKind_ = DATA_KIND_NONE;
};

// The same idea on a TTF label.
class BaseLabelInfo : public BaseTextInfo {
  public:
    bool init() override;
    std::string getDescription() const override { return "BaseLabelInfo"; }

    // Makes the label and adds it at z-order `z` (0 unless given); replaces a label made before.
    void createLabelInfo(const std::string& text, const std::string& fontFile, int fontSize, int z);
    void createLabelInfo(const std::string& text, const std::string& fontFile, int fontSize);
    // Adopts a ready label.
    void createLabelInfo(engine::Label* label, int z);
    engine::Label* getLabel() const { return label_; }

    void playInitUpdate(DATA_KIND kind) { initUpdateKind_ = kind; }
    // Shows the number (kind 1), the string (kind 2) or nothing (other kinds).
    void updateLabelInfo(DATA_KIND kind);

    // The first update: once, in the first frame.
    void updateGame(float dt);

  private:
    engine::Label* label_ = nullptr;  // child
    int initUpdateKind_ = DATA_KIND_NONE;
};

// A sprite text with a per-frame step of its own for animated texts to fill in.
class BaseAnimationTextSprite : public BaseTextSprite {
  public:
    bool init() override;
    std::string getDescription() const override { return "BaseAnimationTextSprite"; }
    void updateGame(float dt);
};
