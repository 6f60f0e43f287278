#include "imageeditor/rendererfixture.h"

#include "kv/image/paletteobject.h"
#include "kv/imageeditor/colorpalette.h"
#include "kv/imageeditor/colorwidget.h"
#include "kv/imageeditor/monopalette.h"
#include "kv/imageeditor/paletteremapwidget.h"
#include "kv/imageeditor/replacetool.h"
#include "kv/paletteeditor/palettewidget.h"

#include <QTest>

#include <vector>

namespace {

struct ColorFixture : testing::Test
{
    ColorFixture() : colours(&widget, nullptr), renderer(new KV::ImageRenderer(&colours))
    {
        colours.setBackground(0);
        colours.setForeground(255);
        widget.clearSelection();
        widget.resize(192, 192);
        KV::RGBA table[256];
        for (int i = 0; i < 256; ++i)
            table[i] = KV::RGBA(uchar(i), uchar(i), 0, 255);
        widget.palette()->fromPalette(table);
        renderer->canvas().setFormat(KV::ImageCanvas::Indexed, false);
    }
    void clickIndex(int index, Qt::MouseButton button)
    {
        QTest::mouseClick(&widget, button, Qt::NoModifier, QPoint((index % 16) * 12 + 5, (index / 16) * 12 + 5));
    }

    KV::PaletteWidget widget;
    KV::ColorPalette colours;
    KV::ImageRenderer* renderer;
};

} // namespace

TEST_F(ColorFixture, PaletteClicksChooseTheColoursUnlessTheToolTakesThem)
{
    renderer->setCurrentTool(KV::ImageTool::Pen);
    colours.setCurrentTool(renderer->currentTool());
    clickIndex(9, Qt::RightButton);
    EXPECT_EQ(colours.background(), 9);
    EXPECT_FALSE(widget.isSelected(9));
    EXPECT_EQ(colours.backgroundWidget()->color(), QColor(9, 9, 0));
    clickIndex(12, Qt::LeftButton);
    EXPECT_EQ(colours.foreground(), 12);
    EXPECT_TRUE(widget.isSelected(12));

    renderer->setCurrentTool(KV::ImageTool::Replace);
    colours.setCurrentTool(renderer->currentTool());
    clickIndex(7, Qt::LeftButton);
    auto* remap = static_cast<KV::ReplaceTool*>(renderer->currentTool())->remapWidget();
    EXPECT_EQ(remap->source(0), 7);
    EXPECT_EQ(colours.foreground(), 12);
    EXPECT_EQ(colours.background(), 9);
}

TEST_F(ColorFixture, ColoursAndIndicesComeFromTheWidget)
{
    EXPECT_EQ(colours.color(3), qRgba(3, 3, 0, 255));
    EXPECT_EQ(colours.index(QColor(40, 41, 0)), 40);
    widget.palette()->setColor(uchar(3), KV::RGBA(1, 2, 3, 0));
    EXPECT_EQ(colours.color(3), qRgba(1, 2, 3, 0));
    KV::RGBA copy[256];
    colours.toRGBPal(copy);
    EXPECT_EQ(copy[3], KV::RGBA(1, 2, 3, 0));
}

TEST(MonoPalette, BlackIsZeroAndEverythingElseOne)
{
    MonoPalette mono;
    EXPECT_EQ(mono.index(QColor(Qt::black)), 0);
    EXPECT_EQ(mono.index(QColor(Qt::darkGray)), 1);
    EXPECT_EQ(mono.index(QColor(1, 0, 0)), 1);
    EXPECT_EQ(mono.color(0), 0xFF000000u);
    EXPECT_EQ(mono.color(7), 0xFFFFFFFFu);
    EXPECT_EQ(mono.palette()[1], KV::RGBA(255, 255, 255, 255));
    EXPECT_EQ(mono.palette()[2], KV::RGBA(0, 0, 0, 0));
}

TEST(PaletteRemapWidget, ReleasesChooseTheirPair)
{
    KV::PaletteRemapWidget strip(nullptr, true);
    strip.setFixedSize(384, 24);
    KV::RGBA table[256];
    strip.setPalette(table);
    strip.show();
    QTest::mouseClick(&strip, Qt::LeftButton, Qt::NoModifier, QPoint(30, 5));
    EXPECT_EQ(strip.currentRow(), 2);
    QTest::mouseClick(&strip, Qt::LeftButton, Qt::NoModifier, QPoint(390, 5));
    EXPECT_EQ(strip.currentRow(), 2);
    QTest::mouseClick(&strip, Qt::RightButton, Qt::NoModifier, QPoint(60, 5));
    EXPECT_EQ(strip.currentRow(), 2);
    EXPECT_EQ(strip.getColorIndex(QPoint(30, 0)), qMakePair(2, 6));
}

TEST(ColorWidget, TranslucentColoursShowTheCheckerboard)
{
    struct Case { int alpha; bool checker; };
    for (const Case c : {Case{255, false}, Case{128, true}}) {
        KV::ColorWidget swatch;
        swatch.resize(32, 16);
        swatch.setColor(qRgba(0, 0, 255, c.alpha));
        const QImage picture = swatch.grab().toImage();
        // Two pixels of neighbouring checker squares differ only under a translucent colour.
        EXPECT_EQ(picture.pixel(2, 2) != picture.pixel(6, 2), c.checker) << c.alpha;
    }
}
