// A running scene with the generated digit strips loaded for real (so cells have their true sizes), and
// helpers that read a text's glyphs back in screen order.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "commongame/common_game_batch_node.h"
#include "engine/director.h"
#include "engine/file_utils.h"
#include "engine/log.h"
#include "engine/sdl_texture_loader.h"
#include "engine/sprite.h"
#include "engine/texture.h"
#include "text/text_sprite.h"

namespace text_testing {

using commongame::CommonGameBatchNode;
using lib::tool::TextSprite;
using Align = lib::tool::text::TextInfo::TEXT_ALIGN;

// Cell sizes by kind, as the strips are drawn.
struct CellSize {
    int w, h;
};
inline CellSize cellOf(int kind) {
    static const CellSize sizes[] = {{0, 0}, {46, 60}, {64, 76}, {34, 42}, {70, 112}};
    return sizes[kind];
}

// One drawn glyph: the strip cell it shows, where it stands and what it cuts.
struct Glyph {
    int cell;
    engine::Vec2 pos;
    engine::Rect rect;
    engine::Sprite* sprite;
};

class TextFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::Director::resetInstance();
        engine::setLogToStderr(false);
        engine::clearLogs();
        savedAssets_ = engine::FileUtils::getInstance()->getAssetPath();
        engine::FileUtils::getInstance()->setAssetPath(HOOPSTREAK_TEST_ASSET_DIR);
        engine::TextureCache::getInstance()->removeAllTextures();
        engine::TextureCache::getInstance()->setLoader(&loader_);
        scene_ = engine::Scene::create();
        engine::Director::getInstance()->runWithScene(scene_.get());
        layer_ = engine::Layer::create();
        scene_->addChild(layer_.get());
    }
    void TearDown() override {
        layer_.reset();
        scene_.reset();
        engine::Director::resetInstance();
        engine::TextureCache::getInstance()->removeAllTextures();
        engine::TextureCache::getInstance()->setLoader(nullptr);
        engine::FileUtils::getInstance()->setAssetPath(savedAssets_);
        engine::setLogToStderr(true);
    }

    void step(int frames = 1) {
        for (int i = 0; i < frames; ++i)
            engine::Director::getInstance()->mainLoop(1.0f / 60.0f);
    }

    // A façade and a text of `kind`, both under the running layer.
    CommonGameBatchNode* makeFacade() {
        engine::RefPtr<CommonGameBatchNode> f = CommonGameBatchNode::create();
        layer_->addChild(f.get());
        return f.get();
    }
    TextSprite* makeText(int kind, Align align = Align::TEXT_ALIGN_CENTER) {
        engine::RefPtr<TextSprite> t = TextSprite::create();
        layer_->addChild(t.get());
        t->setBatchNodeKind(kind);
        t->setTextAlign(align);
        return t.get();
    }

    // The text's glyphs from left to right on screen; the cell is read back from the cut rectangle.
    static std::vector<Glyph> glyphs(const TextSprite* text, int cellWidth) {
        std::vector<Glyph> out;
        for (const auto& g : text->getTextList()) {
            engine::Sprite* s = g->getBaseSprite();
            const engine::Rect r = s->getTextureRect();
            out.push_back({static_cast<int>(r.origin.x) / cellWidth, s->getPosition(), r, s});
        }
        std::sort(out.begin(), out.end(), [](const Glyph& a, const Glyph& b) { return a.pos.x < b.pos.x; });
        return out;
    }
    static std::vector<int> cells(const TextSprite* text, int cellWidth) {
        std::vector<int> out;
        for (const Glyph& g : glyphs(text, cellWidth))
            out.push_back(g.cell);
        return out;
    }

    engine::RefPtr<engine::Scene> scene_;
    engine::RefPtr<engine::Layer> layer_;
    engine::SdlTextureLoader loader_;
    std::string savedAssets_;
};

}  // namespace text_testing
