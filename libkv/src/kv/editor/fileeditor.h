#pragma once

#include "kv/editor/editor.h"

namespace KV {

class ProjectFile;

// An editor of the project's files of one type, with the file commands New, Open, Save,
// Save As, undo, redo and the clipboard. The last folder of its dialogs is the option
// named after the editor followed by "_path", else "project_path".
class KV_EXPORT FileEditor : public Editor
{
    Q_OBJECT
public:
    FileEditor();

    // The project file type edited (Project::FileType).
    virtual int canEditFileType() const = 0;
    // The current file's modified state; false without one.
    virtual bool isModified() const;
    // False when the editor must not be left.
    virtual bool canSwitchOut() const;
    // Asks whether the changes of `file` may be dropped; true without asking when the file
    // is null, shares its content with another open file, or is not modified.
    virtual bool canDiscard(const ProjectFile* file) const;
    virtual bool canClose(const ProjectFile* file) const;
    virtual void navigateTo(unsigned line, unsigned column);
    // Subclasses also load the file into their view.
    virtual void setCurrentFile(ProjectFile* file);

    // Asks canDiscard() for every file of the edited type of `project` (null: the current
    // project), all of them even after a refusal; true only when every answer was true.
    bool canDiscard(const Project* project) const;
    ProjectFile* currentFile() const { return m_currentFile; }

    // The Save As dialog and write of one file; also the parent project's Save As.
    static void saveFileAs(ProjectFile* file, FileEditor* editor, Interface* interface);

public slots:
    // A new empty file of the edited type in the current project.
    virtual void create();
    virtual void open();
    // Writes the current file when it is modified; a failure turns into saveAs().
    virtual void save();
    virtual void saveAs();
    virtual void cut() = 0;
    virtual void copy() = 0;
    virtual void paste() = 0;
    virtual void undo();
    virtual void redo();
    // Emits modified().
    virtual void contentsChanged();

signals:
    void modified();

protected:
    ProjectFile* m_currentFile = nullptr;

private:
    // Makes this editor the current one when it is not active.
    void makeCurrent();
    // A new file of the edited type, added to the current project; null when refused.
    ProjectFile* addNewFile();
};

} // namespace KV
