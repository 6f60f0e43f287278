#pragma once

#include "managers/scripting/scriptmanager.h"
#include "shell/einterface.h"

#include "kv/extension/extensionmanager.h"

#include <QTemporaryDir>
#include <QVariant>

#include <gtest/gtest.h>

#include <memory>

namespace KV {
class CodeDocument;
class Project;
class ProjectFile;
} // namespace KV

// A started main window over the staged resource folder (the real engine plug-in), the
// staged extensions (zip archives) and a script state as tool scripts get it (flags 3),
// which opens projects through the window. Content is copied into a folder of the test's
// own before a script edits it.
class ContentScript : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Runs `code`, which must succeed, and gives its results.
    QVariantList values(const QByteArray& code);
    QVariant value(const QByteArray& code) { return values(code).value(0); }
    // Runs `code`, which must fail, and gives the error text.
    QString error(const QByteArray& code);

    // Copies the files of `folder` (a path of the fixtures) into the test's folder under
    // `relative`; the copy's path. Without the fixtures the test ends there.
    QString copyFolder(const QString& folder, const QString& relative);
    // The project's member whose file name ends with `suffix`.
    static KV::ProjectFile* member(KV::Project* project, const QString& suffix);
    // The code document behind a project file (a node view's document, else the file).
    static KV::CodeDocument* document(KV::ProjectFile* file);

    QTemporaryDir m_folder;
    std::unique_ptr<KV::ExtensionManager> m_extensions;
    std::unique_ptr<EInterface> window;
    std::unique_ptr<KVS::Script> script;
};
