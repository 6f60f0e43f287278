// The real stages and the 3S title backgrounds: every element lists under its definition,
// and bad input never crashes.
#include "bgeditor/editorrig.h"

#include "background/mbackground.h"
#include "background/mbackgrounddef.h"
#include "background/mbackgrounds.h"
#include "stage/mbackgroundeditor.h"

#include "kv/graphics/graphicsrenderer.h"

#include <QApplication>
#include <QDoubleSpinBox>
#include <QSet>
#include <QFileInfo>
#include <QSpinBox>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using BgEditorTest::EditorRig;

TEST(RealContent, EveryElementListsUnderItsDefinition)
{
    const char* fixtures[] = {"stages/pacman.def", "stages/LightHouse1.1.def", "stages/mrhodesert.def",
                              "data/3S/system.def"};
    EditorRig rig;
    for (const char* fixture : fixtures) {
        SCOPED_TRACE(fixture);
        ASSERT_TRUE(rig.open(QLatin1String(fixture)));
        const QList<MBackgroundDef*> definitions = rig.editor->view().backgrounds()->definitions();
        ASSERT_FALSE(definitions.isEmpty());
        ASSERT_EQ(rig.definitionEntries().size(), definitions.size());
        int elements = 0;
        for (int d = 0; d < definitions.size(); ++d) {
            rig.chooseDefinition(d);
            ASSERT_EQ(rig.definition(), definitions.at(d));
            const int count = definitions.at(d)->elements().size();
            for (int i = 0; i < count; ++i) {
                rig.select(i);
                ASSERT_EQ(rig.element(), definitions.at(d)->elements().at(i));
                EXPECT_EQ(rig.label("bgs_sel_lb"), QStringLiteral("%1 / %2").arg(i + 1).arg(count));
            }
            elements += count;
        }
        EXPECT_GT(elements, 0);
    }
}

TEST(RealContent, TheTitleBackgroundsOfThe3SScreenpack)
{
    EditorRig rig;
    ASSERT_TRUE(rig.open(QStringLiteral("data/3S/system.def")));
    const QStringList entries = rig.definitionEntries();
    EXPECT_TRUE(entries.contains(QStringLiteral("TitleBG")) || entries.contains(QStringLiteral("TitleBG *")))
        << entries.join(QLatin1Char(' ')).toStdString();
}

// The stages drawn at tick 0 in the pane, kept in /tmp for looking at.
TEST(RealContent, StagesDrawAtTickZero)
{
    const char* fixtures[] = {"stages/mrhodesert.def", "stages/pacman.def", "stages/LightHouse1.1.def"};
    for (const char* fixture : fixtures) {
        SCOPED_TRACE(fixture);
        EditorRig rig;
        ASSERT_TRUE(rig.open(QLatin1String(fixture)));
        QWidget* pane = rig.graphics.widget();
        pane->resize(800, 600);
        pane->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(pane));
        // The stage's centre at the top middle of the pane, as the pane centres it.
        KV::GraphicsRenderer::setOrigin(QPoint(400, 40));
        rig.editor->view().refreshTick();
        rig.graphics.update();
        QApplication::processEvents();
        const QImage shot = pane->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QString name = QFileInfo(QLatin1String(fixture)).baseName();
        shot.save(QStringLiteral("/tmp/bgeditor-%1.png").arg(name));
        QSet<QRgb> colours;
        for (int y = 0; y < shot.height(); y += 5)
            for (int x = 0; x < shot.width(); x += 5)
                colours.insert(shot.pixel(x, y));
        // Sprites, not a cleared pane.
        EXPECT_GT(colours.size(), 20);
    }
}

TEST(BadInput, NeverCrashes)
{
    EditorRig rig;
    // An element with no definition: nothing to show, nothing to edit.
    rig.show(QStringLiteral("[BG alone]\ntype = normal\n"));
    EXPECT_FALSE(rig.definition());
    rig.editor->del();
    rig.editor->duplicate();
    rig.editor->paste();
    rig.editor->startXChanged(5);
    EXPECT_EQ(rig.text(), QStringLiteral("[BG alone]\ntype = normal\n"));

    // A sprite that does not exist and a zero parallax scale.
    rig.show(QStringLiteral("[BGDef]\n[BG a]\ntype = normal\nspriteno = 999, 999\n"
                            "[BG p]\ntype = parallax\nspriteno = 1, 0\nxscale = 0, 1\n"));
    rig.select(0);
    rig.widget<QSpinBox>("bgs_spr_num")->setValue(998);
    rig.select(1);
    rig.widget<QDoubleSpinBox>("bgs_parallax_top")->setValue(0);
    rig.editor->view().refreshTick();
    EXPECT_EQ(StageTest::joined(rig.stage->lists()), StageTest::joined(rig.stage->freshLists()));
}

TEST(BadInput, TenThousandElements)
{
    QString text = QStringLiteral("[BGDef]\n");
    for (int i = 0; i < 10000; ++i)
        text += QStringLiteral("[BG e%1]\ntype = normal\nspriteno = 0, 0\n").arg(i);
    EditorRig rig;
    rig.show(text);
    ASSERT_EQ(rig.definition()->elements().size(), 10000);
    rig.select(9999);
    EXPECT_EQ(rig.label("bgs_sel_lb"), QStringLiteral("10000 / 10000"));
    rig.widget<QSpinBox>("bgs_id")->setValue(3);
    EXPECT_EQ(rig.element()->settings().id, 3);
}

} // namespace
