/*
 * Shows one value on an actor, either as sprite glyphs drawn by a façade or as a TTF label. Both
 * init paths schedule updateGame and register a confirm; the first frame then calls updateInfo
 * through runFirstUpdate and finishes that confirm. Later changes go through updateTextInfo or
 * updateLabelInfo, which read the stored number or string and redraw. A sprite text needs
 * setBatchNode, and a label text createLabelInfo, before a redraw shows anything. Child nodes are
 * kept as plain pointers, because the parent link holds them.
 */
#include "text/text_actor.h"

#include "engine/log.h"

namespace {

// The first frame's update of a text actor; false when it has run before (the step then stays idle).
bool runFirstUpdate(BaseTextInfo& actor, int kind) {
    // The confirm doubles as the "already ran" flag, so a second call can't run updateInfo again.
    if (actor.isConfirmEnd(BaseTextInfo::CONFIRM_INIT_LABEL_INFO)) return false;
    // The 0 and "Init" are only triggers; an override that shows its argument instead of fetching
    // its value would show them.
    if (kind == BaseTextInfo::DATA_KIND_NUM)
        actor.updateInfo(0);
    else if (kind == BaseTextInfo::DATA_KIND_STRING)
        actor.updateInfo(std::string("Init"));
    // Finished after updateInfo, so whoever waits on the confirm finds the first update done. Kind
    // none finishes it too.
    actor.finishConfirm(BaseTextInfo::CONFIRM_INIT_LABEL_INFO);
    return true;
}

}  // namespace

// --- BaseTextInfo -----------------------------------------------------------------------------------------

bool BaseTextInfo::init() {
    return Actor::init();
}

// The kind is checked before the key, so a text that saves nothing isn't logged for its missing
// key.
void BaseTextInfo::writeData(DATA_KIND kind) {
    if (kind != DATA_KIND_NUM && kind != DATA_KIND_STRING) return;
    if (dataSaveKey_.empty()) {
        engine::log("text: no save key set; value not written");
        return;
    }
    if (kind == DATA_KIND_NUM)
        writeIntegerData(dataSaveKey_, numData_);
    else
        writeStringData(dataSaveKey_, stringData_);
}

// --- BaseTextSprite ---------------------------------------------------------------------------------------

bool BaseTextSprite::init() {
    if (!BaseTextInfo::init()) return false;
    engine::RefPtr<lib::tool::TextSprite> text = lib::tool::TextSprite::create();
    if (!text) return false;
    textSprite_ = text.get();
    addChild(textSprite_);
    schedule(&BaseTextSprite::updateGame);
    // Must be registered under the same name that runFirstUpdate checks and finishes.
    addConfirm(CONFIRM_INIT_LABEL_INFO);
    return true;
}

void BaseTextSprite::setBatchNode(BaseBatchNode* batchNode, int kind) {
    // Stored before the early return, so a call with the same façade can change the kind alone.
    // The glyphs follow at the next updateTextInfo.
    textBatchNodeKind_ = kind;
    if (batchNode == batchNode_) return;
    // A replaced façade goes with the glyphs it holds; the next build draws in the new one.
    if (batchNode_) {
        // Cleaned before the façade is removed, as its strip is still needed to take the glyphs
        // out.
        if (textSprite_->getTextCount() > 0) textSprite_->cleanText(batchNode_->getCurrentBatchNode());
        batchNode_->removeFromParent();
    }
    batchNode_ = batchNode;
    if (!batchNode_) return;
    engine::RefPtr<BaseBatchNode> keep(batchNode_);  // moving it must not free it
    if (batchNode_->getParent()) batchNode_->removeFromParent();
    addChild(batchNode_);
}

void BaseTextSprite::updateTextInfo(DATA_KIND kind) {
    if (!batchNode_) {
        engine::log("バッチがない");
        return;
    }
    // Must come before the build: it removes glyphs of the former kind from their own strip, and
    // createText then draws by the kind stored in the text.
    batchNode_->setBatchNodeKind(textSprite_, textBatchNodeKind_);
    if (kind == DATA_KIND_NUM) {
        batchNode_->createText(textSprite_, getNumData());
    } else if (kind == DATA_KIND_STRING) {
        if (cmpStrings_.empty()) {
            batchNode_->createText(textSprite_, getStringData());
        } else {
            for (const std::string& table : cmpStrings_)
                batchNode_->createText(textSprite_, getStringData(), table);
        }
    }
    // Every rebuild can change the row's width, so the fit is worked out again after the glyphs
    // exist.
    fitToWidth();
}

void BaseTextSprite::setFitWidth(float width) {
    // Negative widths and NaN fail the comparison and become 0, which means no limit.
    fitWidth_ = width > 0.0f ? width : 0.0f;
    if (!textSprite_) return;
    fitScale_ = textSprite_->getFontScale();
    fitToWidth();
}

void BaseTextSprite::fitToWidth() {
    if (fitWidth_ <= 0.0f || !textSprite_ || textSprite_->getTextCount() == 0) return;
    // Measured at the full scale each time, so a short value after a long one is full size again.
    textSprite_->setFontScale(fitScale_);
    // With a limit of 100 and a measured width of 160, k is 0.625, so a scale of (1, 1) becomes
    // (0.625, 0.625). Both axes take the same factor, which keeps the digits' proportions.
    const float width = textSprite_->getTextWidthLength();
    if (width <= fitWidth_) return;
    const float k = fitWidth_ / width;
    textSprite_->setFontScale({fitScale_.x * k, fitScale_.y * k});
}

void BaseTextSprite::createActionToOut(engine::FiniteTimeAction* sequence) {
    if (!sequence) {
        engine::log("text: no sequence to run on the glyphs");
        return;
    }
    // The list holds a reference to the sequence while addAction runs, and goes away on return.
    const lib::tool::text::ActionList actions{engine::RefPtr<engine::FiniteTimeAction>(sequence)};
    textSprite_->addAction(&actions);
}

void BaseTextSprite::updateGame(float /*dt*/) {
    if (runFirstUpdate(*this, initUpdateKind_)) unschedule(&BaseTextSprite::updateGame);
}

// --- BaseLabelInfo ----------------------------------------------------------------------------------------

bool BaseLabelInfo::init() {
    if (!BaseTextInfo::init()) return false;
    schedule(&BaseLabelInfo::updateGame);
    addConfirm(CONFIRM_INIT_LABEL_INFO);
    return true;
}

void BaseLabelInfo::createLabelInfo(const std::string& text, const std::string& fontFile, int fontSize,
                                    int z) {
    engine::RefPtr<engine::Label> label = engine::Label::create(text, fontFile, static_cast<float>(fontSize));
    // On failure a label made earlier stays in place and keeps working.
    if (!label) {
        engine::log("text: label \"%s\" could not be made", text.c_str());
        return;
    }
    createLabelInfo(label.get(), z);
}

void BaseLabelInfo::createLabelInfo(const std::string& text, const std::string& fontFile, int fontSize) {
    createLabelInfo(text, fontFile, fontSize, 0);
}

void BaseLabelInfo::createLabelInfo(engine::Label* label, int z) {
    if (!label) {
        engine::log("text: no label to adopt");
        return;
    }
    // Adopting the current label again changes nothing, not even its z-order.
    if (label == label_) return;
    // One label per actor: a second one would leave the first on screen with nothing updating it.
    engine::RefPtr<engine::Label> keep(label);  // moving it must not free it
    if (label_) label_->removeFromParent();
    if (label->getParent()) label->removeFromParent();
    label_ = label;
    addChild(label_, z);
}

void BaseLabelInfo::updateLabelInfo(DATA_KIND kind) {
    if (!label_) {
        engine::log("ラベルがない");
        return;
    }
    if (kind == DATA_KIND_NUM)
        label_->setString(std::to_string(getNumData()));
    else if (kind == DATA_KIND_STRING)
        label_->setString(getStringData());
    else
        label_->setString("");
}

void BaseLabelInfo::updateGame(float /*dt*/) {
    if (runFirstUpdate(*this, initUpdateKind_)) unschedule(&BaseLabelInfo::updateGame);
}

// --- BaseAnimationTextSprite ------------------------------------------------------------------------------

bool BaseAnimationTextSprite::init() {
    if (!BaseTextSprite::init()) return false;
    // updateGame isn't virtual, so this schedules a second, separate step; the base's init has
    // already scheduled the one that runs the first update.
    schedule(&BaseAnimationTextSprite::updateGame);
    return true;
}

void BaseAnimationTextSprite::updateGame(float /*dt*/) {}
