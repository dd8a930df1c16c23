// Drawing on real phone screens, whose pixels per design unit are fractional: every frame of a picture
// that zooms shows it, and a dimmed screen made of an image with an even border dims every row and column.
#include <gtest/gtest.h>

#include <memory>

#include "engine/action.h"
#include "engine/headless_host.h"
#include "engine/sprite.h"
#include "media_fixture.h"

namespace engine {
namespace {

using testing::MediaTest;
using testing::near;

const Color4B kBackground{20, 24, 48, 255};
const Color4B kWhite{255, 255, 255, 255};
const Color4B kClear{0, 0, 0, 0};

struct Screen {
    int width, height;
};
// Phone sizes other than the design's 640 x 1136, with fractional pixels per unit.
const Screen kScreens[] = {{750, 1334}, {1170, 2532}, {1440, 3200}};

class PhoneScreenTest : public MediaTest, public ::testing::WithParamInterface<Screen> {
  protected:
    void SetUp() override {
        MediaTest::SetUp();
        host_ = std::make_unique<HeadlessHost>(GetParam().width, GetParam().height);
        ASSERT_TRUE(host_->init());
        scene_ = runScene();
        scene_->addChild(ColorLayer::create(kBackground).get());
    }
    void TearDown() override {
        host_.reset();
        MediaTest::TearDown();
    }
    // A mostly clear picture at every density an enlarged one is made at, with a white block in each copy
    // where the drawing put it (art drawn at each density is not the 1x pixels scaled exactly).
    struct Copy {
        int density;
        int x, y, w, h;  // the block, in the copy's pixels
    };
    void writeCopies(const std::string& name, int w, int h, std::initializer_list<Copy> copies) {
        for (const Copy& c : copies) {
            const std::string file = c.density == 1 ? name : std::to_string(c.density) + "x/" + name;
            writePng(file, w * c.density, h * c.density, kClear, {{c.x, c.y, c.w, c.h, kWhite}});
        }
    }
    Color4B at(float x, float y) const { return host_->readDesignPixel(Vec2(x, y)); }

    std::unique_ptr<HeadlessHost> host_;
    Scene* scene_ = nullptr;
};

TEST_P(PhoneScreenTest, APictureThatZoomsShowsInEveryFrame) {
    // Like the count-down's digit: mostly clear (its border is cut off at load time), shown at twice its size
    // and shrunk to its own over 0.8 s, so a denser copy is drawn on the way and changes as it shrinks.
    // The 3x block's edges fall where the texture coordinates of its cut-out part round to just over 1.
    writeCopies("digit.png", 220, 260,
                {{1, 50, 40, 78, 180},
                 {2, 101, 81, 155, 359},
                 {3, 151, 121, 233, 539},
                 {4, 201, 161, 311, 719},
                 {6, 301, 241, 467, 1079}});
    RefPtr<Sprite> digit = Sprite::create("digit.png");
    digit->setPosition(320, 868);
    digit->setScale(2.0f);
    scene_->addChild(digit.get());
    digit->runAction(ScaleTo::create(0.8f, 1.0f));
    for (int frame = 0; frame <= 50; ++frame) {
        SCOPED_TRACE(frame);
        host_->draw();
        // The middle of the block, and near its top edge at the frame's scale.
        const float s = digit->getScale();
        EXPECT_TRUE(near(at(320, 868), kWhite, 8));
        EXPECT_TRUE(near(at(320, 868 + 80 * s), kWhite, 8));
        EXPECT_TRUE(near(at(320, 868 + 100 * s), kBackground, 8));
        step();
    }
    EXPECT_FLOAT_EQ(digit->getScale(), 1.0f);
    EXPECT_EQ(countLog("renderer:"), 0);
}

TEST_P(PhoneScreenTest, AScreenDimmedByAnImageWithAnEvenBorderHasNoUndimmedRowOrColumn) {
    // As the pause and result screens: a full-screen image of an even dim around a panel. The border is cut
    // off at load time and drawn as solid bands that meet the panel's pixels on fractional screen pixels.
    const Color4B dim(10, 20, 40, 168);
    const Color4B panel(250, 200, 40, 255);
    writePng("menu.png", 640, 1136, dim, {{67, 237, 506, 675, panel}});
    RefPtr<Sprite> menu = Sprite::create("menu.png");
    menu->setPosition(320, 568);
    scene_->addChild(menu.get());
    host_->draw();

    // The background under the dim, as the renderer blends it (within rounding).
    const auto blend = [&](uint8_t under, uint8_t over) {
        return static_cast<uint8_t>((over * dim.a + under * (255 - dim.a)) / 255);
    };
    const Color4B dimmed(blend(kBackground.r, dim.r), blend(kBackground.g, dim.g),
                         blend(kBackground.b, dim.b), 255);
    const Viewport& v = director()->getViewport();
    const int top = static_cast<int>(std::lround(v.offsetY)), bottom = top + static_cast<int>(v.height);
    const int left = static_cast<int>(std::lround(v.offsetX)), right = left + static_cast<int>(v.width);
    const int panelTop = top + static_cast<int>(237 * v.scale),
              panelBottom = top + static_cast<int>(912 * v.scale);
    const int panelLeft = left + static_cast<int>(67 * v.scale),
              panelRight = left + static_cast<int>(573 * v.scale);
    int seams = 0;
    // Every row down a column beside the panel and one through it, every column across a row through it.
    for (int y = top + 1; y < bottom - 1; ++y) {
        seams += !near(host_->readPixel(left + 10, y), dimmed, 3);
        if (y < panelTop - 1 || y > panelBottom + 1)
            seams += !near(host_->readPixel((left + right) / 2, y), dimmed, 3);
    }
    const int middle = (panelTop + panelBottom) / 2;
    for (int x = left + 1; x < right - 1; ++x)
        if (x < panelLeft - 1 || x > panelRight + 1) seams += !near(host_->readPixel(x, middle), dimmed, 3);
    EXPECT_EQ(seams, 0) << "pixels not dimmed like the rest of the border";
    EXPECT_TRUE(near(at(320, 568), panel, 3));
}

INSTANTIATE_TEST_SUITE_P(Phones, PhoneScreenTest, ::testing::ValuesIn(kScreens),
                         [](const ::testing::TestParamInfo<Screen>& info) {
                             return std::to_string(info.param.width) + "x" +
                                    std::to_string(info.param.height);
                         });

}  // namespace
}  // namespace engine
