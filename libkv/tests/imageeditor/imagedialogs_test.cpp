/*
 * Checks that three image dialogs turn the state of their widgets into the values a caller reads
 * back. Each test builds a dialog with no parent, finds child widgets by object name, sets them,
 * and asks info() or getInfo() for the result. The object names are therefore part of what these
 * tests rely on.
 */
#include "kv/imageeditor/imginfodlg.h"
#include "kv/imageeditor/imgresizedlg.h"
#include "kv/imageeditor/rotimgdlg.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QSpinBox>

#include <gtest/gtest.h>

TEST(ImageDialogs, PropertiesShowAndReturnFormatAndSize)
{
    // The 1 selects the combo box entry "RGBA", which info() reports as Format_ARGB32.
    ImgInfoDlg dialog(nullptr, 1, QSize(64, 48));
    EXPECT_EQ(dialog.findChild<QComboBox*>(QStringLiteral("fmt"))->currentText(), QStringLiteral("RGBA"));
    ImgInfoDlg::Info info = dialog.info();
    EXPECT_EQ(info.format, QImage::Format_ARGB32);
    EXPECT_EQ(info.width, 64);
    EXPECT_EQ(info.height, 48);
    dialog.findChild<QComboBox*>(QStringLiteral("fmt"))->setCurrentIndex(0);
    EXPECT_EQ(dialog.info().format, QImage::Format_Indexed8);
    // Sizes stay within 1 to 65535.
    auto* width = dialog.findChild<QSpinBox*>(QStringLiteral("wid"));
    // setValue() clamps to the spin box range, so 0 comes back as 1 and 70000 as 65535.
    width->setValue(0);
    EXPECT_EQ(dialog.info().width, 1);
    width->setValue(70000);
    EXPECT_EQ(dialog.info().width, 65535);
}

TEST(ImageDialogs, FilterEntriesMapToTheirFilters)
{
    ImgResizeDlg resize(nullptr, QSize(10, 20));
    EXPECT_EQ(resize.getInfo().size, QSize(10, 20));
    auto* resizeFilter = resize.findChild<QComboBox*>(QStringLiteral("filter"));
    ASSERT_EQ(resizeFilter->count(), 6);
    resizeFilter->setCurrentIndex(3);
    EXPECT_EQ(resizeFilter->currentText(), QStringLiteral("EPX + Bilinear"));
    EXPECT_EQ(resize.getInfo().filter, KV::ResizeEPXBilinear);
    resize.findChild<QSpinBox*>(QStringLiteral("iH"))->setValue(0);
    EXPECT_EQ(resize.getInfo().size.height(), 1);

    RotImgDlg rotate(nullptr);
    EXPECT_EQ(rotate.getInfo().angle, 0.0f);
    EXPECT_EQ(rotate.getInfo().filter, KV::ResizeNearest);
    auto* rotateFilter = rotate.findChild<QComboBox*>(QStringLiteral("filter"));
    // Positions cannot be shared between the two dialogs: 3 is ResizeHQNearest here but
    // ResizeEPXBilinear in the resize dialog.
    const KV::ImageResizeFilter expected[] = {KV::ResizeNearest, KV::ResizeBilinear, KV::ResizeEPXNearest,
                                              KV::ResizeHQNearest};
    for (int position = 0; position < 4; ++position) {
        rotateFilter->setCurrentIndex(position);
        EXPECT_EQ(rotate.getInfo().filter, expected[position]) << position;
    }
    auto* angle = rotate.findChild<QDoubleSpinBox*>(QStringLiteral("angle"));
    for (double value : {-360.0, 360.0}) {
        angle->setValue(value);
        EXPECT_EQ(rotate.getInfo().angle, float(value));
    }
}
