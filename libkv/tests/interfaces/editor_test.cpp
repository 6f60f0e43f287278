/*
 * Drives the file editor and extra editor base classes through small subclasses, without a real
 * project or user. The fake files report a chosen modified state and count the writes and undos
 * that reach them, while a message box closer answers the dialogs and records their titles and
 * texts. Each test can so tell whether the editor asked, wrote or did neither. Where a dialog may
 * appear, the closer is created before the call that could open it.
 */
#include "support/messageboxcloser.h"
#include "interfaces/testinterface.h"

#include "kv/editor/extraeditor.h"
#include "kv/editor/fileeditor.h"
#include "kv/editor/workspace.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// A file with a modified flag and capabilities of its choosing.
class FlagFile : public KV::ProjectFile
{
public:
    FlagFile(bool modified, unsigned capabilities) : m_modified(modified), m_capabilities(capabilities) {}

    bool canSave() const override { return true; }
    // Every write fails.
    bool toFile(KV::Archive&, const QString&, unsigned, KV::JobStats*) override
    {
        // Counting before failing lets a test tell a save that was tried and failed from one that
        // was never tried.
        ++writes;
        return false;
    }

    bool isModified() const override { return m_modified; }
    unsigned capabilities() const override { return m_capabilities; }
    bool isEmpty() const override { return true; }
    QList<SearchResult> search(const KV::RegExp&, unsigned) const override { return {}; }
    void replace(const QList<SearchResult>&, const QString&) override {}
    // This suits only files made with new; the tests keep theirs on the stack, where the scope
    // destroys them.
    void deleteThis() override { delete this; }
    KV::Messages* fileMessages() const override { return nullptr; }
    void undo() override { ++undos; }

    int undos = 0;
    int writes = 0;

private:
    bool m_modified;
    unsigned m_capabilities;
};

// A modified file whose running save completes only when waited for.
class SavingFile : public FlagFile
{
public:
    explicit SavingFile(bool editedDuringSave)
        : FlagFile(true, KV::ProjectFile::AsyncSave), m_editedDuringSave(editedDuringSave)
    {
    }

    // Reports modified until waitForSave() has run. After that only the edit flag counts: with
    // false the file becomes unmodified, with true it stays modified. The value given to the base
    // class plays no part.
    bool isModified() const override { return !m_saved || m_editedDuringSave; }
    void waitForSave() override { m_saved = true; }

private:
    bool m_saved = false;
    bool m_editedDuringSave;
};

class TestEditor : public KV::FileEditor
{
public:
    QAction* action() const override { return nullptr; }
    // The name shows up in the dialogs, as in "Save tests as...", so changing it breaks the
    // expected texts below.
    const char* name() const override { return "tests"; }
    unsigned areas() const override { return EditorPanel | ExtraToolBar; }
    void retranslate() override {}
    QList<KV::ProjectFile::SearchResult> find(const KV::RegExp&, unsigned) override { return {}; }
    void replace(const QList<KV::ProjectFile::SearchResult>&, const QString&) override {}
    int canEditFileType() const override { return 3; }
    void cut() override {}
    void copy() override {}
    void paste() override {}
    void release() override { delete this; }
};

TEST(FileEditor, StartsWithoutAFile)
{
    TestEditor editor;
    EXPECT_EQ(editor.interface(), &TestInterface::instance());
    EXPECT_FALSE(editor.isActive());
    EXPECT_EQ(editor.currentFile(), nullptr);
    EXPECT_FALSE(editor.isModified());
    EXPECT_TRUE(editor.canSwitchOut());
    // Undo without a current file must simply do nothing.
    editor.undo();
    editor.activate();
    EXPECT_TRUE(editor.isActive());
    editor.deactivate();
    EXPECT_FALSE(editor.isActive());
}

TEST(FileEditor, DiscardsWithoutAskingWhenNothingIsLost)
{
    TestEditor editor;
    MessageBoxCloser closer;
    FlagFile clean(false, 0);
    // Modified, but its content is shared, so dropping this file loses nothing and no question is
    // due.
    FlagFile shared(true, KV::ProjectFile::SharedContent);
    // The cast picks the overload for files; a bare nullptr would fit the one for projects equally
    // well.
    EXPECT_TRUE(editor.canDiscard(static_cast<const KV::ProjectFile*>(nullptr)));
    EXPECT_TRUE(editor.canDiscard(&clean));
    EXPECT_TRUE(editor.canDiscard(&shared));
    // The results alone would not show whether a box had appeared, so the record of the closer
    // must be empty too.
    EXPECT_TRUE(closer.texts.isEmpty());
}

TEST(FileEditor, AsksBeforeDroppingChanges)
{
    TestEditor editor;
    MessageBoxCloser closer; // answers No
    FlagFile modified(true, 0);
    EXPECT_FALSE(editor.canDiscard(&modified));
    // An assertion rather than an expectation, because at(0) on an empty list must not be reached.
    ASSERT_EQ(closer.titles.size(), 1);
    EXPECT_EQ(closer.titles.at(0), QStringLiteral("Discard changes?"));
    EXPECT_EQ(closer.texts.at(0), QStringLiteral("Do you want to discard the changes made in tests?"));
}

TEST(FileEditor, FinishesARunningSaveBeforeAsking)
{
    TestEditor editor;
    MessageBoxCloser closer;
    SavingFile saved(false);
    // The file starts out modified, so a true result without a dialog means that the editor waited
    // for the save and then looked at the flag again.
    EXPECT_TRUE(editor.canDiscard(&saved));
    EXPECT_TRUE(closer.titles.isEmpty());
    SavingFile editedDuringSave(true);
    // Waiting does not help here, since the edit made during the save is still unsaved. The editor
    // asks, the answer is No, and the file may not be discarded.
    EXPECT_FALSE(editor.canDiscard(&editedDuringSave));
    EXPECT_EQ(closer.titles.size(), 1);
}

TEST(FileEditor, CurrentFileDrivesModifiedAndUndo)
{
    TestEditor editor;
    FlagFile file(true, 0);
    // The spy listens from before the file is set, so the count of one below also shows that
    // setting the file and undoing did not emit the signal.
    QSignalSpy modified(&editor, &KV::FileEditor::modified);
    editor.setCurrentFile(&file);
    EXPECT_TRUE(editor.isModified());
    editor.undo();
    EXPECT_EQ(file.undos, 1);
    editor.contentsChanged();
    EXPECT_EQ(modified.size(), 1);
    // Without a current project there is nothing to ask about.
    EXPECT_TRUE(editor.canDiscard(static_cast<const KV::Project*>(nullptr)));
}

TEST(FileEditor, SavesOnlyModifiedFiles)
{
    TestEditor editor;
    MessageBoxCloser closer;
    FlagFile clean(false, 0);
    editor.setCurrentFile(&clean);
    editor.save();
    EXPECT_EQ(clean.writes, 0);
    EXPECT_TRUE(closer.titles.isEmpty());
}

TEST(FileEditor, FailedSaveTurnsIntoSaveAs)
{
    TestEditor editor;
    MessageBoxCloser closer; // cancels the Save As dialog
    FlagFile modified(true, 0);
    editor.setCurrentFile(&modified);
    editor.save();
    // One write means that the cancelled dialog did not lead to a second attempt.
    EXPECT_EQ(modified.writes, 1);
    EXPECT_EQ(closer.titles, QStringList{QStringLiteral("Save tests as...")});
}

class TestExtraEditor : public KV::ExtraEditor
{
public:
    const char* name() const override { return "organizer"; }
    QString displayName() const override { return QStringLiteral("Organizer"); }
    bool isModified() const override { return false; }
    // Left empty because the editor lives on the stack and must not delete itself.
    void release() override {}
};

TEST(ExtraEditor, ActiveFlagFollowsActivation)
{
    TestExtraEditor editor;
    QSignalSpy modified(&editor, &KV::ExtraEditor::modified);
    editor.activate();
    EXPECT_TRUE(editor.isActive());
    editor.deactivate();
    EXPECT_FALSE(editor.isActive());
    // The editor is inactive by now, so the signal does not depend on activation. A count of one
    // also shows that activating and deactivating did not emit it.
    editor.contentsChanged();
    EXPECT_EQ(modified.size(), 1);
}

} // namespace
