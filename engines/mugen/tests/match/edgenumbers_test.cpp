// Numbers at the edges of int in a character's and a stage's files (a typo's 99999999999, a
// start x of -2147483648, a fight screen's frames per count): the match plays on. The sanitized build stops at any arithmetic
// that overflows on them.
#include "engine/flow/mgamesystem.h"
#include "engine/gameplay/player/mplayer.h"
#include "engine/gameplay/stage/mstage.h"
#include "match/matchrig.h"
#include "support/kvtest.h"

#include <QByteArray>
#include <QString>

#include <gtest/gtest.h>

#include <cstdio>
#include <utility>
#include <vector>

namespace {

using Replacements = std::vector<std::pair<QByteArray, QByteArray>>;

// The fixture file's text with each replacement made; a missing original fails the test.
QByteArray edited(const QString& fixture, const Replacements& replacements)
{
    QByteArray text = KVTest::readFile(KVTest::fixturePath(fixture));
    for (const auto& r : replacements) {
        EXPECT_TRUE(text.contains(r.first)) << fixture.toStdString() << ": " << r.first.constData();
        text.replace(r.first, r.second);
    }
    return text;
}

// The 3S screenpack with the value as its fight screen's frames per count and as its combo
// counter's x and start x.
MatchRig::Setup edgeScreenpack(const QByteArray& v)
{
    MatchRig::Setup setup;
    setup.motif = "data/3S/edge.def";
    setup.files = {{QStringLiteral("data/3S/edge.def"),
                    edited(QStringLiteral("data/3S/system.def"), {{"fight = sf3ts_lifebars.def", "fight = edgefight.def"}})},
                   {QStringLiteral("data/3S/edgefight.def"),
                    edited(QStringLiteral("data/3S/sf3ts_lifebars.def"), {{"framespercount = 60", "framespercount = " + v},
                                                                               {"pos = 10,85", "pos = " + v + ",85"},
                                                                               {"start.x = 9", "start.x = " + v}})}};
    return setup;
}

// Raptor with the value as its life, its engine version and its standing action's first
// element time (which the next element interpolates from), adding the value to its life and
// power every tick; the pacman stage with the value as both start x and the camera's cuts.
void writeEdgeContent(const MatchRig& rig, const QByteArray& v)
{
    rig.characterFrom(QStringLiteral("edge"), QStringLiteral("raptor"));
    rig.write(QStringLiteral("chars/edge/edge.def"),
              edited(QStringLiteral("chars/raptor/raptor.def"), {{"MugenVersion=11,01,2001", "MugenVersion=" + v},
                                                                  {"anim=raptor.air", "anim=edge.air"},
                                                                  {"cns=raptor.cns", "cns=edge.cns\nst1=tick.cns"},
                                                                  {"st=raptor.cns", "st=edge.cns"}}));
    rig.write(QStringLiteral("chars/edge/edge.cns"),
              edited(QStringLiteral("chars/raptor/raptor.cns"), {{"life = 1000", "life = " + v}}));
    rig.write(QStringLiteral("chars/edge/edge.air"),
              edited(QStringLiteral("chars/raptor/raptor.air"),
                     {{"0,4, 0,0,  9\n0,0, 0,0,  65", "0,4, 0,0, " + v + "\nInterpolate Offset\n0,0, 0,0,  65"}}));
    rig.write(QStringLiteral("chars/edge/tick.cns"), "[Statedef -2]\n"
                                                     "[State -2, life]\ntype = LifeAdd\ntrigger1 = 1\nvalue = "
                                                         + v + "\nkill = 0\n"
                                                               "[State -2, power]\ntype = PowerAdd\ntrigger1 = 1\nvalue = "
                                                         + v + "\n");
    rig.write(QStringLiteral("stages/edge.def"),
              edited(QStringLiteral("stages/pacman.def"), {{"p1startx = -70", "p1startx = " + v},
                                                           {"p2startx = 70", "p2startx = " + v},
                                                           {"[Camera]", "[Camera]\ncuthigh = " + v + "\ncutlow = " + v
                                                                            + "\noverdrawlow = " + v}}));
}

TEST(EdgeNumbers, ACharacterAndAStageOfValuesAtTheEdgesPlay)
{
    for (const char* value : {"2147483647", "-2147483648", "-1", "99999999999"}) {
        SCOPED_TRACE(value);
        MatchRig rig(edgeScreenpack(value));
        ASSERT_TRUE(rig.started()) << rig.failure();
        writeEdgeContent(rig, value);
        ASSERT_TRUE(rig.startMatch("edge", "ryuu", "stages/edge.def")) << rig.failure();
        // The files were read: the stage starts player 1 where the reader puts the value.
        int read = 0;
        std::sscanf(value, "%d", &read);
        ASSERT_NE(Engine::g_system->stage, nullptr);
        EXPECT_EQ(Engine::g_system->stage->startPosX[0], read);
        ASSERT_NE(rig.player(1), nullptr);
        EXPECT_STREQ(rig.player(1)->name, "Raptor");
        // A life of no points ends the rounds at once: the match may end within the frames.
        if (!rig.runFrames(300))
            EXPECT_EQ(rig.failure(), "");
    }
}

} // namespace
