/*
 * Builds and drives a real main window for the tests, with settings and files that belong to one
 * test. SetUp() puts the shared configuration store into a known state and only then creates the
 * window, and TearDown() undoes both in reverse. Helpers that need the content go through
 * content(), which fills the temporary folder on first use; openRyuu() and zipRyuu() build on it.
 * edit() and waitForSaves() then work on the files of the projects that are open in the window.
 */
#include "window/windowtest.h"

#include "window/testeditor.h"

#include "managers/configmanager.h"
#include "shell/eengine.h"
#include "shell/names.h"

#include "kv/code/codedocument.h"
#include "kv/code/textcodecs.h"
#include "kv/project/project.h"
#include "kv/project/projectfile.h"
#include "support/kvtest.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextCursor>

#include <quazip.h>
#include <quazipfile.h>

namespace {

// QFile::copy neither creates folders nor drops the source's permissions, so the folder is made
// first and the copy is made writable after: a read-only fixture would otherwise give a file the
// tests cannot save.
void copyInto(const QString& from, const QString& to)
{
    QDir().mkpath(QFileInfo(to).absolutePath());
    QFile::copy(from, to);
    QFile(to).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
}

void copyContent(const QTemporaryDir& folder)
{
    for (const char* file : {"chars/ryuu/ryuu.def", "chars/ryuu/ryuu.air", "chars/ryuu/ryuu.cmd",
                             "chars/ryuu/ryuu.cns", "chars/ryuu/ryuu.sff", "chars/ryuu/ryuu.snd",
                             "chars/ryuu/ryuu.act", "data/common1.cns", "stages/pacman.def", "stages/pacman.sff"})
        copyInto(KVTest::fixturePath(QLatin1String(file)), folder.filePath(QLatin1String(file)));
    // The common states the definition names beside it.
    copyInto(KVTest::fixturePath(QStringLiteral("data/common1.cns")), folder.filePath(QStringLiteral("chars/ryuu/common1.cns")));
}

} // namespace

void WindowTest::SetUp()
{
    // The store is a singleton that outlives each test, so it starts from the defaults. The
    // overrides must be in place before the window is constructed, as it may read them from then
    // on.
    KVS::ConfigManager* store = KVS::ConfigManager::instance();
    store->loadDefaults();
    store->values[QLatin1String(KVS::Names::confirmClose)] = false;
    store->values[QLatin1String(KVS::Names::backupOnload)] = false;
    store->values[QLatin1String(KVS::Names::autosaveInterval)] = 0;
    // As the program's start does: the encodings list is filled before the window starts.
    KV::TextCodecs::initialize();
    window = std::make_unique<EInterface>();
    window->start();
}

void WindowTest::TearDown()
{
    // The window goes first, so that it still closes under the test's settings; the defaults come
    // back after it.
    window.reset();
    KVS::ConfigManager::instance()->loadDefaults();
}

QString WindowTest::content(const QString& relative)
{
    // The flag lives as long as the fixture object, which googletest creates anew for each test,
    // so a file changed by a test is not copied over by a later call.
    if (!m_contentCopied) {
        copyContent(m_folder);
        m_contentCopied = true;
    }
    return m_folder.filePath(relative);
}

KV::Project* WindowTest::openRyuu()
{
    window->openProject(content(QStringLiteral("chars/ryuu/ryuu.def")));
    return window->currentProject();
}

// The prefix is put before the name as it stands, so a folder needs its slash: "ryuu/" gives
// "ryuu/ryuu.def". Both QuaZip objects close in their destructors, each entry before the next one
// opens and the archive on return.
QString WindowTest::zipRyuu(const QString& name, const QString& prefix)
{
    const QDir folder(QFileInfo(content(QStringLiteral("chars/ryuu/ryuu.def"))).absolutePath());
    const QString path = m_folder.filePath(name);
    QuaZip zip(path);
    if (!zip.open(QuaZip::mdCreate))
        ADD_FAILURE() << "cannot create " << path.toStdString();
    for (const QString& file : folder.entryList(QDir::Files)) {
        QuaZipFile entry(&zip);
        if (!entry.open(QIODevice::WriteOnly, QuaZipNewInfo(prefix + file)))
            ADD_FAILURE() << "cannot add " << file.toStdString();
        entry.write(KVTest::readFile(folder.filePath(file)));
    }
    return path;
}

EEngine* WindowTest::mugen() const
{
    return EEngine::fromName(QStringLiteral("mugen"));
}

TestEditor* WindowTest::addEditor(const char* name, int fileType)
{
    auto* editor = new TestEditor(name, fileType);
    mugen()->addEditor(editor);
    mugen()->setProject(window->currentProject());
    return editor;
}

// The first match in the project's order wins, whatever its case; null when there is none.
KV::ProjectFile* WindowTest::member(KV::Project* project, const QString& suffix)
{
    for (KV::ProjectFile* file : project->files()) {
        if (file->fileName().endsWith(suffix, Qt::CaseInsensitive))
            return file;
    }
    return nullptr;
}

void WindowTest::waitForSaves()
{
    for (unsigned i = 0; i < window->projectCount(); ++i) {
        KV::Project* project = window->projectAt(i);
        // An empty slot counts as a project without files. Where a file is a view of another one,
        // the wait is on the content file behind it.
        for (KV::ProjectFile* file : project ? project->files() : QList<KV::ProjectFile*>()) {
            KV::ProjectFile* content = file->contentFile();
            (content ? content : file)->waitForSave();
        }
    }
}

void WindowTest::edit(KV::ProjectFile* file, const QString& line)
{
    // A node view (the command list) is edited through its document.
    KV::ProjectFile* content = file->contentFile();
    auto* document = dynamic_cast<KV::CodeDocument*>(content ? content : file);
    // A failed assertion leaves this helper only; the calling test runs on.
    ASSERT_TRUE(document);
    document->beginChange();
    // A new cursor stands at position 0, so the default line turns "a" into "; edited", then "a".
    QTextCursor cursor(document);
    cursor.insertText(line + QLatin1Char('\n'));
    document->endChange();
}
