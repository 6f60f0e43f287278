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

// A main window over the staged resource folder (the real engine plug-in) and a copy of
// the content fixtures it works on: chars/ryuu with data/common1.cns, and the stages.
class WindowTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A path in the copied content ("chars/ryuu/ryuu.def").
    QString content(const QString& relative) const;
    // Opens the copied ryuu from its definition.
    KV::Project* openRyuu();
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
};
