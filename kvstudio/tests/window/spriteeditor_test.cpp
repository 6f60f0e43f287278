/*
 * Drives the real main window through its sprite editor and compares what the controls show with
 * the archive, palettes and image layers behind them. A test picks a preset, opens a private copy
 * of a fixture character and then works as a user would, finding controls and actions by name and
 * sending clicks and keys. The window and the temporary folder come from the base fixture and are
 * shared by the helpers, and the editor is looked up after open() has succeeded. Dialogs that
 * block the caller are answered by a ModalAnswers object, which has to exist before the action
 * that raises them.
 */
#include "window/modalanswers.h"
#include "window/windowtest.h"

#include "managers/actionlist.h"
#include "managers/configmanager.h"
#include "managers/presetmanager.h"
#include "shell/eengine.h"
#include "shell/names.h"
#include "widgets/panel.h"

#include "kv/editor/editor.h"
#include "kv/editor/extraeditor.h"
#include "kv/graphics/graphicsworkspace.h"
#include "kv/image/imageprocessing.h"
#include "kv/imageeditor/imagecanvas.h"
#include "kv/imageeditor/imagelayer.h"
#include "kv/imageeditor/imagerenderer.h"
#include "kv/media/palette.h"
#include "kv/media/palettes.h"
#include "kv/media/sprite.h"
#include "kv/media/sprites.h"
#include "kv/media/subitem.h"
#include "kv/paletteeditor/paletteeditor.h"
#include "kv/paletteeditor/palettewidget.h"
#include "kv/project/project.h"
#include "kv/spriteeditor/spriteeditor.h"
#include "support/kvtest.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QColorDialog>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QListView>
#include <QMessageBox>
#include <QOpenGLWidget>
#include <QScrollBar>
#include <QSpinBox>
#include <QStackedLayout>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>
#include <array>
#include <iterator>
#include <utility>

namespace {

// A fixture character and the version its sprite archive is written in (the header's
// version bytes, lowest first).
struct Character
{
    // Relative path, used twice: below the fixtures to read from and below the temporary folder to
    // write to.
    const char* folder;
    const char* definition;
    // Besides naming the file to open, this labels failures and becomes part of the screenshot
    // names.
    const char* archive;
    // Compared with bytes 12 to 15 of the archive, so a fixture replaced by one in another format
    // is noticed when it is opened.
    std::array<char, 4> version;
    // The colours of the first palette, the cells its grid shows (ryuu's comes from its
    // palette file, an ACT of 256).
    int colours;
};

// The order matters: the resize test takes the first entry and names its output after raptor.
const Character s_characters[] = {
    {"chars/raptor", "raptor.def", "raptor.sff", {0, 1, 0, 1}, 256},
    {"chars/ryuu", "ryuu.def", "ryuu.sff", {0, 0, 0, 2}, 256},
    {"chars/sonic", "sonic.def", "sonic.sff", {0, 1, 0, 2}, 256},
};

// Expected to be hidden while the sprite's fields are shown, and to be visible tool buttons once
// spr_edit_img has been triggered.
const char* const s_tools[] = {"spr_tool_canvasmove", "spr_tool_selmove", "spr_tool_rectsel", "spr_tool_freesel",
                               "spr_tool_magicwand",  "spr_tool_picker",  "spr_tool_pen",     "spr_tool_eraser",
                               "spr_tool_remap_pen",  "spr_tool_paintbucket"};

// The fields of the current sprite, shown in the sprite-file view.
const char* const s_spriteFields[] = {"spr_sel", "spr_sel_lb", "spr_prev", "spr_next", "spr_grp", "spr_num",
                                      "spr_xaxis", "spr_yaxis", "spr_info_lb", "spr_onion_sel"};

// Reads the group and number through the sprite's "Identifier" property, whichever form the
// variant holds: a SubItem is taken as it is, anything else goes through its text.
KV::SubItem identifier(const KV::Sprite* sprite)
{
    const QVariant id = sprite->property("Identifier");
    // canConvert() alone would also accept a type with a registered conversion; comparing the type
    // id demands a SubItem itself.
    if (id.canConvert<KV::SubItem>() && id.userType() == qMetaTypeId<KV::SubItem>())
        return id.value<KV::SubItem>();
    KV::SubItem parsed;
    KV::SubItem::parse(id.toString(), parsed);
    return parsed;
}

// Takes a snapshot of all 256 entries. A std::array can be returned by value and compared with ==,
// which the undo check relies on; a plain array can do neither.
std::array<KV::RGBA, 256> colours(const KV::Palette* palette)
{
    KV::RGBA table[256];
    palette->colors(table);
    std::array<KV::RGBA, 256> copy;
    std::copy(std::begin(table), std::end(table), copy.begin());
    return copy;
}

// The cells the grid shows: its columns (the widget's default 16) by the rows its size
// asks for.
int shownCells(const KV::PaletteWidget* grid)
{
    // With 16 square cells across, the rows are 16 * height / width. A hint of 160 x 160 gives 16
    // rows and 256 cells, one of 160 x 40 gives 4 rows and 64 cells. The multiplication comes
    // first so that the integer division does not lose the ratio.
    const QSize hint = grid->sizeHint();
    // A hint without a width yields 0 instead of a division by zero.
    return hint.width() > 0 ? 16 * (16 * hint.height() / hint.width()) : 0;
}

// The middle of entry `i`'s cell: the grid is centred, its cells square, 16 a row.
QPoint cellCentre(const KV::PaletteWidget* grid, int i)
{
    // A grid of 200 x 170 has cells of 10 pixels and a margin of 20 on the left. Entry 17 is
    // column 1 of row 1, so its centre is x = 20 + 10 + 5 = 35 and y = 10 + 5 = 15. The margin
    // applies across only; rows count from the top edge.
    const int cell = std::min(grid->width(), grid->height()) / 16;
    const int margin = (grid->width() - 16 * cell) / 2;
    return QPoint(margin + (i % 16) * cell + cell / 2, (i / 16) * cell + cell / 2);
}

// The main window over the real engine and its shipped presets, with a copy of each
// fixture character in its folder.
class SpriteEditorWindow : public WindowTest
{
protected:
    void SetUp() override
    {
        // The base class goes first, because the lines below already use the window.
        WindowTest::SetUp();
        window->resize(1500, 1000);
        // A child widget reports isVisible() only when its ancestors are shown too, so the
        // visibility checks need the window on screen.
        window->show();
    }

    void applyPreset(const char* preset)
    {
        // The name is stored in the shared configuration first, so that it is in place when the
        // window applies it.
        KVS::ConfigManager::instance()->values[QLatin1String(KVS::Names::preset)] = QString::fromLatin1(preset);
        window->applyConfig();
    }

    // Copies the character, opens its project and its sprite archive as the user does;
    // the archive shown in the sprite editor, or null.
    KV::Sprites* open(const Character& c)
    {
        const QString from = KVTest::fixturePath(QLatin1String(c.folder));
        const QString to = m_folder.filePath(QLatin1String(c.folder));
        QDir().mkpath(to);
        // Lists plain files only; subfolders of the character are not copied.
        for (const QString& name : QDir(from).entryList(QDir::Files)) {
            QFile::copy(from + QLatin1Char('/') + name, to + QLatin1Char('/') + name);
            // QFile::copy() carries the permissions over, so a read-only fixture would give a copy
            // that cannot be saved.
            QFile(to + QLatin1Char('/') + name).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        }
        archivePath = to + QLatin1Char('/') + QLatin1String(c.archive);
        QFile file(archivePath);
        // EXPECT rather than ASSERT here and below: the ASSERT macros return without a value and
        // do not compile in a function that returns one.
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray header = file.read(16);
        // The length is passed explicitly because the version starts with zero bytes; read as a C
        // string, {0, 0, 0, 2} would end before its first byte.
        EXPECT_EQ(header.mid(12, 4), QByteArray(c.version.data(), 4)) << c.archive;
        window->openProject(to + QLatin1Char('/') + QLatin1String(c.definition));
        // Callers assert on the result, so a project that failed to open stops the test there.
        if (!window->currentProject())
            return nullptr;
        EXPECT_TRUE(window->navigateTo(archivePath, int(KV::Project::Sprites), 0u, 0u, false));
        QApplication::processEvents();
        // Null as well when the project's file is not a KV::Sprites.
        return dynamic_cast<KV::Sprites*>(window->currentProject()->file(KV::Project::Sprites));
    }

    // Looked up in the engine at each call instead of being kept, and null if the engine has no
    // sprite editor under that name. Use it after open().
    KV::SpriteEditor* editor() const { return qobject_cast<KV::SpriteEditor*>(mugen()->editor(QStringLiteral("sprites"))); }
    KVS::PresetManager* presets() const { return mugen()->presetManager(); }

    // The control, shown in `panel`.
    template <typename T = QWidget>
    T* shown(const char* name, const KVS::Panel* panel)
    {
        // The lookup covers the whole window, so belonging to the panel is checked separately from
        // being visible: a control of the right name in another panel fails the first check. The
        // result is null when the control is missing or is not a T, which is why callers that use
        // it assert on it.
        QWidget* control = window->control(QLatin1String(name));
        EXPECT_TRUE(control && panel && panel->isAncestorOf(control)) << name;
        EXPECT_TRUE(control && control->isVisible()) << name;
        return qobject_cast<T*>(control);
    }

    bool hidden(const char* name)
    {
        // A name the window does not know counts as hidden. The names passed here are also checked
        // with shown() in the state where they must appear.
        QWidget* control = window->control(QLatin1String(name));
        return !control || !control->isVisible();
    }

    // The panel is the shown page of its side.
    void expectShown(const KVS::Panel* panel, QStackedLayout* stack, const char* what)
    {
        // A failing ASSERT leaves this helper, not the test that called it; the test goes on with
        // the failure recorded.
        ASSERT_TRUE(panel) << what;
        EXPECT_EQ(stack->currentWidget(), panel) << what;
        EXPECT_TRUE(panel->isVisible()) << what;
        ASSERT_TRUE(panel->layout()) << what;
        EXPECT_GT(panel->layout()->count(), 0) << what;
    }

    void trigger(const char* action)
    {
        QAction* a = window->action(action);
        ASSERT_TRUE(a) << action;
        // QAction::trigger() does nothing on a disabled action, so without this check a command
        // that is not available would pass unnoticed until a later comparison.
        ASSERT_TRUE(a->isEnabled()) << action;
        a->trigger();
        // Delivers what the command queued, such as layout and paint events, before the caller
        // looks at the result.
        QApplication::processEvents();
    }

    // The widget the graphics pane draws in.
    QWidget* drawingArea() const
    {
        // Takes the first visible child that is either an OpenGL widget or a KV::RenderWidget, so
        // the mouse clicks reach the canvas with either kind of drawing. Null if there is neither.
        QWidget* pane = editor()->workspace()->widget();
        for (QWidget* child : pane->findChildren<QWidget*>()) {
            if (child->isVisible() && (qobject_cast<QOpenGLWidget*>(child) || child->inherits("KV::RenderWidget")))
                return child;
        }
        return nullptr;
    }

    void screenshot(const QString& name)
    {
        // Called without a name, outputPath() is the folder itself, which has to exist before the
        // image is saved into it.
        QDir().mkpath(KVTest::outputPath());
        const QString file = KVTest::outputPath(name);
        EXPECT_TRUE(window->grab().toImage().save(file)) << qPrintable(file);
    }

    // The writable copy opened last, set by open().
    QString archivePath;
};

// Opens each character once and switches presets under the open project, so a preset has to fill
// its panes from an editor that already has a file. The keys of the selector are tried afterwards,
// under the last preset.
TEST_F(SpriteEditorWindow, EveryPresetFillsTheSpriteEditorsPanes)
{
    for (const Character& c : s_characters) {
        KV::Sprites* sprites = open(c);
        ASSERT_TRUE(sprites) << c.archive;
        // The fallback to an empty string keeps a missing editor a readable failure instead of a
        // null dereference.
        ASSERT_STREQ(window->currentEditor() ? window->currentEditor()->name() : "", "sprites") << c.archive;
        ASSERT_GT(sprites->count(), 0u);
        ASSERT_GT(sprites->palettes()->count(), 0u);
        for (const char* preset : s_presets) {
            applyPreset(preset);
            QApplication::processEvents();
            const QString where = QStringLiteral("%1, %2").arg(QLatin1String(c.archive), QLatin1String(preset));
            SCOPED_TRACE(where.toStdString());
            // Fetched again for each preset, after it has been applied, so the checks look at the
            // panel now in use.
            const KVS::Panel* panel = presets()->editorPanel(QStringLiteral("sprites"));
            expectShown(panel, window->editorPanelStack(), "sprites");
            for (const char* field : s_spriteFields)
                shown(field, panel);
            auto* selector = shown<QScrollBar>("spr_sel", panel);
            ASSERT_TRUE(selector);
            // Positions are sprite indexes from 0, so an archive of 40 sprites has a maximum of
            // 39.
            EXPECT_EQ(selector->maximum(), int(sprites->count()) - 1);
            const KV::Sprite* current = editor()->currentSprite();
            ASSERT_TRUE(current);
            auto* group = shown<QSpinBox>("spr_grp", panel);
            auto* number = shown<QSpinBox>("spr_num", panel);
            ASSERT_TRUE(group && number);
            // The fields are compared with the sprite the editor reports as current, not with a
            // fixed number, so the check holds for any fixture.
            EXPECT_EQ(group->value(), identifier(current).group);
            EXPECT_EQ(number->value(), identifier(current).number);
            auto* axis = shown<QSpinBox>("spr_xaxis", panel);
            ASSERT_TRUE(axis);
            EXPECT_EQ(axis->value(), current->offset().x());
            for (const char* tool : s_tools)
                EXPECT_TRUE(hidden(tool)) << tool << " outside the image editor";

            const KVS::Panel* palettes = presets()->extraPanel(QStringLiteral("palettes"));
            expectShown(palettes, window->extraPanelStack(), "palettes");
            auto* grid = shown<KV::PaletteWidget>("pal_view", palettes);
            ASSERT_TRUE(grid);
            EXPECT_EQ(shownCells(grid), c.colours);
            // The same division as in cellCentre(): the shorter side decides the size of a cell.
            EXPECT_GE(std::min(grid->width(), grid->height()) / 16, 8) << "cells large enough to click";
            auto* paletteSelector = shown<QScrollBar>("pal_sel", palettes);
            ASSERT_TRUE(paletteSelector);
            EXPECT_EQ(paletteSelector->maximum(), int(sprites->palettes()->count()) - 1);
            shown("pal_grp", palettes);
            shown("pal_num", palettes);
            // The Action list offers the sprite editor's commands.
            const KVS::ActionList* actions = nullptr;
            // Views are told apart by their model; the conditional keeps the first ActionList
            // found and ignores later matches.
            for (const QListView* view : window->findChildren<QListView*>())
                actions = actions ? actions : dynamic_cast<const KVS::ActionList*>(view->model());
            ASSERT_TRUE(actions);
            EXPECT_GT(actions->rowCount(), 0);
            screenshot(QStringLiteral("spriteeditor_%1_%2.png").arg(QLatin1String(c.archive), QLatin1String(preset)));
        }

        // The image commands wait for the image editor: outside it they cannot act.
        for (const char* command : {"spr_image_fliph", "spr_image_flipv", "spr_image_rotate", "spr_layer_mergeall"})
            EXPECT_FALSE(window->action(command)->isEnabled()) << command;
        // The selector's keys step through the sprites.
        auto* selector = qobject_cast<QScrollBar*>(window->control(QStringLiteral("spr_sel")));
        ASSERT_TRUE(selector);
        const int last = int(sprites->count()) - 1;
        // The bar's controls are not inverted: Page Up and Right go forward, Page Down and
        // Left back.
        const int page = std::min(selector->pageStep(), last);
        // The positions build on one another and start from 0. With 40 sprites and a page step of
        // 10 they are 10, 0, 1, 39, 38 and 0. The bounds on page, Right and Left keep the expected
        // index valid in a short archive: with a single sprite each of them is 0.
        for (const auto& [key, position] :
             {std::pair<Qt::Key, int>{Qt::Key_PageUp, page}, {Qt::Key_PageDown, 0}, {Qt::Key_Right, std::min(1, last)},
              {Qt::Key_End, last}, {Qt::Key_Left, std::max(last - 1, 0)}, {Qt::Key_Home, 0}}) {
            QTest::keyClick(selector, key);
            QApplication::processEvents();
            // Compares pointers, so the very sprite at that index must be current, not merely one
            // with the same identifier.
            EXPECT_EQ(editor()->currentSprite(), sprites->at(unsigned(position))) << key;
        }
        window->closeProject(window->currentProject(), false);
    }
}

// Runs one editing session per character, in which later steps rest on earlier ones: the undos
// have to restore the pixels and the palette, and the second flip the axis, before the archive is
// saved.
TEST_F(SpriteEditorWindow, ImageEditorPaintsRecoloursUndoesAndSaves)
{
    applyPreset("Neo");
    for (const Character& c : s_characters) {
        KV::Sprites* sprites = open(c);
        ASSERT_TRUE(sprites) << c.archive;
        SCOPED_TRACE(c.archive);
        const KVS::Panel* panel = presets()->editorPanel(QStringLiteral("sprites"));
        // The action is a toggle: this trigger enters the image editor, and the one at the end of
        // the loop leaves it.
        trigger("spr_edit_img");
        expectShown(panel, window->editorPanelStack(), "sprites");
        for (const char* tool : s_tools)
            shown<QToolButton>(tool, panel);
        shown("spr_layers_list", panel);
        shown("spr_foreground", panel);
        shown("spr_background", panel);
        EXPECT_TRUE(hidden("spr_grp")) << "the sprite's fields give way to the image editor's";
        KV::ImageRenderer& renderer = editor()->imageRenderer();
        ASSERT_TRUE(renderer.optionsWidget());
        EXPECT_TRUE(renderer.optionsWidget()->isVisible()) << "the tool's options on the pane's toolbar";

        // The sprite explorer: one thumbnail for each sprite of the group it shows.
        trigger("spr_explorer");
        const KVS::Panel* thumbnails = presets()->extraPanel(QStringLiteral("thumbnails"));
        expectShown(thumbnails, window->extraPanelStack(), "thumbnails");
        auto* groups = shown<QComboBox>("thumb_grp_list", thumbnails);
        auto* view = shown<QAbstractItemView>("thumb_view", thumbnails);
        ASSERT_TRUE(groups && view && view->model());
        ASSERT_GT(groups->count(), 0);
        int inGroup = 0;
        // Each comparison adds 1 or 0, which counts the sprites whose group is the number shown in
        // the combo box.
        for (unsigned i = 0; i < sprites->count(); ++i)
            inGroup += identifier(sprites->at(i)).group == groups->currentText().toInt();
        EXPECT_GT(inGroup, 0);
        EXPECT_EQ(view->model()->rowCount(), inGroup);
        screenshot(QStringLiteral("imageeditor_%1.png").arg(QLatin1String(c.archive)));
        // A second trigger closes the explorer and brings back the palettes page, whose grid is
        // needed for choosing colours.
        trigger("spr_explorer");
        const KVS::Panel* palettes = presets()->extraPanel(QStringLiteral("palettes"));
        expectShown(palettes, window->extraPanelStack(), "palettes");

        // A pixel painted with the pen, then undone.
        QTest::mouseClick(shown<QToolButton>("spr_tool_pen", panel), Qt::LeftButton);
        ASSERT_EQ(renderer.currentTool(), renderer.tool(KV::ImageTool::Pen));
        KV::ImageLayer* layer = renderer.canvas().activeLayer();
        ASSERT_TRUE(layer);
        QWidget* area = drawingArea();
        ASSERT_TRUE(area);
        // One point serves both purposes: it is where the mouse clicks in the drawing area and,
        // mapped to the canvas, the pixel to compare.
        const QPoint point = renderer.zoomedRect().center();
        const QPoint pixel = renderer.mapToCanvas(point, true);
        ASSERT_TRUE(layer->image.rect().contains(pixel));
        // A deep copy, so painting on the layer cannot change the reference image.
        const QImage before = layer->image.copy();
        // In this format a pixel is one byte holding its palette index, which is what lets the
        // scan lines be indexed by x.
        ASSERT_EQ(before.format(), QImage::Format_Indexed8);
        // The foreground is the grid's cell the user clicks: one the pixel does not hold.
        const int foreground = (before.constScanLine(pixel.y())[pixel.x()] + 1) % c.colours;
        auto* cells = shown<KV::PaletteWidget>("pal_view", palettes);
        ASSERT_TRUE(cells);
        // The modulo wraps the chosen entry inside the grid: a pixel holding 255 of 256 colours is
        // painted with entry 0, one holding 7 with entry 8.
        QTest::mouseClick(cells, Qt::LeftButton, Qt::NoModifier, cellCentre(cells, foreground));
        QTest::mouseClick(area, Qt::LeftButton, Qt::NoModifier, point);
        QApplication::processEvents();
        // The active layer is asked for again after each edit rather than relying on the pointer
        // taken before it.
        const QImage painted = renderer.canvas().activeLayer()->image.copy();
        EXPECT_EQ(painted.constScanLine(pixel.y())[pixel.x()], foreground) << "the pen painted";
        // Declining to drop the stroke keeps the sprite and the stroke on the canvas.
        const KV::Sprite* edited = editor()->currentSprite();
        {
            // The question runs inside trigger(), which does not return until it is answered, so
            // the answer is queued beforehand.
            ModalAnswers answers;
            answers.button(QMessageBox::No);
            trigger("spr_next");
            // Comparing the whole list also proves that no second dialog appeared.
            EXPECT_EQ(answers.titles, QStringList{QStringLiteral("Discard changes?")});
        }
        EXPECT_EQ(editor()->currentSprite(), edited);
        ASSERT_TRUE(renderer.canvas().activeLayer());
        EXPECT_EQ(renderer.canvas().activeLayer()->image, painted);
        trigger(KVS::Names::editUndo);
        EXPECT_EQ(renderer.canvas().activeLayer()->image, before) << "the stroke undone";

        // A colour of the current palette changed in the grid, then undone.
        KV::Palette* palette = editor()->palettesEditor()->currentPalette();
        ASSERT_TRUE(palette);
        const std::array<KV::RGBA, 256> stored = colours(palette);
        auto* grid = shown<KV::PaletteWidget>("pal_view", palettes);
        ASSERT_TRUE(grid);
        const QColor chosen(12, 200, 34);
        // A palette using 32 colours or fewer under a count of 256 (ryuu's, from its ACT) asks
        // whether to drop the count at each change; the answer No keeps it.
        {
            ModalAnswers answers;
            // Returns true only for the colour dialog, the one it fills in and accepts; for other
            // widgets it reports that it did nothing.
            answers.then([chosen](QWidget* widget) {
                auto* dialog = qobject_cast<QColorDialog*>(widget);
                if (!dialog)
                    return false;
                dialog->setCurrentColor(chosen);
                dialog->accept();
                return true;
            });
            // Half the width and 2 pixels down falls in the first row, at column 8: in a grid 200
            // wide with cells of 10 and a margin of 20, (100 - 20) / 10 = 8. The checks below do
            // not depend on which entry it is, only that exactly one changes.
            QTest::mouseClick(grid, Qt::LeftButton, Qt::NoModifier, QPoint(grid->width() / 2, 2));
            QTest::mouseDClick(grid, Qt::LeftButton, Qt::NoModifier, QPoint(grid->width() / 2, 2));
            // value(0) gives an empty string if no dialog appeared, so the comparison fails
            // instead of reading past the end.
            EXPECT_EQ(answers.titles.value(0), QStringLiteral("Color"));
            const std::array<KV::RGBA, 256> recoloured = colours(palette);
            int changed = 0;
            for (int i = 0; i < 256; ++i) {
                if (recoloured[size_t(i)] != stored[size_t(i)]) {
                    ++changed;
                    // A QColor made from a QRgb ignores alpha, so red, green and blue are compared
                    // and the entry's alpha is not.
                    EXPECT_EQ(QColor(recoloured[size_t(i)].toArgb()).rgb(), chosen.rgb()) << i;
                }
            }
            EXPECT_EQ(changed, 1);
            // Still inside the scope of the answers, because undoing is a palette change too and
            // may ask about the count again.
            trigger("pal_undo");
            EXPECT_EQ(colours(palette), stored) << "the colour undone";
            // Skips the colour dialog at index 0; whatever else was asked has to be the question
            // about the count.
            for (const QString& title : answers.titles.mid(1))
                EXPECT_EQ(title, QStringLiteral("Color Count"));
        }

        // A flip mirrors the pixels and the axis; a second one brings both back.
        KV::Sprite* sprite = editor()->currentSprite();
        ASSERT_TRUE(sprite);
        const QPoint axis = sprite->offset();
        const QImage upright = renderer.canvas().activeLayer()->image.copy();
        trigger("spr_image_fliph");
        // Columns run from 0 to width - 1, hence the extra 1: in an image 100 wide an axis at 30
        // moves to 69, and the second flip gives 100 - 69 - 1 = 30 again.
        EXPECT_EQ(sprite->offset(), QPoint(upright.width() - axis.x() - 1, axis.y()));
        EXPECT_EQ(renderer.canvas().activeLayer()->image, upright.mirrored(true, false));
        trigger("spr_image_fliph");
        EXPECT_EQ(sprite->offset(), axis);
        EXPECT_EQ(renderer.canvas().activeLayer()->image, upright);

        // The archive saves through the window after the undos.
        {
            // No answer is queued, since a save is expected to ask nothing; the text of an
            // unexpected dialog is printed with the failure.
            ModalAnswers answers;
            trigger("spr_save");
            EXPECT_TRUE(answers.titles.isEmpty()) << qPrintable(answers.texts.join(QLatin1Char('\n')));
        }
        // The save may still be running when the action returns, so the modified flag is read
        // after waiting for it.
        sprites->waitForSave();
        EXPECT_FALSE(sprites->isModified());
        {
            ModalAnswers answers;
            // Queued in case leaving the image editor asks a question; no title is checked, so
            // leaving without one passes too.
            answers.button(QMessageBox::Yes);
            trigger("spr_edit_img");
        }
        EXPECT_FALSE(window->action("spr_edit_img")->isChecked());
        window->closeProject(window->currentProject(), false);
    }
}

TEST_F(SpriteEditorWindow, HqNearestResizeEnlargesASpriteWithHq4x)
{
    applyPreset("Neo");
    KV::Sprites* sprites = open(s_characters[0]);
    ASSERT_TRUE(sprites);
    KV::Sprite* sprite = editor()->currentSprite();
    ASSERT_TRUE(sprite);
    // Taken before the resize, as the input from which the expected result is computed afterwards.
    const QImage before = sprite->image();
    ASSERT_FALSE(before.isNull());
    KV::RGBA palette[256];
    sprite->palette()->colors(palette);
    {
        ModalAnswers answers;
        answers.then([](QWidget* widget) {
            auto* dialog = qobject_cast<QDialog*>(widget);
            // The combo box named "filter" identifies the resize dialog; a dialog without it is
            // left alone, and the scale fields are looked up only after this check.
            auto* filter = widget->findChild<QComboBox*>(QStringLiteral("filter"));
            if (!dialog || !filter)
                return false;
            widget->findChild<QDoubleSpinBox*>(QStringLiteral("xscale"))->setValue(4.0);
            widget->findChild<QDoubleSpinBox*>(QStringLiteral("yscale"))->setValue(4.0);
            filter->setCurrentIndex(filter->findText(QStringLiteral("HQ + Nearest Neighbor")));
            dialog->accept();
            return true;
        });
        trigger("spr_resize");
        // The resize dialog is at index 0, and the question about the contact boxes follows it.
        EXPECT_EQ(answers.titles.value(1), QStringLiteral("Scale contact boxes"));
    }
    const QImage after = sprite->image();
    // Both sides grow by the factor, so 30 x 20 becomes 120 x 80.
    ASSERT_EQ(after.size(), 4 * before.size());
    // A scale of 4 runs hq4x; the nearest resampling after it keeps its pixels.
    const QImage hq = KV::resizeImage(before, after.size(), palette, KV::ResizeHQNearest);
    // Images of different formats compare as unequal, so both are brought to the indexed one
    // first.
    EXPECT_EQ(after.convertToFormat(QImage::Format_Indexed8), hq.convertToFormat(QImage::Format_Indexed8));
    // Guards against a filter that falls back to plain nearest neighbour: the comparison above
    // would hold for it as well, since both sides would come out the same.
    EXPECT_NE(hq, KV::resizeImage(before, after.size(), palette, KV::ResizeNearest)) << "the edges are smoothed";
    screenshot(QStringLiteral("hqnearest_raptor.png"));
    QVector<QRgb> table;
    for (const KV::RGBA& colour : palette)
        table << colour.toArgb();
    QImage enlarged = after.convertToFormat(QImage::Format_Indexed8);
    // The indexes are given the sprite's own colours, so the saved picture can be judged by eye.
    enlarged.setColorTable(table);
    EXPECT_TRUE(enlarged.save(KVTest::outputPath(QStringLiteral("hqnearest_raptor_sprite.png"))));
    window->closeProject(window->currentProject(), false);
}

} // namespace
