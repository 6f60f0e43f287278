/*
 * Works the advanced palette editor through its actions, sliders, scroll bars and dialogs.
 * openRaptor copies a fixture into a scratch folder, opens it in the main window and builds the
 * tool over it. Tests then typically put known colours into a palette grid, run a command and
 * compare the grids, the archive or the files written. Many commands act on the active side,
 * character (pal1, charImg) or image (pal2, imgpalImg), so a test that needs the image side
 * switches to it first.
 */
#include "palettetool/paletteeditor.h"

#include "shell/eengine.h"
#include "shell/names.h"
#include "window/modalanswers.h"
#include "window/windowtest.h"

#include "kv/image/paletteobject.h"
#include "kv/media/palette.h"
#include "kv/media/palettes.h"
#include "kv/media/sprite.h"
#include "kv/media/sprites.h"
#include "kv/media/subitem.h"
#include "kv/paletteeditor/palettewidget.h"
#include "kv/editor/editor.h"
#include "kv/project/project.h"
#include "kv/widgets/eimagewidget.h"
#include "support/kvtest.h"

#include <QAction>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QRadioButton>
#include <QScrollBar>
#include <QSlider>
#include <QScreen>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>

#include <algorithm>
#include <array>
#include <vector>

namespace {

using Colours = std::array<KV::RGBA, 256>;

// Returns a copy, so a table taken before a command can be compared with the grid after it.
Colours colours(const KV::PaletteWidget* palette)
{
    Colours table;
    std::copy_n(palette->palette()->table(), 256, table.begin());
    return table;
}

// The same kind of snapshot, of a palette as the archive holds it, comparable with one from
// colours().
Colours archived(const KV::Palette* palette)
{
    KV::RGBA table[256];
    palette->colors(table);
    Colours copy;
    std::copy_n(table, 256, copy.begin());
    return copy;
}

// Every entry a different opaque colour; entry 0 and 255 with their own alphas.
void fillDistinct(KV::PaletteWidget* palette)
{
    // Red alone tells the entries apart. Entry 40, for example, is (40, 215, 24), its blue being
    // 280 wrapped to a byte. A colour that lands in the wrong place therefore shows in a
    // comparison.
    KV::RGBA table[256];
    for (int i = 0; i < 256; ++i)
        table[i] = KV::RGBA(uchar(i), uchar(255 - i), uchar(i * 7), 255);
    table[0].alpha = 0;
    table[255].alpha = 128;
    palette->palette()->fromPalette(table);
}

// Replaces the selection with `entries`. The flags are written straight into the array, so the
// signal has to be emitted by hand for listeners such as the hue preview to follow.
void select(KV::PaletteWidget* palette, std::initializer_list<int> entries)
{
    palette->clearSelection();
    for (int entry : entries)
        palette->selection[entry] = true;
    emit palette->selectionChanged();
}

// Answers the next colour dialog with `colour`.
ModalAnswers::Answer colorAnswer(QColor colour)
{
    // Returning false for another kind of dialog leaves it to ModalAnswers, which dismisses it
    // rather than letting the test hang.
    return [colour](QWidget* widget) {
        auto* dialog = qobject_cast<QColorDialog*>(widget);
        if (!dialog)
            return false;
        dialog->setCurrentColor(colour);
        dialog->accept();
        return true;
    };
}

// A pixel's index is (x + y) % colourCount, so tests can work out which entry a point hits: with
// 16 colours, (2, 1) holds index 3. Entry i is (10i, 0, 255 - 10i), which stays within a byte up
// to 26 colours.
QImage indexedImage(int w, int h, int colourCount)
{
    QImage image(w, h, QImage::Format_Indexed8);
    QVector<QRgb> table;
    for (int i = 0; i < colourCount; ++i)
        table << qRgb(i * 10, 0, 255 - i * 10);
    image.setColorTable(table);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, uint((x + y) % colourCount));
    return image;
}

} // namespace

// The advanced palette editor over a copy of raptor (12 palettes) in the main window.
class PaletteToolTest : public WindowTest
{
protected:
    // A failed ASSERT in here returns from this helper alone, not from the test. That is why the
    // tests check `editor` right after calling it: it is still null if the project or its sprites
    // did not open.
    void openRaptor()
    {
        const QString from = KVTest::fixturePath(QStringLiteral("chars/raptor"));
        const QString to = m_folder.filePath(QStringLiteral("chars/raptor"));
        QDir().mkpath(to);
        for (const QString& name : QDir(from).entryList(QDir::Files)) {
            // QFile::copy carries the permissions over, so copies of read-only fixtures would
            // refuse the saves; the next line makes them writable.
            QFile::copy(from + QLatin1Char('/') + name, to + QLatin1Char('/') + name);
            QFile(to + QLatin1Char('/') + name).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        }
        window->openProject(to + QStringLiteral("/raptor.def"));
        project = window->currentProject();
        ASSERT_TRUE(project);
        sprites = dynamic_cast<KV::Sprites*>(project->file(KV::Project::Sprites));
        ASSERT_TRUE(sprites);
        // The tool opens over the sprite editor, which its commits go through.
        const EEngine* engine = EEngine::fromProject(project);
        ASSERT_TRUE(engine && engine->editor(QStringLiteral("sprites")));
        window->switchEditor(engine->editor(QStringLiteral("sprites")));
        editor = std::make_unique<PaletteEditor>(project, window.get());
        editor->resize(867, 550);
        editor->show();
        pal1 = editor->findChild<KV::PaletteWidget*>(QStringLiteral("pal1"));
        pal2 = editor->findChild<KV::PaletteWidget*>(QStringLiteral("pal2"));
        charImg = editor->findChild<EImageWidget*>(QStringLiteral("charImg"));
        imgpalImg = editor->findChild<EImageWidget*>(QStringLiteral("imgpalImg"));
        ASSERT_TRUE(pal1 && pal2 && charImg && imgpalImg);
    }
    template <typename T>
    T* child(const char* name) const
    {
        return editor->findChild<T*>(QLatin1String(name));
    }
    // Gives the action behind a tool button, so that a command can be triggered or checked without
    // a click. The button must exist, as the result of the search is used unchecked.
    QAction* action(const char* button) const { return child<QToolButton>(button)->defaultAction(); }
    // Makes the image side active; commands such as invPal then work on pal2 instead of pal1.
    void imageSide() { child<QRadioButton>("imgpalOpt")->setChecked(true); }
    // Shows an indexed image on the image side.
    void showOnImageSide(const QImage& image)
    {
        imageSide();
        imgpalImg->setImage(image);
    }
    void TearDown() override
    {
        // The tool was built on the project and the window, so it goes before the base class tears
        // down its own state.
        editor.reset();
        WindowTest::TearDown();
    }

    KV::Project* project = nullptr;
    KV::Sprites* sprites = nullptr;
    // Owns the tool. The four widget pointers below point into it and are dangling once it is
    // reset.
    std::unique_ptr<PaletteEditor> editor;
    KV::PaletteWidget* pal1 = nullptr;
    KV::PaletteWidget* pal2 = nullptr;
    EImageWidget* charImg = nullptr;
    EImageWidget* imgpalImg = nullptr;
};

TEST_F(PaletteToolTest, BrowsesTheCharactersSpritesAndPalettes)
{
    openRaptor();
    ASSERT_TRUE(editor);
    auto* palSel = child<QScrollBar>("palSel");
    auto* imgSel = child<QScrollBar>("imgSel");
    const int paletteCount = int(sprites->palettes()->count());
    EXPECT_GE(paletteCount, 12);
    // The bars hold zero-based indexes, so their maximum is one less than the count: 12 palettes
    // give 0 to 11.
    EXPECT_EQ(palSel->maximum(), paletteCount - 1);
    EXPECT_EQ(imgSel->maximum(), int(sprites->count()) - 1);
    EXPECT_TRUE(child<QRadioButton>("charOpt")->isChecked());
    palSel->setValue(3);
    EXPECT_EQ(colours(pal1), archived(sprites->palettes()->at(3)));
    EXPECT_FALSE(child<QLabel>("palSelLb")->text().isEmpty());
    imgSel->setValue(1);
    EXPECT_EQ(charImg->image(), sprites->at(1)->image());
    EXPECT_FALSE(child<QLabel>("imgSelLb")->text().isEmpty());
    // These three commands write into the project's archive, so they are enabled here and disabled
    // in the test without a project.
    for (const char* button : {"savGrpIdx", "commChanges", "commSprChanges"})
        EXPECT_TRUE(action(button)->isEnabled()) << button;
    // An exact count: adding a tool button to the editor, or taking one away, means changing this
    // number.
    EXPECT_EQ(editor->findChildren<QToolButton*>().size(), 33);

    // The whole tool, as the user sees it.
    QDir().mkpath(KVTest::outputPath());
    EXPECT_TRUE(editor->grab().save(KVTest::outputPath(QStringLiteral("palette_editor.png"))));
}

TEST_F(PaletteToolTest, WithoutAProjectOnlyFilesAreWorkedOn)
{
    PaletteEditor files(nullptr, window.get());
    for (const char* button : {"savGrpIdx", "commChanges", "commSprChanges"})
        EXPECT_FALSE(files.findChild<QToolButton*>(QLatin1String(button))->defaultAction()->isEnabled()) << button;
    // This editor is never shown, so isVisible() would be false for each of its widgets.
    // isHidden() is true only for one that was hidden explicitly.
    EXPECT_TRUE(files.findChild<QScrollBar*>(QStringLiteral("palSel"))->isHidden());
    EXPECT_TRUE(files.palPath().isEmpty());
    EXPECT_TRUE(files.imgPath().isEmpty());
    EXPECT_EQ(files.findChild<QToolButton*>(QStringLiteral("openPal"))->defaultAction()->toolTip(),
              QStringLiteral("Open palette from a file..."));
    EXPECT_EQ(files.findChild<QToolButton*>(QStringLiteral("swPos"))->defaultAction()->toolTip(),
              QStringLiteral("Exchange position of selected colors"));
}

TEST_F(PaletteToolTest, PickerSelectsInTheActivePaletteAlongADrag)
{
    openRaptor();
    ASSERT_TRUE(editor);
    // Index is x + y here, so the press at (2, 1) falls on entry 3 and the drag along y = 1 from x
    // = 3 to 6 falls on entries 4 to 7. This counts on the view showing the image unscaled from
    // its top left corner.
    showOnImageSide(indexedImage(16, 4, 16));
    pal2->clearSelection();
    // With the picker off a press changes nothing.
    QTest::mousePress(imgpalImg, Qt::LeftButton, Qt::NoModifier, QPoint(2, 1));
    EXPECT_FALSE(pal2->selection[3]);

    action("pickCor")->setChecked(true);
    QTest::mousePress(imgpalImg, Qt::LeftButton, Qt::NoModifier, QPoint(2, 1));
    for (int x = 3; x <= 6; ++x) {
        // A move during a drag has no button of its own; the left one appears only among the
        // buttons held down.
        QMouseEvent move(QEvent::MouseMove, QPoint(x, 1), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(imgpalImg, &move);
    }
    std::vector<int> selected;
    for (int i = 0; i < 256; ++i)
        if (pal2->selection[i])
            selected.push_back(i);
    EXPECT_EQ(selected, (std::vector<int>{3, 4, 5, 6, 7}));
    EXPECT_FALSE(pal1->selection[3]);
    // Another button deselects.
    QTest::mousePress(imgpalImg, Qt::RightButton, Qt::NoModifier, QPoint(4, 1));
    EXPECT_FALSE(pal2->selection[5]);
}

// The list starts at entry 0 but the effect numbers at 1, so entry 0 must give effect 1 and entry
// 11 effect 12. The expected table comes from running the same effect directly.
TEST_F(PaletteToolTest, EffectEntriesApplyTheNextEffectNumber)
{
    openRaptor();
    ASSERT_TRUE(editor);
    auto* effects = child<QComboBox>("effects");
    ASSERT_EQ(effects->count(), 12);
    for (int entry = 0; entry < 12; ++entry) {
        fillDistinct(pal1);
        select(pal1, {1, 40, 200});
        KV::RGBA expected[256];
        std::copy_n(pal1->palette()->table(), 256, expected);
        // PaletteObject works on the array it is given, so the effect changes `expected` in place,
        // at the selected entries 1, 40 and 200.
        KV::PaletteObject(expected).applyEffect(KV::RGBPaletteEffect(entry + 1), pal1->selection);
        effects->setCurrentIndex(entry);
        action("effApply")->trigger();
        EXPECT_TRUE(std::equal(expected, expected + 256, pal1->palette()->table())) << entry;
    }
}

TEST_F(PaletteToolTest, InvertKeepsTheEndAlphasAndDuplicatesKeepTheLastCopy)
{
    openRaptor();
    ASSERT_TRUE(editor);
    fillDistinct(pal1);
    const Colours before = colours(pal1);
    // Inverting reverses the order of the colours: entry i takes the colour of 255 - i, so 100
    // gets that of 155. The alphas of entries 0 and 255 stay where they were, so entry 0 is still
    // transparent under its new colour.
    action("invPal")->trigger();
    const Colours after = colours(pal1);
    EXPECT_EQ(after[0].alpha, 0);
    EXPECT_EQ(after[255].alpha, 128);
    EXPECT_EQ(after[0].toRGB(), before[255].toRGB());
    EXPECT_EQ(after[100], before[155]);

    // Three entries get one colour. The command asks for a replacement colour and puts it into 3
    // and 7, while 9, the last of them, keeps the original.
    fillDistinct(pal1);
    const KV::RGBA twin(10, 20, 30, 255);
    for (int entry : {3, 7, 9})
        pal1->palette()->setColor(uchar(entry), twin);
    ModalAnswers answers;
    answers.then(colorAnswer(QColor(255, 0, 255)));
    action("delDupl")->trigger();
    const Colours cleared = colours(pal1);
    EXPECT_EQ(cleared[3], KV::RGBA(255, 0, 255, 255));
    EXPECT_EQ(cleared[7], KV::RGBA(255, 0, 255, 255));
    EXPECT_EQ(cleared[9], twin);
}

TEST_F(PaletteToolTest, HuePreviewFollowsTheSelectionAndAppliesAsOneStep)
{
    openRaptor();
    ASSERT_TRUE(editor);
    fillDistinct(pal1);
    const Colours base = colours(pal1);
    select(pal1, {10});
    // Moving the slider shows the result in the grid at once, without applying it. When the
    // selection moves from 10 to 20, entry 10 must get its base colour back and 20 be shifted by
    // the same 90.
    child<QSlider>("hueHue")->setValue(90);
    EXPECT_NE(colours(pal1)[10], base[10]);
    select(pal1, {20});
    EXPECT_EQ(colours(pal1)[10], base[10]);
    EXPECT_NE(colours(pal1)[20], base[20]);
    EXPECT_EQ(child<QLabel>("hueLb")->text(), QStringLiteral("90"));

    // Reset restores the base.
    action("hueNo")->trigger();
    EXPECT_EQ(colours(pal1), base);
    EXPECT_EQ(child<QSlider>("hueHue")->value(), 0);

    child<QSlider>("hueHue")->setValue(90);
    const Colours previewed = colours(pal1);
    // Applying keeps the colours as previewed and sets the slider back to 0; that reset must not
    // shift them again. One undo then returns to the base, with no step left over from the
    // preview.
    action("hueYes")->trigger();
    EXPECT_EQ(colours(pal1), previewed);
    EXPECT_EQ(child<QSlider>("hueHue")->value(), 0);
    action("undo")->trigger();
    EXPECT_EQ(colours(pal1), base);
}

// The commit takes pal1 even while the image side is active, and its undo belongs to the archive
// rather than to the tool's own history.
TEST_F(PaletteToolTest, CommitWritesTheLeftPaletteAndTheArchiveUndoes)
{
    openRaptor();
    ASSERT_TRUE(editor);
    child<QScrollBar>("palSel")->setValue(2);
    const Colours stored = archived(sprites->palettes()->at(2));
    fillDistinct(pal1);
    const Colours left = colours(pal1);
    imageSide();
    fillDistinct(pal2);
    // With the image side active this inverts pal2 and leaves pal1 alone. The two grids now
    // differ, so a commit that took the wrong one would fail the comparison.
    action("invPal")->trigger();
    action("commChanges")->trigger();
    Colours written = archived(sprites->palettes()->at(2));
    // Entry 0 is the archive's transparent colour.
    written[0] = left[0];
    EXPECT_EQ(written, left);
    sprites->undo();
    EXPECT_EQ(archived(sprites->palettes()->at(2)), stored);
}

TEST_F(PaletteToolTest, SavedImagesCarryThePaletteNotTheMaskColour)
{
    openRaptor();
    ASSERT_TRUE(editor);
    showOnImageSide(indexedImage(8, 8, 8));
    fillDistinct(pal2);
    select(pal2, {2});
    child<QCheckBox>("mask")->setChecked(true);
    // The mask paints the selected entry magenta in the view alone; the palette keeps its colour.
    EXPECT_EQ(imgpalImg->displayedImage().color(2), qRgba(255, 0, 255, 255));
    const QString target = m_folder.filePath(QStringLiteral("masked.png"));
    {
        // The block limits how long the answers live: once it ends, the timer stops and no later
        // dialog is answered by them.
        ModalAnswers answers;
        answers.file(target);
        action("saveImg")->trigger();
    }
    QImage saved(target);
    ASSERT_FALSE(saved.isNull());
    // In the 8-colour image pixel (2, 0) has index 2, which fillDistinct made (2, 253, 14).
    // Magenta here would mean the displayed image had been saved instead.
    EXPECT_EQ(saved.pixel(2, 0), pal2->palette()->table()[2].toArgb() | 0xff000000u);
}

TEST_F(PaletteToolTest, FileErrorsNameTheFileAndBatchesKeepWhatTheyCannotRead)
{
    openRaptor();
    ASSERT_TRUE(editor);
    // A file takes the folder's place between the choice and the write.
    const QString folder = m_folder.filePath(QStringLiteral("gone"));
    const QString missing = folder + QStringLiteral("/palette.act");
    ASSERT_TRUE(QDir().mkpath(folder));
    {
        ModalAnswers answers;
        answers.then([&](QWidget* widget) {
            auto* dialog = qobject_cast<QFileDialog*>(widget);
            if (!dialog)
                return false;
            ModalAnswers::pick(dialog, missing);
            // accept() only ends the dialog's event loop, which returns after this callback. The
            // folder is therefore already replaced by a file when the tool opens its target, and
            // the write must fail.
            static_cast<QDialog*>(dialog)->accept();
            QDir(folder).removeRecursively();
            QFile blocker(folder);
            return blocker.open(QIODevice::WriteOnly);
        });
        action("savePal")->trigger();
        // The first text is the empty one of the file dialog, the second that of the error
        // message, hence at(1).
        ASSERT_EQ(answers.texts.size(), 2);
        EXPECT_TRUE(answers.texts.at(1).contains(QDir::toNativeSeparators(missing)));
    }
    const QString good = m_folder.filePath(QStringLiteral("good.png"));
    const QString bad = m_folder.filePath(QStringLiteral("bad.png"));
    // Saved without a colour table, so finding it indexed afterwards shows that the batch rewrote
    // it.
    ASSERT_TRUE(indexedImage(4, 4, 4).convertToFormat(QImage::Format_RGB32).save(good));
    QFile junk(bad);
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not an image");
    junk.close();
    {
        ModalAnswers answers;
        answers.then([&](QWidget* widget) {
            auto* dialog = qobject_cast<QFileDialog*>(widget);
            if (!dialog)
                return false;
            // The directory comes first, because the bare names typed below are looked up in it.
            dialog->setDirectory(m_folder.path());
            auto* names = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            if (!names)
                return false;
            // Quoted names separated by a space are how a file dialog's name field takes several
            // files at once.
            names->setText(QStringLiteral("\"good.png\" \"bad.png\""));
            static_cast<QDialog*>(dialog)->accept();
            return true;
        });
        child<QRadioButton>("imgpalOpt")->setChecked(true);
        action("insPal")->trigger();
        // One text for the file dialog and one for the message: the file that cannot be read is
        // reported, and does not keep the good one from being converted.
        ASSERT_EQ(answers.texts.size(), 2);
        EXPECT_TRUE(answers.texts.at(1).contains(QDir::toNativeSeparators(bad)));
    }
    EXPECT_EQ(QImage(good).format(), QImage::Format_Indexed8);
    EXPECT_EQ(KVTest::readFile(bad), QByteArray("not an image"));
}

TEST_F(PaletteToolTest, PaletteFromFewColoursLeavesTheRestEmpty)
{
    openRaptor();
    ASSERT_TRUE(editor);
    const QString file = m_folder.filePath(QStringLiteral("few.png"));
    ASSERT_TRUE(indexedImage(6, 6, 3).save(file));
    ModalAnswers answers;
    answers.file(file);
    action("genPal")->trigger();
    const Colours made = colours(pal1);
    // Three of the 256 entries are in use, which leaves 253 that must be fully transparent black.
    EXPECT_EQ(std::count(made.begin(), made.end(), KV::RGBA(0, 0, 0, 0)), 253);
}

TEST_F(PaletteToolTest, ToolsCommandOpensOverTheSpriteEditorOnTheScreen)
{
    openRaptor();
    ASSERT_TRUE(editor);
    // The command below opens a tool of its own, so the one from openRaptor is closed first.
    editor.reset();
    // A rectangle stored on a screen that is gone.
    const QString key = QLatin1String(KVS::Names::advpalGeometry);
    window->setOption(key, QRect(5000, 5000, 640, 480));
    QRect shown;
    ModalAnswers answers;
    answers.then([&](QWidget* dialog) {
        shown = dialog->geometry();
        // Returning false lets ModalAnswers reject the dialog once its geometry has been noted.
        // That ends the blocking trigger() below.
        return false;
    });
    window->action(KVS::Names::toolsPalEditor)->trigger();
    EXPECT_EQ(answers.titles.value(0), QStringLiteral("Advanced palette editor"));
    EXPECT_TRUE(window->screen()->availableGeometry().contains(shown.topLeft())) << shown.x() << "," << shown.y();
    // The position the tool was moved to replaces the stored one that lay off the screen.
    EXPECT_EQ(window->option(key, QRect()).toRect(), shown);
    ASSERT_TRUE(window->currentEditor());
    EXPECT_STREQ(window->currentEditor()->name(), "sprites");
}

// Pairs are formed by rank among the selected entries, not by equal index: the lowest selected on
// one side goes with the lowest on the other, and so on until one side runs out.
TEST_F(PaletteToolTest, SelectedColoursPairUpInIndexOrderBetweenThePalettes)
{
    openRaptor();
    ASSERT_TRUE(editor);
    fillDistinct(pal1);
    fillDistinct(pal2);
    action("invPal")->trigger(); // the left side is active: only pal1 changes
    const Colours left = colours(pal1);
    const Colours right = colours(pal2);
    select(pal2, {5, 9, 30});
    // The order of the list doesn't matter, as the selection is a set of flags. Entry 5 of pal2
    // pairs with 7 of pal1 and 9 with 100, while 30 has no partner and changes nothing.
    select(pal1, {100, 7});
    action("corRL")->trigger();
    const Colours sent = colours(pal1);
    EXPECT_EQ(sent[7], right[5]);
    EXPECT_EQ(sent[100], right[9]);
    EXPECT_EQ(sent[30], left[30]);

    // The left selection replaces the right one instead of adding to it, so entry 5 is no longer
    // selected.
    action("selLR")->trigger();
    EXPECT_TRUE(pal2->selection[7] && pal2->selection[100]);
    EXPECT_FALSE(pal2->selection[5]);

    // Colours the active palette holds already add nothing.
    pal2->palette()->fromPalette(pal1->palette()->table());
    action("addDiff")->trigger();
    EXPECT_EQ(colours(pal1), sent);
}

TEST_F(PaletteToolTest, GreyPaletteOfAnImageInTheKeyColourHoldsOneColour)
{
    openRaptor();
    ASSERT_TRUE(editor);
    imageSide();
    KV::RGBA table[256];
    // Opaque black everywhere but at entry 0 makes the result telling: the 255 transparent entries
    // expected at the end can only come from the command.
    std::fill(std::begin(table), std::end(table), KV::RGBA(0, 0, 0, 255));
    table[0] = KV::RGBA(200, 10, 10, 255);
    pal2->palette()->fromPalette(table);
    QImage keyed(5, 5, QImage::Format_RGB32);
    // Each pixel has the colour of entry 0, the key colour, so no other pixel is left to supply a
    // grey.
    keyed.fill(qRgb(200, 10, 10));
    imgpalImg->setImage(keyed);
    action("grayScale")->trigger();
    const Colours made = colours(pal2);
    EXPECT_EQ(made[0], KV::RGBA(200, 10, 10, 255));
    EXPECT_EQ(std::count(made.begin(), made.end(), KV::RGBA(0, 0, 0, 0)), 255);
    EXPECT_EQ(imgpalImg->image().format(), QImage::Format_Indexed8);
}

TEST_F(PaletteToolTest, CommittedImageReplacesTheChosenSpriteAndTheSelectionReturns)
{
    openRaptor();
    ASSERT_TRUE(editor);
    // The archive's selection is on sprite 0 while the tool shows sprite 1, so the last check on
    // selected() can tell whether the commit put the selection back.
    sprites->setSelected(0);
    child<QScrollBar>("imgSel")->setValue(1);
    const KV::Palette* palette = sprites->at(1)->palette();
    ASSERT_TRUE(palette);
    // Chooses the sprite's own palette, so that the commit has nothing to ask; the empty list of
    // titles below checks that.
    child<QScrollBar>("palSel")->setValue(int(palette->index()));
    const QImage before = sprites->at(1)->image();
    QImage edited = charImg->image().copy();
    ASSERT_EQ(edited.format(), QImage::Format_Indexed8);
    // Changes one pixel to the next index; the remainder wraps 255 round to 0, so the index stays
    // valid and differs from the old one.
    edited.setPixel(0, 0, (edited.pixelIndex(0, 0) + 1) % 256);
    charImg->setImage(edited);
    {
        // No answer is queued: an unexpected question would be dismissed rather than block, and
        // its title would show up in the check.
        ModalAnswers answers;
        action("commSprChanges")->trigger();
        EXPECT_TRUE(answers.titles.isEmpty()) << answers.titles.join(QLatin1Char(',')).toStdString();
    }
    EXPECT_EQ(sprites->at(1)->image().pixelIndex(0, 0), edited.pixelIndex(0, 0));
    EXPECT_EQ(sprites->selected(), 0);
    sprites->undo();
    EXPECT_EQ(sprites->at(1)->image(), before);
}

TEST_F(PaletteToolTest, AddedPaletteTakesTheIdentifierAskedForOnceAndIsRewrittenAfter)
{
    openRaptor();
    ASSERT_TRUE(editor);
    fillDistinct(pal1);
    const Colours left = colours(pal1);
    const unsigned count = sprites->palettes()->count();
    auto answerIdentifier = [](QWidget* dialog) {
        auto* group = dialog->findChild<QSpinBox*>(QStringLiteral("Grp"));
        auto* number = dialog->findChild<QSpinBox*>(QStringLiteral("Num"));
        if (!group || !number)
            return false;
        group->setValue(9);
        number->setValue(9);
        // Calls the slot by name through the meta-object, so the test needn't know the dialog's
        // class.
        QMetaObject::invokeMethod(dialog, "accept");
        return true;
    };
    // Two commits must add just one palette. The first asks for the identifier; the second
    // rewrites the palette added, and its answer may go unused.
    for (int round = 0; round < 2; ++round) {
        ModalAnswers answers;
        answers.then(answerIdentifier);
        action("savGrpIdx")->trigger();
    }
    ASSERT_EQ(sprites->palettes()->count(), count + 1);
    const int added = sprites->palettes()->find(0, QVariant::fromValue(KV::SubItem{9, 9}));
    ASSERT_GE(added, 0);
    Colours written = archived(sprites->palettes()->at(unsigned(added)));
    // Entry 0 is left out of the comparison, since the archive keeps its own transparent colour
    // there.
    written[0] = left[0];
    EXPECT_EQ(written, left);
    // With one palette added, the last index equals the old count.
    EXPECT_EQ(child<QScrollBar>("palSel")->maximum(), int(count));
}

namespace {

// Opening an image as a palette fills the active side's grid and its view together, while opening
// a palette file changes the grid and leaves the view alone.
TEST_F(PaletteToolTest, AnImageOpenedAsPaletteAlsoShowsInTheView)
{
    openRaptor();
    ASSERT_TRUE(editor);
    imageSide();
    const QString file = m_folder.filePath(QStringLiteral("colours.png"));
    const QImage image = indexedImage(40, 30, 16);
    ASSERT_TRUE(image.save(file));
    ModalAnswers answers;
    answers.file(file);
    action("openPal")->trigger();
    EXPECT_EQ(pal2->palette()->table()[5], KV::RGBA(image.color(5))) << "its colours reach the grid";
    const QImage shown = imgpalImg->displayedImage();
    ASSERT_EQ(shown.size(), image.size()) << "and the image its view";
    // Pixel (7, 3) holds index 10, so this checks that the indexes came through as well as the
    // size.
    EXPECT_EQ(shown.pixelIndex(7, 3), image.pixelIndex(7, 3));
    EXPECT_EQ(shown.color(5), image.color(5));
    EXPECT_TRUE(charImg->displayedImage().size() != image.size()) << "the other side keeps its sprite";
    editor->grab().save(KVTest::outputPath(QStringLiteral("advpal-image.png")));

    // A palette file has no picture: the view keeps what it showed.
    const QString act = m_folder.filePath(QStringLiteral("chars/raptor/raptor2.act"));
    ModalAnswers again;
    again.file(act);
    action("openPal")->trigger();
    EXPECT_EQ(imgpalImg->displayedImage().size(), image.size());
}

TEST_F(PaletteToolTest, AnEffectWithoutSelectedColoursSaysWhatToSelect)
{
    openRaptor();
    ASSERT_TRUE(editor);
    fillDistinct(pal1);
    pal1->clearSelection();
    // Entry 6 is effect number 7. Any effect that alters colour (3, 252, 21) would do, as the last
    // check needs a visible change.
    child<QComboBox>("effects")->setCurrentIndex(6);
    const Colours before = colours(pal1);
    ModalAnswers answers;
    action("effApply")->trigger();
    EXPECT_EQ(answers.titles, QStringList{QStringLiteral("No color selected")});
    ASSERT_EQ(answers.texts.size(), 1);
    EXPECT_TRUE(answers.texts.at(0).contains(QStringLiteral("Select the colors"))) << qPrintable(answers.texts.at(0));
    EXPECT_EQ(colours(pal1), before);

    select(pal1, {3});
    ModalAnswers none;
    action("effApply")->trigger();
    EXPECT_TRUE(none.titles.isEmpty()) << "with a selection it just applies";
    EXPECT_NE(colours(pal1), before);
}

} // namespace

TEST_F(PaletteToolTest, SaveOffersEveryWrittenFormatAndEachReadsBack)
{
    openRaptor();
    ASSERT_TRUE(editor);
    // The filter texts must match the dialog's own exactly, because they are both searched for in
    // its list and used to select the format.
    const struct
    {
        const char* filter;
        const char* file;
    } formats[] = {
        {"Adobe Color Table (*.act)", "tool.act"},
        {"RIFF Palette (*.pal)", "tool.pal"},
        {"Adobe Color Swatch (*.aco)", "tool.aco"},
        {"Adobe Swatch Exchange (*.ase)", "tool.ase"},
        {"Corel Painter Swatches (*.txt)", "tool.txt"},
    };
    // Points at the live table, not at a copy; nothing between the saves may change pal1.
    const KV::RGBA* shown = pal1->palette()->table();
    for (const auto& format : formats) {
        const QString path = m_folder.filePath(QLatin1String(format.file));
        QStringList offered;
        {
            ModalAnswers answers;
            answers.then([&](QWidget* widget) {
                auto* dialog = qobject_cast<QFileDialog*>(widget);
                if (!dialog)
                    return false;
                offered = dialog->nameFilters();
                dialog->selectNameFilter(QLatin1String(format.filter));
                ModalAnswers::pick(dialog, path);
                static_cast<QDialog*>(dialog)->accept();
                return true;
            });
            action("savePal")->trigger();
            // The single text belongs to the file dialog; a second one would be a message about a
            // failed save.
            EXPECT_EQ(answers.texts.size(), 1) << answers.texts.join(QLatin1Char('|')).toStdString();
        }
        EXPECT_TRUE(offered.contains(QLatin1String(format.filter))) << offered.join(QLatin1Char('|')).toStdString();
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << format.file;
        KV::RGBA back[256];
        KV::PaletteObject reader(back);
        // The format is named by the suffix in capitals, "ACT" for tool.act, and the colours land
        // in `back`, which the reader was built on.
        ASSERT_TRUE(reader.fromFile(&file, QFileInfo(path).suffix().toUpper().toLatin1().constData())) << format.file;
        // The formats keep red, green and blue; entry 0 comes back transparent, the rest opaque.
        for (int i = 0; i < 256; ++i) {
            const KV::RGBA expected(shown[i].red, shown[i].green, shown[i].blue, i == 0 ? 0 : 255);
            ASSERT_EQ(back[i], expected) << format.file << " entry " << i;
        }
    }
}
