/*
 * Saves changed members of a character and a stage while the saving process is killed or the disk
 * is full, and expects the file on disk to survive whole. SetUp() copies fixtures to a temporary
 * folder and opens both projects there; kinds() then edits one member of each kind in memory and
 * pairs it with a closure that saves it. The tests hand these pairs to the KVTest helpers, which
 * judge the outcome. The closures hold plain pointers to members, so the fixture's projects must
 * stay open while they run.
 */
#include "support/projectfixture.h"

#include "plugin/mengine.h"

#include "kv/archive/filesystemarchive.h"
#include "kv/archive/filewatchobject.h"
#include "kv/code/codedocument.h"
#include "kv/models/organizableobject.h"
#include "kv/project/projectfile.h"
#include "support/killedsave.h"
#include "support/kvtest.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <memory>

namespace {

using AnyProject = std::unique_ptr<KV::Project, ProjectTest::ProjectDeleter>;

// Kill points spread over each save.
constexpr int killPoints = 100;

// Each kind of file a character or a stage holds, opened from a copy of the fixtures as the
// program opens it and changed in memory, ready to be saved in a child.
class KilledSaves : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        // The copies keep the fixtures' relative paths, so a definition finds its members in the
        // copy as it does in the original.
        for (const char* file : {"chars/ryuu/ryuu.def", "chars/ryuu/ryuu.air", "chars/ryuu/ryuu.cmd",
                                 "chars/ryuu/ryuu.cns", "chars/ryuu/ryuu.sff", "chars/ryuu/ryuu.snd",
                                 "chars/ryuu/ryuu.act", "data/common1.cns", "stages/pacman.def", "stages/pacman.sff"})
            copy(KVTest::fixturePath(QLatin1String(file)), m_folder.filePath(QLatin1String(file)));
        m_ryuu.reset(open("chars/ryuu/ryuu.def"));
        m_stage.reset(open("stages/pacman.def"));
        ASSERT_TRUE(m_ryuu && m_stage) << "the fixture projects did not open";
    }

    std::vector<KVTest::KilledSave> kinds()
    {
        // The edits happen here, one after the other, so all six members are already changed
        // before a test saves the first.
        std::vector<KVTest::KilledSave> kinds{member(*m_ryuu, "definition", "ryuu.def"),
                                              member(*m_ryuu, "states", "ryuu.cns"),
                                              member(*m_ryuu, "animations", "ryuu.air"),
                                              member(*m_ryuu, "SFF v2", "ryuu.sff"),
                                              member(*m_stage, "SFF v1", "pacman.sff"),
                                              member(*m_ryuu, "SND", "ryuu.snd")};
        // Whatever the opening left running has finished: a child has only the forking thread.
        QThreadPool::globalInstance()->waitForDone();
        return kinds;
    }

private:
    static void copy(const QString& from, const QString& to)
    {
        QDir().mkpath(QFileInfo(to).absolutePath());
        // QFile::copy() takes over the source's permissions; the next line makes the copy writable
        // even when the fixture is read-only.
        QFile::copy(from, to);
        QFile(to).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    }

    KV::Project* open(const char* definition)
    {
        return ProjectTest::engine().createProjectFromFile(nullptr, *KV::FileSystemArchive::instance(),
                                                           m_folder.filePath(QLatin1String(definition)), nullptr,
                                                           ProjectTest::ProgramFlags);
    }

    // A member changed in memory (a line added to a text, the first item of a list removed),
    // its watching paused: the children write under the project's eyes.
    static KVTest::KilledSave member(KV::Project& project, const char* what, const char* suffix)
    {
        KV::ProjectFile* file = nullptr;
        // There is no break, so the last member whose name ends in the suffix is taken.
        for (KV::ProjectFile* candidate : project.files())
            if (candidate->fileName().endsWith(QLatin1String(suffix), Qt::CaseInsensitive))
                file = candidate;
        if (!file) {
            ADD_FAILURE() << "no member " << suffix;
            // A missing member fails the test without ending it: the entry stays in the list with
            // an empty name and a save that reports false.
            return {what, QString(), [] { return false; }};
        }
        if (auto* watched = dynamic_cast<KV::FileWatchObject*>(file))
            watched->pauseWatch(true);
        // The edit goes to the content file where the member has one, while the closure below
        // saves the member itself.
        KV::ProjectFile* content = file->contentFile() ? file->contentFile() : file;
        if (auto* list = dynamic_cast<KV::OrganizableObject*>(content)) {
            list->remove(0);
        } else if (auto* document = dynamic_cast<KV::CodeDocument*>(content)) {
            document->beginChange();
            // A new cursor stands at position 0, so the line goes on top; its own line break keeps
            // the old first line whole.
            QTextCursor(document).insertText(QStringLiteral("; saved in a child\n"));
            document->endChange();
        } else {
            ADD_FAILURE() << suffix << " is neither a list nor a text";
        }
        return {what, file->fileName(), [file] { return file->toFile(*file->archive(), file->fileName(), 0, nullptr); }};
    }

    // Declared before the projects, hence destroyed after them: the folder goes once both are
    // closed.
    QTemporaryDir m_folder;
    AnyProject m_ryuu;
    AnyProject m_stage;
};

} // namespace

TEST_F(KilledSaves, AKilledSaveLeavesTheOldFileOrTheNewOne)
{
    for (const KVTest::KilledSave& kind : kinds())
        KVTest::expectKillsLeaveOldOrNew(kind, killPoints);
}

TEST_F(KilledSaves, ASaveOnAFullDiskKeepsTheOldFile)
{
    for (const KVTest::KilledSave& kind : kinds())
        KVTest::expectFullDiskKeepsOld(kind);
}
