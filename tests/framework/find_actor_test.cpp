#include "actor/find_actor.h"

#include "actor/actor.h"
#include "engine/log.h"
#include "framework_fixture.h"

namespace framework_testing {
namespace {

class Marker : public Actor {
  public:
    static engine::RefPtr<Marker> create() { return engine::createWithInit<Marker>(); }
};

using FindActorTest = FrameworkFixture;

TEST_F(FindActorTest, FindsByTagAsTheTypeAskedForAndLogsEachKindOfMissOnce) {
    auto marker = Marker::create();
    layer()->addChild(marker.get(), 0, 901);
    auto plain = engine::Node::create();
    layer()->addChild(plain.get(), 0, 902);
    engine::clearLogs();

    EXPECT_EQ(marker->findInScene<Marker>(901), marker.get());
    EXPECT_EQ(lib::findChildByTag<Actor>(layer(), 901), marker.get());
    EXPECT_EQ(engine::countLog("findChildByTag"), 0);

    // Another type under the tag, no child with the tag, no parent: null, and one line a tag and type.
    EXPECT_EQ(lib::findChildByTag<Marker>(layer(), 902), nullptr);
    EXPECT_EQ(lib::findChildByTag<Marker>(layer(), 902), nullptr);
    EXPECT_EQ(marker->findInScene<Marker>(903), nullptr);
    EXPECT_EQ(lib::findChildByTag<Marker>(nullptr, 903), nullptr);
    // The type as the compiler names it ("{anonymous}" or "(anonymous namespace)" in the middle).
    EXPECT_EQ(engine::countLog("findChildByTag: no framework_testing::"), 2);
    EXPECT_EQ(engine::countLog("::Marker tagged 902"), 1);
    EXPECT_EQ(engine::countLog("tagged 903"), 1);

    // An expected miss says nothing; the process reset forgets what was said.
    EXPECT_EQ(lib::findChildByTag<Actor>(layer(), 904, lib::Miss::Expected), nullptr);
    EXPECT_EQ(engine::countLog("tagged 904"), 0);
    lib::resetMissingActorReports();
    EXPECT_EQ(lib::findChildByTag<Marker>(layer(), 902), nullptr);
    EXPECT_EQ(engine::countLog("tagged 902"), 2);
}

}  // namespace
}  // namespace framework_testing
