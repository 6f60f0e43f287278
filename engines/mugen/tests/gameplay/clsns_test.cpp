// Box overlap for every pair of facings, depth, empty sets and shared references.
#include "engine/gameplay/animation/mclsns.h"

#include <gtest/gtest.h>

namespace {

using Engine::MCLSN;
using Engine::MCLSNs;
using Engine::MVector3;

// A set of one box from x1 to x2 on x and 0 to 10 on y, with a depth pair.
MCLSNs* oneBox(int x1, int x2, int z1 = 0, int z2 = 0)
{
    MCLSNs* set = MCLSNs::create(1);
    MCLSN box;
    box.x1 = x1;
    box.x2 = x2;
    box.y2 = 10;
    box.z1 = z1;
    box.z2 = z2;
    set->append(box);
    return set;
}

TEST(CollisionBoxes, OverlapByFacing)
{
    struct Case
    {
        bool aLeft;
        int ax1, ax2;
        bool bLeft;
        int bx1, bx2;
        MVector3 d;
        bool hit;
    };
    const Case cases[] = {
        // Touching edges count.
        {false, 0, 10, false, 10, 20, {0, 0, 0}, true},
        {false, 0, 10, false, 10, 20, {1, 0, 0}, false},
        // Both mirrored: [-10, 0] against [-25, -15], then [-20, -10].
        {true, 0, 10, true, 0, 10, {-15, 0, 0}, false},
        {true, 0, 10, true, 0, 10, {-10, 0, 0}, true},
        // A mirrored to [-10, 0], B plain at dx: [-21, -11] misses, [-20, -10] touches.
        {true, 0, 10, false, 0, 10, {-21, 0, 0}, false},
        {true, 0, 10, false, 0, 10, {-20, 0, 0}, true},
        // B mirrored in its owner's place: [15 - 10, 15] reaches A, [25 - 10, 25] does not.
        {false, 0, 10, true, 0, 10, {15, 0, 0}, true},
        {false, 0, 10, true, 0, 10, {25, 0, 0}, false},
        // y runs with the offset too.
        {false, 0, 10, false, 0, 10, {0, 11, 0}, false},
        {false, 0, 10, false, 0, 10, {0, -10, 0}, true},
        // Boxes without depth miss at any depth offset.
        {false, 0, 10, false, 0, 10, {0, 0, 1}, false},
    };
    for (const Case& c : cases) {
        MCLSNs* a = oneBox(c.ax1, c.ax2);
        MCLSNs* b = oneBox(c.bx1, c.bx2);
        EXPECT_EQ(MCLSNs::isColliding(c.aLeft, a, c.bLeft, b, c.d), c.hit)
            << c.aLeft << c.bLeft << " dx " << c.d.x << " dy " << c.d.y << " dz " << c.d.z;
        a->release();
        b->release();
    }
}

TEST(CollisionBoxes, DepthRangesMeet)
{
    MCLSNs* a = oneBox(0, 10, 0, 5);
    MCLSNs* b = oneBox(0, 10, 0, 5);
    EXPECT_TRUE(MCLSNs::isColliding(false, a, false, b, {0, 0, 5}));
    EXPECT_FALSE(MCLSNs::isColliding(false, a, false, b, {0, 0, 6}));
    a->release();
    b->release();
}

TEST(CollisionBoxes, NullAndEmptySetsNeverCollide)
{
    MCLSNs* a = oneBox(0, 10);
    MCLSNs* empty = MCLSNs::create(0);
    ASSERT_TRUE(empty);
    // Announced but unread boxes are not boxes.
    MCLSNs* unread = MCLSNs::create(3);
    for (bool left : {false, true}) {
        EXPECT_FALSE(MCLSNs::isColliding(left, a, false, nullptr, {}));
        EXPECT_FALSE(MCLSNs::isColliding(left, nullptr, true, a, {}));
        EXPECT_FALSE(MCLSNs::isColliding(left, a, !left, empty, {}));
        EXPECT_FALSE(MCLSNs::isColliding(left, unread, left, a, {}));
    }
    EXPECT_FALSE(a->boxes[0].collideFacingRight(nullptr, {}));
    EXPECT_FALSE(empty->append(MCLSN()));
    a->release();
    empty->release();
    unread->release();
}

TEST(CollisionBoxes, SharedSetLivesUntilItsLastReference)
{
    MCLSNs* set = oneBox(0, 1);
    set->addReference();
    set->addReference();
    set->release();
    set->release();
    // Still readable (AddressSanitizer would report a freed set).
    EXPECT_EQ(set->refCount, 1);
    EXPECT_EQ(set->boxes[0].x2, 1);
    set->release();
}

} // namespace
