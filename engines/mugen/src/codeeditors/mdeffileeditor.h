#pragma once

#include "mugenglobal.h"

#include "kv/editor/codefileeditor.h"

namespace KV {
class Interface;
}

// The editor of the engine's definition files ("definitions", project file type 0) in the
// shared code workspace.
class MDefFileEditor : public KV::CodeFileEditor
{
    Q_OBJECT
public:
    // `interface` is not kept: the editor reaches the interface through its base.
    MDefFileEditor(KV::CodeWorkspace* workspace, KV::Interface& interface);

    QAction* action() const override;
    // The program owns the editor: releasing deletes it.
    void release() override;
    const char* name() const override;
    unsigned areas() const override;
    // Also titles the menu "definitions", which would stay blank in the menu bar otherwise.
    void retranslate() override;
    int canEditFileType() const override;
    // A stage's definition shows the stage properties beside its text.
    void setCurrentFile(KV::ProjectFile* file) override;
};
