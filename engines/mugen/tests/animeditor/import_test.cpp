// Animations out of and into the edited file: the GIF export, exporters and importers of
// extensions, the import from another open project with its sprites, frames and animations
// from the sprite pane.
#include "animeditor/editorrig.h"
#include "animeditor/firstsprites.h"

#include "plugin/mengine.h"
#include "support/registeredextensions.h"
#include "support/testanimationexporter.h"
#include "support/testanimationimporter.h"

#include "kv/animeditor/animimportdlg.h"
#include "kv/animeditor/gifdialog.h"
#include "kv/archive/filesystemarchive.h"
#include "kv/code/animationcode.h"
#include "kv/code/animations.h"
#include "kv/code/framecode.h"
#include "kv/image/imageinfo.h"
#include "kv/media/sprite.h"
#include "kv/media/sprites.h"
#include "kv/project/parentproject.h"
#include "kv/project/project.h"
#include "kv/thumbnails/thumbnailseditor.h"
#include "kv/widgets/itemsdialog.h"
#include "support/kvtest.h"
#include "support/nullengine.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using AnimEditorTest::EditorRig;

namespace {

// Answers the modal windows of one operation: the import dialog through `importChoice`,
// file dialogs with `fileName` (rejected when empty), questions from `answers` (then No),
// every other box with OK; item and GIF dialogs are accepted as they open.
class Answerer
{
public:
    // A modal dialog holds up the test inside trigger(), but its own event loop still runs timers.
    // The object must therefore be made before the action is triggered; every 5 ms it looks for a
    // window to answer.
    Answerer()
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] { answer(); });
        m_timer.start(5);
    }

    std::function<void(AnimImportDlg&)> importChoice;
    // The import dialog is cancelled after the choice.
    bool cancelImport = false;
    // Also the name the import file dialog gets; it stays in use for every file dialog while this
    // object lives.
    QString fileName;
    // Used up from the front, one for each question.
    QList<QMessageBox::StandardButton> answers;
    // What appeared, in order: message boxes leave their text here, while the other dialogs that
    // are answered go into `dialogs`.
    QStringList texts;
    QStringList filters;
    QStringList dialogs;

private:
    // The order of the casts matters: message boxes and file dialogs are QDialogs too, so the
    // general case comes last. It rejects a dialog nobody expected, which would otherwise block
    // the test.
    void answer()
    {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            texts << box->text();
            // A box with a Yes button counts as a question. With the single answer Yes queued, the
            // first question gets Yes and a second one No.
            if (box->button(QMessageBox::Yes))
                box->button(answers.isEmpty() ? QMessageBox::No : answers.takeFirst())->click();
            else
                box->button(QMessageBox::Ok)->click();
        } else if (auto* files = qobject_cast<QFileDialog*>(modal)) {
            dialogs << QStringLiteral("file");
            filters << files->nameFilters();
            if (fileName.isEmpty()) {
                files->reject();
                return;
            }
            files->selectFile(fileName);
            // accept() is protected in QFileDialog, so it is called by name through the meta
            // object.
            QMetaObject::invokeMethod(files, "accept");
        } else if (auto* import = qobject_cast<AnimImportDlg*>(modal)) {
            dialogs << QStringLiteral("import");
            // The choice runs before the dialog is closed either way, so a cancelled import also
            // has rows selected and moved.
            if (importChoice)
                importChoice(*import);
            if (cancelImport)
                import->reject();
            else
                import->accept();
        } else if (qobject_cast<KV::ItemsDialog*>(modal) || qobject_cast<GIFDialog*>(modal)) {
            // The class name is recorded, so a test expects "GIFDialog" here and the plain words
            // "file" and "import" for the other two.
            dialogs << modal->metaObject()->className();
            static_cast<QDialog*>(modal)->accept();
        } else if (auto* dialog = qobject_cast<QDialog*>(modal)) {
            dialog->reject();
        }
    }

    QTimer m_timer;
};

// Picks the source rows named, the conflict mode and the sprite box, as the user does.
std::function<void(AnimImportDlg&)> choose(const QList<int>& rows, int mode, bool sprites)
{
    // The function runs later, from the timer, when the arguments of this call are gone; that is
    // why it captures by value.
    return [=](AnimImportDlg& dialog) {
        auto* list = dialog.findChild<QListView*>(QStringLiteral("list"));
        for (int row : rows)
            list->selectionModel()->select(list->model()->index(row, 0), QItemSelectionModel::Select);
        // The button takes the selected rows into the destination list. With no rows given it adds
        // none, which is how a test makes an empty choice.
        dialog.findChild<QPushButton*>(QStringLiteral("addBut"))->click();
        // The position in this array is the mode number the tests use. It agrees with the
        // `conflict` value of the dialog, where skip is 2.
        const char* const modes[] = {"ask", "replace", "skip", "asIs"};
        dialog.findChild<QRadioButton*>(QLatin1String(modes[mode]))->setChecked(true);
        // This box is found by its visible text, so changing the label in the dialog would leave
        // it unset here without an error.
        for (QCheckBox* box : dialog.findChildren<QCheckBox*>()) {
            if (box->text() == QStringLiteral("Import sprites"))
                box->setChecked(sprites);
        }
    };
}

// The least a parent project needs, with a choice of engine. The engine is not owned; the parent
// deletes itself through deleteThis(), so it has to be created with new.
class Parent : public KV::ParentProject
{
public:
    explicit Parent(KV::Engine* engine)
        : KV::ParentProject(KVTest::fixturePath(QStringLiteral("chars")), *KV::FileSystemArchive::instance()),
          m_engine(engine)
    {
    }
    KV::Engine* engine() const override { return m_engine; }
    bool saveToRun(ProcessInfo&) override { return false; }
    void fileListWithDependencies(const QString&, QStringList&) const override {}
    void deleteThis() override { delete this; }

private:
    KV::Engine* m_engine;
};

// Turned into a string, which serves both for finding the animation in the other list and for the
// expected message texts.
QString identifier(const KV::AnimationCode* animation)
{
    return animation->property(QStringLiteral("Identifier")).toString();
}

KV::Sprites* spritesOf(const KV::Project* project)
{
    return dynamic_cast<KV::Sprites*>(project->file(KV::Project::Sprites));
}

// Ryuu edited, Raptor (under a parent of `sourceEngine`) open beside it.
class ProjectImport : public ::testing::Test
{
public:
    // A null `sourceEngine` gives both parents the mugen engine. With another one, the source
    // project is still created by mugen, and only its parent reports the different engine.
    void open(KV::Engine* sourceEngine)
    {
        KV::Engine* mugen = MEngine::instance(QStringLiteral("mugen"));
        destinationParent = new Parent(mugen);
        sourceParent = new Parent(sourceEngine ? sourceEngine : mugen);
        ASSERT_TRUE(rig.open(QStringLiteral("chars/ryuu/ryuu.def"), destinationParent));
        source = mugen->createProjectFromFile(sourceParent, *KV::FileSystemArchive::instance(),
                                              KVTest::fixturePath(QStringLiteral("chars/raptor/raptor.def")), nullptr,
                                              0x6);
        ASSERT_NE(source, nullptr);
        // The import offers the projects of this list, so both have to be in it; a test can
        // shorten it to try a lone destination.
        rig.ui.projects = {rig.project, source};
        sourceList = dynamic_cast<KV::Animations*>(source->file(KV::Project::Animations));
        ASSERT_NE(sourceList, nullptr);
        ASSERT_NO_FATAL_FAILURE(findRows());
    }
    void TearDown() override
    {
        // The list is emptied first, so that the interface holds no pointer to a project that is
        // about to be released.
        rig.ui.projects.clear();
        rig.close();
        // Each parent goes with its last project.
        if (source)
            source->release();
    }

    // `shared`: a source animation whose identifier the destination has; `fresh`: one it
    // lacks, whose frames show one sprite the destination lacks more than once.
    void findRows()
    {
        const KV::Sprites* ours = spritesOf(rig.project);
        const KV::Sprites* theirs = spritesOf(source);
        for (unsigned row = 0; row < sourceList->count(); ++row) {
            const KV::AnimationCode* animation = sourceList->at(row);
            const bool known = rig.list()->find(0, identifier(animation)) >= 0;
            // The first match is kept, and an animation without frames does not do, because the
            // tests look for a sprite among its frames.
            if (known && shared < 0 && animation->frameCount())
                shared = int(row);
            // Finding `fresh` does not end the search, as a usable `shared` may only come in a
            // later row.
            if (known || fresh >= 0)
                continue;
            QList<QVariant> seen;
            for (const KV::FrameCode* frame : animation->frames()) {
                const QVariant id = frame->property(QStringLiteral("Identifier"));
                // With frames showing A, B, A, the third finds A in `seen`. If only the source has
                // that sprite, the animation qualifies: its import must copy A once although two
                // frames show it.
                if (seen.contains(id) && ours->find(0, id) < 0 && theirs->find(0, id) >= 0) {
                    fresh = int(row);
                    break;
                }
                seen << id;
            }
        }
        ASSERT_GE(shared, 0);
        ASSERT_GE(fresh, 0);
    }

    // The sprite identifiers of the animations' frames that the destination lacks, once each.
    QList<QVariant> missingSprites(const QList<int>& rows) const
    {
        QList<QVariant> missing;
        for (int row : rows) {
            for (const KV::FrameCode* frame : sourceList->at(unsigned(row))->frames()) {
                const QVariant id = frame->property(QStringLiteral("Identifier"));
                const int found = spritesOf(source)->find(0, id);
                // A sprite counts if the source has it with content, the destination lacks it and
                // it is not in the result yet. These are the ones an import with sprites has to
                // add.
                if (found >= 0 && !spritesOf(source)->at(unsigned(found))->isEmpty()
                    && spritesOf(rig.project)->find(0, id) < 0 && !missing.contains(id))
                    missing << id;
            }
        }
        return missing;
    }

    EditorRig rig;
    Parent* destinationParent = nullptr;
    Parent* sourceParent = nullptr;
    KV::Project* source = nullptr;
    KV::Animations* sourceList = nullptr;
    // Rows of the source list, negative until findRows() sets them.
    int shared = -1;
    int fresh = -1;
};

// One import: `mode` is the number choose() takes, `withFresh` adds the animation the destination
// lacks to the shared one, and `message` is the last box expected.
struct ImportCase
{
    const char* name;
    int mode;
    bool withFresh;
    QList<QMessageBox::StandardButton> answers;
    // Animations added to the list, and whether the shared one's text was replaced.
    unsigned added;
    bool replaced;
    const char* message;
};

} // namespace

TEST_F(ProjectImport, ConflictModesAndSpritesAsATable)
{
    ASSERT_NO_FATAL_FAILURE(open(nullptr));
    const ImportCase cases[] = {
        {"ask, replace", 0, true, {QMessageBox::Yes}, 1, true, "2 animation(s) were imported!"},
        {"ask, keep both", 0, true, {QMessageBox::No}, 2, false, "2 animation(s) were imported!"},
        {"replace", 1, true, {}, 1, true, "2 animation(s) were imported!"},
        {"skip", 2, true, {}, 1, false, "1 animation(s) were imported!"},
        {"skip only existing", 2, false, {}, 0, false, "No animation imported!"},
        {"as is", 3, true, {}, 2, false, "2 animation(s) were imported!"},
    };
    KV::Sprites* sprites = spritesOf(rig.project);
    const QString original = rig.text();
    const unsigned count = rig.list()->count();
    const unsigned spriteCount = sprites->count();
    // The destination's row of the shared animation. It is read once and stays right for all
    // cases, because additions go to the end and each case is undone.
    const int sharedTarget = rig.list()->find(0, identifier(sourceList->at(unsigned(shared))));
    // A sprite the destination has already, used by the shared animation.
    QVariant presentId;
    // The import must leave this sprite alone, so its pointer and its size are compared again
    // after every case.
    const KV::Sprite* present = nullptr;
    for (const KV::FrameCode* frame : sourceList->at(unsigned(shared))->frames()) {
        presentId = frame->property(QStringLiteral("Identifier"));
        const int found = sprites->find(0, presentId);
        if (found >= 0 && spritesOf(source)->find(0, presentId) >= 0) {
            present = sprites->at(unsigned(found));
            break;
        }
    }
    ASSERT_NE(present, nullptr);
    const QSize presentSize(present->imageInformation().width, present->imageInformation().height);
    for (const ImportCase& c : cases) {
        const QList<int> rows = c.withFresh ? QList<int>{shared, fresh} : QList<int>{shared};
        // Skipping passes over the shared animation, so its sprites are not wanted either. In that
        // mode only the fresh one counts, and without it no sprite may be added at all.
        const bool copiesSprites = c.mode != 2 || c.withFresh;
        const QList<QVariant> missing = missingSprites(c.mode == 2 ? QList<int>{fresh} : rows);
        // Inserted animations go to the end, so the rows of the others stay.
        rig.select(int(count) - 1, 0);
        {
            Answerer answer;
            answer.importChoice = choose(rows, c.mode, true);
            answer.answers = c.answers;
            rig.action("anim_import_proj")->trigger();
            ASSERT_FALSE(answer.texts.isEmpty()) << c.name;
            // The result is reported last; when the mode is to ask, the question about the shared
            // animation comes before it.
            EXPECT_EQ(answer.texts.last(), QLatin1String(c.message)) << c.name;
            if (c.mode == 0) {
                EXPECT_EQ(answer.texts.first(),
                          QStringLiteral("Animation '%1' already exists, do you want to replace it?")
                              .arg(identifier(sourceList->at(unsigned(shared)))))
                    << c.name;
            }
        }
        EXPECT_EQ(rig.list()->count(), count + c.added) << c.name;
        // The header carries the identifier as the destination writes it; the rest is the source's.
        const auto body = [](const KV::AnimationCode* animation) {
            // From "[Begin Action 200]" on, the comparison starts at the closing bracket, which
            // leaves the number out.
            const QString code = animation->code();
            return code.mid(code.indexOf(QLatin1Char(']')));
        };
        const bool sameText = body(rig.list()->at(unsigned(sharedTarget))) == body(sourceList->at(unsigned(shared)));
        // This checks both directions: a kept animation must also still differ from the source's,
        // so the case relies on the two characters having different text for it.
        EXPECT_EQ(sameText, c.replaced) << c.name;
        // Every missing sprite once, whatever number of frames show it.
        EXPECT_EQ(sprites->count(), spriteCount + unsigned(copiesSprites ? missing.size() : 0)) << c.name;
        for (const QVariant& id : missing) {
            if (copiesSprites) {
                EXPECT_GE(sprites->find(0, id), 0) << c.name;
            }
        }
        // The same pointer, so the sprite was neither replaced nor pushed aside by a second one
        // with its identifier.
        EXPECT_EQ(sprites->at(unsigned(sprites->find(0, presentId))), present) << c.name;
        EXPECT_EQ(QSize(present->imageInformation().width, present->imageInformation().height), presentSize);
        // The animations are one step of the text; the sprites one of the archive.
        if (c.added || c.replaced)
            rig.list()->undo();
        // The case that skips everything writes no step, so it is not undone, and its text must
        // match as it is.
        EXPECT_EQ(rig.text(), original) << c.name;
        // Undoing the text does not take the sprites back. They are removed from the end until the
        // old count is reached, or the next case would find them present.
        while (sprites->count() > spriteCount)
            sprites->remove(sprites->count() - 1);
    }
}

TEST_F(ProjectImport, OtherEnginesCopyPropertiesFramesAndBoxes)
{
    // Only the source's parent reports this engine, which makes the two projects differ in engine
    // while the files stay readable.
    KVTest::NullEngine other(QStringLiteral("other"));
    ASSERT_NO_FATAL_FAILURE(open(&other));
    const KV::AnimationCode* from = sourceList->at(unsigned(fresh));
    {
        Answerer answer;
        // Mode 3 imports as is and the sprites stay out, so the single message about the result is
        // the only box.
        answer.importChoice = choose({fresh}, 3, false);
        rig.action("anim_import_proj")->trigger();
        EXPECT_EQ(answer.texts, QStringList({QStringLiteral("1 animation(s) were imported!")}));
    }
    const int row = rig.list()->find(0, identifier(from));
    ASSERT_GE(row, 0);
    const KV::AnimationCode* copy = rig.list()->at(unsigned(row));
    ASSERT_EQ(copy->frameCount(), from->frameCount());
    for (unsigned f = 0; f < from->frameCount(); ++f) {
        EXPECT_EQ(copy->frameAt(f)->offset(), from->frameAt(f)->offset()) << f;
        EXPECT_EQ(copy->frameAt(f)->delay(), from->frameAt(f)->delay()) << f;
        // The frames keep the source's sprite identifiers although the sprites themselves were not
        // imported.
        EXPECT_EQ(copy->frameAt(f)->property(QStringLiteral("Identifier")),
                  from->frameAt(f)->property(QStringLiteral("Identifier")))
            << f;
        for (auto type : {KV::ContactBoxCode::Attack, KV::ContactBoxCode::Collision}) {
            const auto* boxes = from->frameAt(f)->contactBoxes(type);
            const auto* copied = copy->frameAt(f)->contactBoxes(type);
            // A missing list equals an empty one here, since the copy need not create lists for
            // types without boxes.
            EXPECT_EQ(copied ? copied->count() : 0u, boxes ? boxes->count() : 0u) << f;
        }
    }
}

TEST_F(ProjectImport, OneProjectAndAnEmptyChoiceImportNothing)
{
    ASSERT_NO_FATAL_FAILURE(open(nullptr));
    const QString original = rig.text();
    // With the destination alone there is nothing to choose from, so the message must come without
    // the import dialog opening.
    rig.ui.projects = {rig.project};
    {
        Answerer answer;
        rig.action("anim_import_proj")->trigger();
        EXPECT_EQ(answer.texts, QStringList({QStringLiteral("You can't import from the destination project!")}));
        EXPECT_TRUE(answer.dialogs.isEmpty());
    }
    rig.ui.projects = {rig.project, source};
    {
        Answerer answer;
        // Here the dialog opens and is accepted, but no row was chosen; the user is still told
        // that nothing came in.
        answer.importChoice = choose({}, 1, true);
        rig.action("anim_import_proj")->trigger();
        EXPECT_EQ(answer.texts, QStringList({QStringLiteral("No animation imported!")}));
    }
    EXPECT_EQ(rig.text(), original);
}

TEST_F(ProjectImport, ACancelledDialogImportsNothingAndSaysNothing)
{
    ASSERT_NO_FATAL_FAILURE(open(nullptr));
    const QString original = rig.text();
    const unsigned sprites = spritesOf(rig.project)->count();
    Answerer answer;
    // Rows are chosen as for a real import, so that the cancelling alone is what keeps them out.
    answer.importChoice = choose({shared, fresh}, 1, true);
    answer.cancelImport = true;
    rig.action("anim_import_proj")->trigger();
    EXPECT_EQ(answer.dialogs, QStringList({QStringLiteral("import")}));
    EXPECT_TRUE(answer.texts.isEmpty()) << answer.texts.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(rig.text(), original);
    EXPECT_EQ(spritesOf(rig.project)->count(), sprites);
    EXPECT_FALSE(rig.list()->isModified());
    // After the cancel no import dialog may be left among the application's windows, not even a
    // hidden one.
    const QWidgetList windows = QApplication::topLevelWidgets();
    EXPECT_TRUE(std::none_of(windows.begin(), windows.end(),
                             [](QWidget* w) { return qobject_cast<AnimImportDlg*>(w) != nullptr; }))
        << "the dialog is deleted";
}

TEST(AnimationExtensions, FiltersSuffixesEnginesAndFailures)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    {
        // This exporter names an engine other than the editor's. The export action exists because
        // an exporter is registered, but triggering it opens no dialog; with no importer there is
        // no import action.
        KVTest::TestAnimationExporter foreign("ABC", "another engine");
        KVTest::RegisteredExtensions only({&foreign});
        EditorRig rig;
        ASSERT_TRUE(rig.open(QStringLiteral("chars/sonic/sonic.def")));
        ASSERT_NE(rig.action("anim_export"), nullptr);
        EXPECT_EQ(rig.action("anim_import"), nullptr);
        Answerer answer;
        rig.action("anim_export")->trigger();
        EXPECT_TRUE(answer.dialogs.isEmpty());
        EXPECT_TRUE(foreign.files.isEmpty());
    }
    KVTest::TestAnimationExporter exporter("ABC", nullptr);
    KVTest::TestAnimationImporter importer;
    // Registered before the rig is built, since the set of actions the editor offers depends on
    // the extensions.
    KVTest::RegisteredExtensions both({&exporter, &importer});
    EditorRig rig;
    ASSERT_TRUE(rig.open(QStringLiteral("chars/sonic/sonic.def")));
    rig.select(2, 0);
    // The exporter gives its suffix in capitals, while the dialog's filter and this file name have
    // it in small letters; the two must still be matched.
    const QString target = folder.filePath(QStringLiteral("moves.abc"));
    {
        Answerer answer;
        answer.fileName = target;
        rig.action("anim_export")->trigger();
        EXPECT_EQ(answer.filters, QStringList({QStringLiteral("N (*.abc)")}));
        EXPECT_TRUE(answer.texts.isEmpty()) << answer.texts.join(QLatin1Char('|')).toStdString();
    }
    EXPECT_EQ(exporter.files, QStringList({target}));
    EXPECT_EQ(exporter.exported, QVector<KV::AnimationCode*>({rig.animation(2)}));
    // The project remembers the folder and not the file.
    EXPECT_EQ(rig.project->option(QStringLiteral("anim_path")).toString(), folder.path());
    // From here the exporter reports a failure, which must reach the user with the name of the
    // file.
    exporter.result = false;
    {
        Answerer answer;
        answer.fileName = target;
        rig.action("anim_export")->trigger();
        EXPECT_EQ(answer.texts, QStringList({QStringLiteral("Can't write the file '%1'!").arg(target)}));
    }
    // A suffix nobody serves: silently nothing, the folder is remembered all the same.
    exporter.files.clear();
    {
        Answerer answer;
        answer.fileName = folder.filePath(QStringLiteral("moves.xyz"));
        rig.action("anim_export")->trigger();
        EXPECT_TRUE(answer.texts.isEmpty());
    }
    EXPECT_TRUE(exporter.files.isEmpty());

    QFile file(target);
    // An empty file will do, because the test importer delivers its animation whatever the
    // content.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    const unsigned count = rig.list()->count();
    {
        Answerer answer;
        answer.fileName = target;
        rig.action("anim_import")->trigger();
        EXPECT_EQ(answer.filters, QStringList({QStringLiteral("N (*.abc)")}));
        EXPECT_TRUE(answer.texts.isEmpty());
    }
    EXPECT_EQ(rig.list()->count(), count + 1);
    // The selector counts from zero, so with one animation more its last position equals the old
    // count.
    EXPECT_EQ(rig.bar("anim_sel")->maximum(), int(count));
    importer.result = false;
    {
        Answerer answer;
        answer.fileName = target;
        rig.action("anim_import")->trigger();
        ASSERT_EQ(answer.texts.size(), 1);
        // Only the file name is required in the message; the rest of its wording is left open.
        EXPECT_TRUE(answer.texts.first().contains(target)) << answer.texts.first().toStdString();
    }
}

TEST(AnimationGIF, EmptyAnimationsWarnAndAFailedWriteNamesTheFile)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    EditorRig rig;
    ASSERT_TRUE(rig.open(QStringLiteral("chars/sonic/sonic.def")));
    const QString target = folder.filePath(QStringLiteral("stand.gif"));
    {
        Answerer answer;
        answer.fileName = target;
        // The test editor reports a failed write until `gifResult` is set, so the first attempt
        // has to end with the message. The file is asked for before the GIF options.
        rig.action("anim_save_gif")->trigger();
        EXPECT_EQ(answer.filters, QStringList({QStringLiteral("Graphics Interchange Format (*.gif)")}));
        EXPECT_EQ(answer.dialogs, QStringList({QStringLiteral("file"), QStringLiteral("GIFDialog")}));
        EXPECT_EQ(answer.texts, QStringList({QStringLiteral("Can't write the file '%1'!").arg(target)}));
    }
    // The name reached the writing step even though that step failed, and the folder is remembered
    // all the same.
    EXPECT_EQ(rig.editor->gifFiles, QStringList({target}));
    EXPECT_EQ(rig.project->option(QStringLiteral("gif_path")).toString(), folder.path());
    rig.editor->gifResult = true;
    {
        Answerer answer;
        answer.fileName = target;
        rig.action("anim_save_gif")->trigger();
        EXPECT_TRUE(answer.texts.isEmpty());
    }
    // No frames: the warning, and no file dialog.
    rig.editor->gifFiles.clear();
    // An animation added by identifier alone has no frames. It stands last in the list, so the
    // last row is selected.
    rig.list()->add(QStringLiteral("4242"));
    rig.select(int(rig.list()->count()) - 1, 0);
    {
        Answerer answer;
        answer.fileName = target;
        rig.action("anim_save_gif")->trigger();
        EXPECT_EQ(answer.texts, QStringList({QStringLiteral("You can't save an empty animation as GIF.")}));
        EXPECT_TRUE(answer.dialogs.isEmpty());
    }
    EXPECT_TRUE(rig.editor->gifFiles.isEmpty());
}

TEST(GIFOptions, ScaleSteps)
{
    GIFDialog dialog(nullptr);
    auto* label = dialog.findChild<QLabel*>(QStringLiteral("label"));
    auto* slider = dialog.findChild<QSlider*>(QStringLiteral("scale"));
    EXPECT_EQ(label->text(), QStringLiteral("Scale: 1"));
    // A slider holds whole numbers, so its step 0 stands for one half while 10 means ten times the
    // size.
    slider->setValue(0);
    EXPECT_EQ(dialog.getScale(), 0.5f);
    EXPECT_EQ(label->text(), QStringLiteral("Scale: 0.5"));
    slider->setValue(10);
    EXPECT_EQ(dialog.getScale(), 10.0f);
    EXPECT_EQ(dialog.getVelocity(), 1.0f);
}


TEST(AnimationFromSprites, AddAfterTheSelectedFrameAndNewAnimations)
{
    // The pane has an interface of its own. It and the thumbnails are declared before the rig, so
    // they outlive the editor that uses them.
    AnimEditorTest::EditorInterface pane;
    AnimEditorTest::FirstSprites thumbnails(pane);
    EditorRig rig(&thumbnails);
    ASSERT_TRUE(rig.open(QStringLiteral("chars/sonic/sonic.def")));
    unsigned row = 0;
    // Three frames ensure that the selected second one has a frame after it, so adding must insert
    // and not just append.
    while (row < rig.list()->count() && rig.animation(row)->frameCount() < 3)
        ++row;
    ASSERT_LT(row, rig.list()->count());
    rig.select(int(row), 1);
    auto* view = pane.widget<QListView>("thumb_view");
    ASSERT_NE(view, nullptr);
    for (int i = 0; i < 3; ++i)
        view->selectionModel()->select(view->model()->index(i, 0), QItemSelectionModel::Select);
    const QList<KV::Sprite*> chosen = thumbnails.selected();
    ASSERT_EQ(chosen.size(), 3);
    const QString original = rig.text();
    rig.action("anim_thumb_add")->trigger();
    for (unsigned f = 2; f <= 4; ++f) {
        // Frame 1 is selected, so the three sprites take the places 2, 3 and 4 in the order of the
        // pane: frame 3 shows the second of them. The last one added ends up selected.
        EXPECT_EQ(rig.frame(row, f)->sprite(), chosen.at(int(f) - 2)) << f;
        EXPECT_EQ(rig.frame(row, f)->delay(), 10) << f;
    }
    EXPECT_EQ(rig.animation(row)->selectedFrame(), 4u);
    rig.list()->undo();
    EXPECT_EQ(rig.text(), original);

    // A new animation with all the pane's sprites, after the selected one.
    rig.editor->newIdentifier = QStringLiteral("6060");
    rig.editor->newName = QStringLiteral("From sprites");
    rig.editor->newTime = 4;
    rig.select(int(row), 0);
    rig.action("anim_thumb_new_all")->trigger();
    const KV::AnimationCode* made = rig.animation(row + 1);
    EXPECT_EQ(identifier(made), QStringLiteral("6060"));
    EXPECT_EQ(made->name(), QStringLiteral("From sprites"));
    // The pane shows the first three sprites of the set at most, and "all" means all of these,
    // whatever is selected.
    ASSERT_EQ(made->frameCount(), 3u);
    EXPECT_EQ(made->frameAt(2)->delay(), 4);
    rig.list()->undo();
    EXPECT_EQ(rig.text(), original);
    // Refused information adds nothing.
    rig.editor->confirmNew = false;
    // The same action as before, so only the refusal can keep the text unchanged.
    rig.action("anim_thumb_new_all")->trigger();
    EXPECT_EQ(rig.text(), original);
}

TEST_F(ProjectImport, TheDialogListsOtherProjectsAddsTwiceRenamesAndSorts)
{
    ASSERT_NO_FATAL_FAILURE(open(nullptr));
    // Shown and not executed, so the test drives the dialog directly and needs no timer to answer
    // it.
    AnimImportDlg dialog(&rig.ui);
    dialog.show();
    auto* projects = dialog.findChild<QComboBox*>(QStringLiteral("projList"));
    // Two projects are open, but the one being edited is left out of the choice.
    ASSERT_EQ(projects->count(), 1);
    EXPECT_EQ(projects->itemText(0), source->name());
    auto* list = dialog.findChild<QListView*>(QStringLiteral("list"));
    ASSERT_EQ(list->model()->rowCount(), int(sourceList->count()));
    EXPECT_EQ(list->model()->index(1, 0).data().toString(),
              sourceList->data(sourceList->index(1, 0), Qt::DisplayRole).toString());
    list->selectionModel()->select(list->model()->index(1, 0), QItemSelectionModel::Select);
    auto* add = dialog.findChild<QPushButton*>(QStringLiteral("addBut"));
    add->click();
    // The second click takes the same source row again. Renaming one of the two entries below
    // shows that they are independent of each other.
    add->click();
    auto* destination = dialog.findChild<QListView*>(QStringLiteral("destList"));
    ASSERT_EQ(destination->model()->rowCount(), 2);
    EXPECT_TRUE(destination->model()->setData(destination->model()->index(1, 0), QStringLiteral("9001")));
    // Sorted, the rows show the automatic order; adding takes the item the user sees.
    dialog.findChild<QCheckBox*>(QStringLiteral("sorted"))->setChecked(true);
    // Finds the animation that sorts first. A tie keeps the earlier row, and the sorted list must
    // show this one at the top.
    unsigned first = 0;
    for (unsigned row = 1; row < sourceList->count(); ++row) {
        if (sourceList->compare(row, first) < 0)
            first = row;
    }
    EXPECT_EQ(list->model()->index(0, 0).data().toString(),
              sourceList->data(sourceList->index(int(first), 0), Qt::DisplayRole).toString());
    // Without clearing, a row selected earlier could be added along with the top one.
    list->selectionModel()->clearSelection();
    list->selectionModel()->select(list->model()->index(0, 0), QItemSelectionModel::Select);
    add->click();
    dialog.findChild<QRadioButton*>(QStringLiteral("skip"))->setChecked(true);
    const AnimImportInfo info = dialog.getInfo();
    EXPECT_EQ(info.project, source);
    EXPECT_EQ(info.conflict, 2);
    EXPECT_FALSE(info.importSprites);
    ASSERT_EQ(info.items.size(), 3);
    // The index is the row in the source file and not in the sorted view. The first two entries
    // both come from row 1, and the third from `first`, although it was picked at the top.
    EXPECT_EQ(info.items.at(0).index, 1u);
    EXPECT_EQ(info.items.at(0).name, identifier(sourceList->at(1)));
    EXPECT_EQ(info.items.at(1).name, QStringLiteral("9001"));
    EXPECT_EQ(info.items.at(2).index, first);
    // Removing the selected destination item.
    destination->selectionModel()->select(destination->model()->index(0, 0), QItemSelectionModel::Select);
    dialog.findChild<QPushButton*>(QStringLiteral("delBut"))->click();
    EXPECT_EQ(dialog.getInfo().items.size(), 2);
    dialog.hide();
}
