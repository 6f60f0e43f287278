#pragma once

#include "shell/einterface.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

class EEngine;
class TestEditor;

namespace KV {
class CodeDocument;
class Project;
class ProjectFile;
} // namespace KV

// The interface presets the program ships.
inline const char* const s_presets[] = {"Neo", "Pinnacle", "Trellis"};

// A main window over the staged resource folder (the real engine plug-in), working in a
// folder of its own. The content fixtures (chars/ryuu with data/common1.cns, and the
// stages) are copied there for the tests that ask for them, so the others need none.
class WindowTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A path in the copied content ("chars/ryuu/ryuu.def"). The first call copies the
    // content; without the shared fixtures the test ends there.
    QString content(const QString& relative);
    // Opens the copied ryuu from its definition.
    KV::Project* openRyuu();
    // A zip named `name` in the test's folder of the copied ryuu's files, each under `prefix`.
    QString zipRyuu(const QString& name, const QString& prefix = QString());
    EEngine* mugen() const;
    // A test editor of `fileType` registered with the engine of the open projects.
    TestEditor* addEditor(const char* name, int fileType);
    // The project's member whose file name ends with `suffix`.
    static KV::ProjectFile* member(KV::Project* project, const QString& suffix);
    // Completes the saves that run in the background.
    void waitForSaves();
    // Inserts a comment line at the top of a document, one undo step.
    static void edit(KV::ProjectFile* file, const QString& line = QStringLiteral("; edited"));

    QTemporaryDir m_folder;
    std::unique_ptr<EInterface> window;

private:
    bool m_contentCopied = false;
};
