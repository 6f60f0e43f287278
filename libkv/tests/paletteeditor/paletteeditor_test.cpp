/*
 * Drives the palette editor as a user would, by triggering named actions, and checks the list, the
 * labels and the shown colours. The fixture starts with three palettes and the second one shown.
 * Questions the editor asks are collected in iface.asked and answered from iface.replies, while
 * modal dialogs are answered by a polling timer. That timer has to be queued before the action is
 * triggered, because the action does not return until its dialog is closed.
 */
#include "paletteeditor/editorinterface.h"
#include "paletteeditor/memorypalettes.h"

#include "support/kvtest.h"

#include "kv/archive/filesystemarchive.h"
#include "kv/image/paletteobject.h"
#include "kv/paletteeditor/paletteeditor.h"
#include "kv/paletteeditor/palettewidget.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QListView>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Supplies the identifiers a real engine would provide, with fixed values.
class TestPaletteEditor : public KV::PaletteEditor
{
public:
    bool paletteIdentifier(QVariant& id) const override
    {
        id = QStringLiteral("9,9");
        return true;
    }
    // Numbers the files from one, so three files get "1,1" to "1,3". The fixture's own palettes
    // use the same identifiers, which MemoryPalettes accepts as duplicates.
    void paletteIdentifiers(const QStringList& files, QList<QVariant>& ids, bool& reversed) const override
    {
        for (int i = 0; i < files.size(); ++i)
            ids.append(QStringLiteral("1,%1").arg(i + 1));
        reversed = false;
    }
    void release() override {}
};

// Red tells the palette and green the entry, so a wrong colour shows where it came from: shade(2,
// 4) is (20, 4, 0, 255). Palettes count from one here, while list indexes count from zero.
KV::RGBA shade(int palette, int entry)
{
    return KV::RGBA(uchar(palette * 10), uchar(entry), 0, 255);
}

// Runs `answer` on the next modal dialog that opens.
void onNextDialog(std::function<void(QWidget*)> answer)
{
    // On the heap because it must outlive this call; it deletes itself once a dialog has been
    // answered.
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, answer] {
        if (QWidget* dialog = QApplication::activeModalWidget()) {
            // Stopped before the answer runs, so that an event loop started by the answer cannot
            // fire it a second time.
            timer->stop();
            // Deferred, because the timer owns the lambda that is running right now.
            timer->deleteLater();
            answer(dialog);
        }
    });
    timer->start(10);
}

// Answers the next file dialog with these files. The list must not be empty, and the files must
// share a folder, since only the first one's folder is set.
void chooseFiles(const QStringList& names)
{
    // Names are quoted and joined with blanks, the form in which the dialog's name field takes
    // several files. The field is looked up by its object name in Qt's own dialog; a native dialog
    // has no such child.
    onNextDialog([names](QWidget* widget) {
        auto* dialog = qobject_cast<QFileDialog*>(widget);
        ASSERT_NE(dialog, nullptr);
        QStringList quoted;
        for (const QString& name : names)
            quoted << QLatin1Char('"') + QFileInfo(name).fileName() + QLatin1Char('"');
        dialog->setDirectory(QFileInfo(names.first()).absolutePath());
        dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(quoted.join(QLatin1Char(' ')));
        // QFileDialog::accept is protected, so it is called through QDialog, where it is public;
        // the virtual call still reaches the file dialog's version.
        static_cast<QDialog*>(dialog)->accept();
    });
}

// Writes 256 entries of three bytes, 768 in all, with the first byte of each set to red and the
// other two left at zero.
void writeAct(const QString& path, uchar red)
{
    QByteArray bytes(768, '\0');
    for (int i = 0; i < 256; ++i)
        bytes[i * 3] = char(red);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

struct EditorFixture : testing::Test
{
    // Selects the second palette before handing over the list, so the tests begin at "2 / 3".
    EditorFixture()
    {
        for (int p = 0; p < 3; ++p) {
            KV::RGBA table[256];
            for (int i = 0; i < 256; ++i)
                table[i] = shade(p + 1, i);
            // Pushed straight into the vector, so nothing is emitted and the insert log stays
            // empty for the tests.
            list.items.push_back(std::make_unique<MemoryPalette>(&list, table, QStringLiteral("1,%1").arg(p + 1)));
        }
        iface.current = &iface.sprites;
        editor.activate();
        list.setSelected(1);
        editor.setPalettes(&list);
        // The handler is shared by all of FileSystemArchive, not held per editor. This one answers
        // every question with no, and the old one is kept for the destructor to put back.
        previous = KV::FileSystemArchive::setQuestion([](const QString&, const QString&) { return false; });
    }
    ~EditorFixture() override { KV::FileSystemArchive::setQuestion(previous); }

    // The name must be one registered with the interface: a missing one yields a null action,
    // which is then dereferenced.
    void run(const char* action) { iface.actions.value(QLatin1String(action))->trigger(); }
    KV::RGBA shown(int entry) const { return editor.widget()->palette()->table()[entry]; }

    // Members are destroyed in reverse order, so the editor goes before the list and the interface
    // it was given.
    EditorInterface iface;
    MemoryPalettes list;
    TestPaletteEditor editor;
    KV::FileSystemArchive::Question previous;
    QTemporaryDir folder;
};

} // namespace

TEST_F(EditorFixture, NextPaletteStopsAtTheLast)
{
    EXPECT_EQ(iface.label("pal_sel_lb"), QStringLiteral("2 / 3"));
    run("pal_next");
    EXPECT_EQ(iface.label("pal_sel_lb"), QStringLiteral("3 / 3"));
    EXPECT_EQ(shown(5), shade(3, 5));
    // Already at the last palette, so a further step changes nothing rather than wrapping round to
    // the first.
    run("pal_next");
    EXPECT_EQ(iface.label("pal_sel_lb"), QStringLiteral("3 / 3"));
    run("pal_prev");
    EXPECT_EQ(editor.currentPalette(), list.at(1));
}

TEST_F(EditorFixture, DeletingShowsTheNeighbourOrNothing)
{
    // Moves to the last palette, so its deletion has no successor to show and the one before it is
    // taken: "2 / 2".
    run("pal_next");
    run("pal_delete");
    EXPECT_EQ(iface.label("pal_sel_lb"), QStringLiteral("2 / 2"));
    // The confirm_delete option is not set at this point, so the palette went without a question.
    EXPECT_TRUE(iface.asked.isEmpty());
    run("pal_delete");
    run("pal_delete");
    EXPECT_EQ(iface.label("pal_sel_lb"), QStringLiteral("0 / 0"));
    EXPECT_EQ(editor.currentPalette(), nullptr);
    // With no palette left the widget falls back to opaque black instead of keeping the colours of
    // the deleted one.
    EXPECT_EQ(shown(7), KV::RGBA(0, 0, 0, 255));
    iface.options.insert(QStringLiteral("confirm_delete"), true);
}

TEST_F(EditorFixture, DeleteAsksWhenConfirmationIsOn)
{
    iface.options.insert(QStringLiteral("confirm_delete"), true);
    // No reply is queued for the question, and without a yes all three palettes must stay.
    run("pal_delete");
    ASSERT_EQ(iface.asked.size(), 1);
    EXPECT_TRUE(iface.asked.first().contains(QStringLiteral("Do you really want to delete the palette?")));
    EXPECT_EQ(list.count(), 3u);
}

TEST_F(EditorFixture, WidgetEditsAreWrittenBackAndUndoneWithinThePalette)
{
    // Changing the widget's table is enough: the new colour must reach the list's palette without
    // a separate save step.
    editor.widget()->palette()->setColor(uchar(4), KV::RGBA(1, 2, 3, 255));
    EXPECT_EQ(list.items[1]->colours[4], KV::RGBA(1, 2, 3, 255));
    run("pal_undo");
    EXPECT_EQ(shown(4), shade(2, 4));
    EXPECT_EQ(list.items[1]->colours[4], shade(2, 4));

    // Another palette's colours are out of reach of undo.
    editor.widget()->palette()->setColor(uchar(4), KV::RGBA(1, 2, 3, 255));
    // Switching palettes must cut the history. Otherwise this undo would bring back colours of
    // palette 2 and write them into palette 3.
    run("pal_next");
    run("pal_undo");
    EXPECT_EQ(shown(4), shade(3, 4));
    EXPECT_EQ(list.items[2]->colours[4], shade(3, 4));
}

TEST_F(EditorFixture, AddingFilesInsertsThemAsOneChangeAfterTheShownPalette)
{
    list.setSelected(2);
    // Handing the list over again makes the editor take up the new selection.
    editor.setPalettes(&list);
    QStringList files;
    for (int i = 0; i < 3; ++i) {
        files << folder.filePath(QStringLiteral("p%1.act").arg(i));
        // Each file has its own red, 100 to 102, so the colour shown at the end tells which file
        // was loaded last.
        writeAct(files.last(), uchar(100 + i));
    }
    // Yes leads to the file dialog; the test that answers no gets an empty palette instead.
    iface.replies = {KV::Interface::Yes};
    chooseFiles(files);
    run("pal_add");
    // The palette at index 2 was shown, so the three files land at 3, 4 and 5, in the order given.
    EXPECT_EQ(list.inserted, (std::vector<unsigned>{3, 4, 5}));
    // The three inserts share a single beginChange, so they count as one change.
    EXPECT_EQ(list.changes, 1);
    EXPECT_EQ(iface.label("pal_sel_lb"), QStringLiteral("6 / 6"));
    EXPECT_EQ(shown(9).red, 102);
}

TEST_F(EditorFixture, AnUnreadableFileIsNamedAndChangesNothing)
{
    const QString broken = folder.filePath(QStringLiteral("broken.act"));
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Three bytes are far too few for a palette, so reading has to fail.
    file.write("abc");
    file.close();

    chooseFiles({broken});
    run("pal_open");
    ASSERT_EQ(iface.asked.size(), 1);
    EXPECT_TRUE(iface.asked.first().contains(broken));
    // The shown palette must keep its colours when the file cannot be read.
    EXPECT_EQ(list.items[1]->colours[0], shade(2, 0));

    iface.replies = {KV::Interface::Yes};
    chooseFiles({broken});
    run("pal_add");
    EXPECT_EQ(list.count(), 3u);
    // One message came from opening; adding brings its question and a second message, which makes
    // three.
    EXPECT_EQ(iface.asked.size(), 3);
}

TEST_F(EditorFixture, AddingWithoutFilesInsertsATransparentPalette)
{
    // No file dialog follows this answer, so none is queued.
    iface.replies = {KV::Interface::No};
    run("pal_add");
    ASSERT_EQ(list.count(), 4u);
    // The new palette goes right after the shown one at index 1, and all its entries have zero
    // alpha.
    EXPECT_EQ(list.items[2]->colours[10], KV::RGBA(0, 0, 0, 0));
    EXPECT_EQ(iface.label("pal_sel_lb"), QStringLiteral("3 / 4"));
}

// Accepts the checklist with every row, then saves under `target`.
void saveAllAs(const QString& target)
{
    onNextDialog([target](QWidget* checklist) {
        checklist->findChild<QListView*>()->selectAll();
        static_cast<QDialog*>(checklist)->accept();
        // Queued only after the checklist is accepted; a watcher started earlier could catch the
        // checklist again instead of the save dialog.
        onNextDialog([target](QWidget* next) {
            auto* save = qobject_cast<QFileDialog*>(next);
            ASSERT_NE(save, nullptr);
            save->selectFile(target);
            static_cast<QDialog*>(save)->accept();
        });
    });
}

TEST_F(EditorFixture, SavingNamesEachFileAfterItsPalette)
{
    // With several palettes the chosen name serves as a pattern. The identifier "1,2" is added
    // before the suffix with a dash for the comma, giving pal_1-2.act, and pal.act itself is not
    // written.
    saveAllAs(folder.filePath(QStringLiteral("pal.act")));
    run("pal_save");
    for (int i = 1; i <= 3; ++i)
        EXPECT_EQ(QFileInfo(folder.filePath(QStringLiteral("pal_1-%1.act").arg(i))).size(), 768) << i;
    EXPECT_FALSE(QFile::exists(folder.filePath(QStringLiteral("pal.act"))));
    EXPECT_TRUE(iface.asked.isEmpty());
}

// Accepts the checklist with the shown palette, notes the save dialog's filters and saves
// under `target` with `filter` chosen.
void saveShownAs(const QString& target, const QString& filter, QStringList* offered)
{
    // Works in the same two steps as saveAllAs but leaves the checklist's preset selection alone.
    // The offered list is filled while the action runs, so it must live until then.
    onNextDialog([target, filter, offered](QWidget* checklist) {
        static_cast<QDialog*>(checklist)->accept();
        onNextDialog([target, filter, offered](QWidget* next) {
            auto* save = qobject_cast<QFileDialog*>(next);
            ASSERT_NE(save, nullptr);
            *offered = save->nameFilters();
            save->selectNameFilter(filter);
            save->selectFile(target);
            static_cast<QDialog*>(save)->accept();
        });
    });
}

// Saves the palette in each format and reads the file back, so that writer and reader are checked
// against each other. With one palette the file keeps the chosen name, unlike when several are
// saved.
TEST_F(EditorFixture, SavingOffersEveryWrittenFormatAndEachReadsBack)
{
    const struct
    {
        const char* filter;
        const char* file;
    } formats[] = {
        {"Adobe Color Table (*.act)", "pal.act"},
        {"RIFF Palette (*.pal)", "pal.pal"},
        {"Adobe Color Swatch (*.aco)", "pal.aco"},
        {"Adobe Swatch Exchange (*.ase)", "pal.ase"},
        {"Corel Painter Swatches (*.txt)", "pal.txt"},
    };
    for (const auto& format : formats) {
        const QString path = folder.filePath(QLatin1String(format.file));
        QStringList offered;
        saveShownAs(path, QLatin1String(format.filter), &offered);
        run("pal_save");
        EXPECT_TRUE(offered.contains(QLatin1String(format.filter))) << offered.join(QLatin1Char('|')).toStdString();

        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << format.file;
        KV::RGBA back[256];
        // The reader fills the array it was given, so the results are compared in back.
        KV::PaletteObject reader(back);
        // The upper-case suffix names the format, so pal.act is read as "ACT".
        ASSERT_TRUE(reader.fromFile(&file, QFileInfo(path).suffix().toUpper().toLatin1().constData())) << format.file;
        // The shown palette is the second; entry 0 comes back transparent.
        EXPECT_EQ(back[0], KV::RGBA(20, 0, 0, 0)) << format.file;
        // Starts at 1 because entry 0 loses its alpha and was compared on its own above.
        for (int i = 1; i < 256; ++i)
            ASSERT_EQ(back[i], shade(2, i)) << format.file << " entry " << i;
    }
    EXPECT_TRUE(iface.asked.isEmpty());
}

TEST_F(EditorFixture, SavingReportsTheFilesThatCouldNotBeWritten)
{
    // A folder where the second palette's file should go: it cannot be written.
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("pal_1-2.act")));
    saveAllAs(folder.filePath(QStringLiteral("pal.act")));
    run("pal_save");
    // Failures are gathered into one message that names only the files concerned.
    ASSERT_EQ(iface.asked.size(), 1);
    EXPECT_TRUE(iface.asked.first().contains(QStringLiteral("pal_1-2.act")));
    EXPECT_TRUE(iface.asked.first().startsWith(QStringLiteral("1|File error!")));
    EXPECT_FALSE(iface.asked.first().contains(QStringLiteral("pal_1-1.act")));
    // The others are still written.
    EXPECT_TRUE(QFile::exists(folder.filePath(QStringLiteral("pal_1-3.act"))));
}

TEST_F(EditorFixture, ThePaneIsPaintedAndSaved)
{
    // A local of the test body, so it is destroyed before the fixture's members, along with any
    // widget still parented to it.
    QWidget pane;
    auto* layout = new QVBoxLayout(&pane);
    for (const char* name : {"pal_sel_lb", "pal_sel"})
        layout->addWidget(iface.widgets.value(QLatin1String(name)));
    layout->addWidget(editor.widget());
    editor.widget()->palette()->gradient(0, KV::RGBA(255, 0, 0, 255), 128, KV::RGBA(0, 0, 255, 255));
    editor.widget()->palette()->gradient(128, KV::RGBA(0, 255, 0, 128), 255, KV::RGBA(255, 255, 0, 0));
    // Set directly, so a selected cell is in the picture without a simulated click.
    editor.widget()->selection[40] = true;
    pane.resize(220, 260);
    pane.show();
    // Lets the layout and the first paint take place before the picture is grabbed.
    QApplication::processEvents();
    const QImage picture = pane.grab().toImage();
    EXPECT_TRUE(picture.save(KVTest::outputPath(QStringLiteral("paletteeditor.png"))));
    // The scroll bar and label are the interface's to delete; the palette widget goes with the
    // pane, and the editor, destroyed later, must not delete it again.
    for (const char* name : {"pal_sel_lb", "pal_sel"})
        iface.widgets.value(QLatin1String(name))->setParent(nullptr);
}
