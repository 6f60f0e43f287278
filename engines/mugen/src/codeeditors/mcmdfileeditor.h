#pragma once

#include "mugenglobal.h"

#include "kv/editor/codefileeditor.h"

// The editor of command files ("commands", project file type 6) in the shared code
// workspace. It shows the document of the file's command list.
class MCmdFileEditor : public KV::CodeFileEditor
{
public:
    explicit MCmdFileEditor(KV::CodeWorkspace* workspace);

    QAction* action() const override;
    // The program owns the editor: releasing deletes it.
    void release() override;
    const char* name() const override;
    unsigned areas() const override;
    // Shows the organizer pane when "show_organizer" is set, else no extra editor, when
    // the window has an organizer.
    void activate() override;
    void retranslate() override;
    int canEditFileType() const override;
    // The command list of `file` (the file itself, or the one its document registered);
    // a file without one leaves the editor without a file.
    void setCurrentFile(KV::ProjectFile* file) override;
};
