/*
 * Starts the application parts a tool script works with and offers helpers to run Lua, copy
 * fixtures and find project members. SetUp() goes from settings and codecs over the extensions to
 * the window and finally the script, which is given the window's project lifecycle; TearDown()
 * goes the other way. The Lua helpers record an unexpected outcome as a test failure but still
 * return what they have.
 */
#include "scriptcontent/contentscript.h"

#include "managers/configmanager.h"
#include "shell/names.h"
#include "shell/projectlifecycle.h"

#include "kv/code/codedocument.h"
#include "kv/code/textcodecs.h"
#include "kv/project/project.h"
#include "kv/project/projectfile.h"
#include "support/kvtest.h"

#include <QDir>
#include <QFile>

void ContentScript::SetUp()
{
    KVS::ConfigManager* store = KVS::ConfigManager::instance();
    // Loaded before the three values are set, so that these stay in force; TearDown() loads the
    // defaults again to keep them from later tests.
    store->loadDefaults();
    store->values[QLatin1String(KVS::Names::confirmClose)] = false;
    store->values[QLatin1String(KVS::Names::backupOnload)] = false;
    store->values[QLatin1String(KVS::Names::autosaveInterval)] = 0;
    KV::TextCodecs::initialize();
    m_extensions = std::make_unique<KV::ExtensionManager>(KVTest::stagePath(QStringLiteral("Resources/qt5/extensions")));
    window = std::make_unique<EInterface>();
    window->start();
    script = std::make_unique<KVS::Script>(KVS::Script::QtBindings | KVS::Script::CoreBindings, nullptr,
                                           &window->projectLifecycle());
}

void ContentScript::TearDown()
{
    // The script points into the window through its project lifecycle, so it has to go first.
    script.reset();
    window.reset();
    m_extensions.reset();
    KVS::ConfigManager::instance()->loadDefaults();
}

QVariantList ContentScript::values(const QByteArray& code)
{
    const KV::LuaResult result = script->state().run(code);
    EXPECT_TRUE(result.valid) << code.constData() << ": " << qPrintable(result.error);
    return result.values;
}

QString ContentScript::error(const QByteArray& code)
{
    const KV::LuaResult result = script->state().run(code);
    EXPECT_FALSE(result.valid) << code.constData();
    return result.error;
}

QString ContentScript::copyFolder(const QString& folder, const QString& relative)
{
    const QString target = m_folder.filePath(relative);
    QDir().mkpath(target);
    const QDir source(folder);
    for (const QString& name : source.entryList(QDir::Files)) {
        const QString copy = target + QLatin1Char('/') + name;
        QFile::copy(source.filePath(name), copy);
        // A copy takes over the permissions of its source, and a read-only fixture would give a
        // file no script could write to.
        QFile(copy).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    }
    return target;
}

KV::ProjectFile* ContentScript::member(KV::Project* project, const QString& suffix)
{
    for (KV::ProjectFile* file : project->files()) {
        // The first match wins, and case is ignored, so "ryuu.def" also finds "RYUU.DEF".
        if (file->fileName().endsWith(suffix, Qt::CaseInsensitive))
            return file;
    }
    return nullptr;
}

KV::CodeDocument* ContentScript::document(KV::ProjectFile* file)
{
    KV::ProjectFile* content = file ? file->contentFile() : nullptr;
    // The cast gives null for a null file as well as for one that is no code document, so callers
    // check the result.
    return dynamic_cast<KV::CodeDocument*>(content ? content : file);
}
