/*
 * Checks what TwoPlayerSpriteProvider hands to the renderer for its two players: which sprite,
 * where it is placed, how it is flipped and which layer it is on. The rig adds its own sprite and
 * action to a fixture character, binds both provider items to that project and selects the action
 * for player 1. A test then calls setFrame() and reads the outcome through get(). The placement
 * depends on the sprite's axis, the frame's offset and the combined flips, so the rig fixes all
 * three.
 */
#include "twoplayer/twoplayerspriteprovider.h"

#include "animation/manimation.h"
#include "plugin/mengine.h"

#include "kv/archive/filesystemarchive.h"
#include "kv/code/animations.h"
#include "kv/media/sprite.h"
#include "kv/media/sprites.h"
#include "kv/media/subitem.h"
#include "kv/project/project.h"
#include "support/kvtest.h"

#include <QImage>

#include <gtest/gtest.h>

namespace {

// A fixture character with a 40x80 sprite 31000,0 (axis 20,75) shown by an action 9000 of
// two frames at offset (5,0): unflipped and flipped horizontally.
struct ProviderRig : ::testing::Test
{
    void SetUp() override
    {
        project = MEngine::instance(QStringLiteral("mugen"))
                      ->createProjectFromFile(nullptr, *KV::FileSystemArchive::instance(),
                                              KVTest::fixturePath(QStringLiteral("chars/ryuu/ryuu.def")),
                                              nullptr, 0x6);
        ASSERT_TRUE(project);
        sprites = dynamic_cast<KV::Sprites*>(project->file(KV::Project::Sprites));
        animations = dynamic_cast<KV::Animations*>(project->file(KV::Project::Animations));
        ASSERT_TRUE(sprites && animations);
        QImage image(40, 80, QImage::Format_Indexed8);
        image.setColorTable(QVector<QRgb>(256, qRgb(0, 0, 0)));
        image.fill(1);
        KV::Sprite* sprite = sprites->add(QVariant::fromValue(KV::SubItem{31000, 0}), image, KV::NoShare);
        ASSERT_TRUE(sprite);
        sprite->setOffset(QPoint(20, 75));
        KV::AnimationCode* added = animations->add(QStringLiteral("9000"));
        ASSERT_TRUE(added);
        // The third frame names sprite 31001,0, which the rig never adds, so it is a frame that
        // exists without a picture.
        added->setCode(QStringLiteral("[Begin Action 9000]\n31000,0, 5,0, 3\n31000,0, 5,0, 3, H\n31001,0, 0,0, 3"));
        row = unsigned(animations->find(0, 9000));
        ASSERT_GE(animations->find(0, 9000), 0);
        // The project is bound before an animation is chosen, because a row is an index into that
        // project's animation list.
        for (auto& item : provider.items)
            item.setProject(project, QSize(640, 480));
        provider.setAnimation(0, row);
    }
    void TearDown() override
    {
        // GoogleTest runs TearDown even after a fatal failure in SetUp, so the project may still
        // be null here.
        if (project)
            project->release();
    }

    KV::Project* project = nullptr;
    KV::Sprites* sprites = nullptr;
    KV::Animations* animations = nullptr;
    unsigned row = 0;
    TwoPlayerSpriteProvider provider;
};

TEST(TwoPlayerSpriteProvider, CountsTwoWhateverTheItemsHold)
{
    TwoPlayerSpriteProvider empty;
    EXPECT_EQ(empty.count(), 2u);
    for (unsigned i = 0; i < 2; ++i) {
        EXPECT_FALSE(empty.get(i).sprite);
        EXPECT_EQ(empty.get(i).size, QSizeF(-1, -1));
    }
}

TEST_F(ProviderRig, BindsTheProjectsCoordinates)
{
    const auto& item = provider.items[0];
    EXPECT_EQ(item.localSize, QSize(320, 240));
    // The 640 pixel wide view over the 320 wide local size gives 2.
    EXPECT_FLOAT_EQ(item.ratio, 2.0f);
    EXPECT_EQ(item.animations, animations);
    EXPECT_EQ(item.scaleX, project->scale().first);
}

struct PlaceCase
{
    const char* name;
    int frame;
    bool flipH;
    bool flipV;
    quint8 flags;
    QPointF position;
};

// Unflipped, the corner is the offset less the axis: 5 - 20 = -15 and 0 - 75 = -75. A horizontal
// flip negates the offset and mirrors the axis within pixels 0 to 39, giving -5 - (39 - 20) = -24.
// A vertical flip likewise gives 0 - (79 - 75) = -4. The caller's flip and the frame's own H
// combine as an exclusive or, so two of them restore the first result.
const PlaceCase placeCases[] = {
    {"unflipped", 0, false, false, 0, {-15, -75}},
    {"flipped by the caller", 0, true, false, 1, {-24, -75}},
    {"flipped by the frame", 1, false, false, 1, {-24, -75}},
    {"both flips cancel", 1, true, false, 0, {-15, -75}},
    {"both ways", 0, true, true, 3, {-24, -4}},
};

TEST_F(ProviderRig, PlacesTheSpriteAtItsPlayersCross)
{
    for (const PlaceCase& c : placeCases) {
        SCOPED_TRACE(c.name);
        provider.setFrame(0, c.frame, c.flipH, c.flipV, 0);
        const auto& info = static_cast<const MGraphicsRenderer::SpriteInfo&>(provider.get(0));
        EXPECT_EQ(info.flipFlags, c.flags);
        EXPECT_EQ(info.position, c.position);
        EXPECT_EQ(info.size, QSizeF(40, 80));
        EXPECT_EQ(info.modeByte, 2);
        EXPECT_EQ(info.parentIndex, 0);
        EXPECT_DOUBLE_EQ(info.scale.x(), project->scale().first * 2);
        EXPECT_EQ(info.layer, 1);
        EXPECT_TRUE(info.sprite);
    }
}

TEST_F(ProviderRig, PlayerOneDrawsOverPlayerTwo)
{
    provider.setAnimation(1, row);
    provider.setFrame(1, 0, false, false, 0);
    const auto& info = static_cast<const MGraphicsRenderer::SpriteInfo&>(provider.get(1));
    EXPECT_EQ(info.parentIndex, 1);
    // Player 1 gets layer 1 in the placement test, so the higher layer is the one in front.
    EXPECT_EQ(info.layer, 0);
}

TEST_F(ProviderRig, NoFrameOrNoSpriteDrawsNothing)
{
    // Frame 1 comes first to leave a flipped placement behind; the frame without a sprite must
    // then clear the sprite and size but not the flags and position.
    provider.setFrame(0, 1, false, false, 0);
    provider.setFrame(0, 2, false, false, 0);
    const auto& info = static_cast<const MGraphicsRenderer::SpriteInfo&>(provider.get(0));
    EXPECT_TRUE(provider.items[0].frame);
    EXPECT_FALSE(info.sprite);
    EXPECT_EQ(info.size, QSizeF(-1, -1));
    EXPECT_EQ(info.flipFlags, 1) << "a missing sprite keeps the previous placement";
    EXPECT_EQ(info.position, QPointF(-24, -75));
    // The action has frames 0 to 2, so these are the nearest indexes outside it on either side.
    for (int frame : {-1, 3}) {
        provider.setFrame(0, frame, false, false, 0);
        EXPECT_FALSE(provider.items[0].frame);
        EXPECT_FALSE(provider.get(0).sprite);
    }
    provider.setAnimation(0, 100000);
    EXPECT_FALSE(provider.items[0].animation);
    // Choosing a frame while no animation is selected must be harmless.
    provider.setFrame(0, 0, false, false, 0);
    EXPECT_FALSE(provider.get(0).sprite);
}

} // namespace
