#pragma once

#include "kv/core/object.h"
#include "kv/editor/waitingcontrols.h"
#include "kv/project/projectfile.h"

#include <QList>
#include <QObject>

class QAction;

namespace KV {

class Interface;
class Project;
class RegExp;

// An editor of the current project, chosen in the editor switcher of the main window and
// drawing into a workspace.
class KV_EXPORT Editor : public QObject, public Object
{
    Q_OBJECT
public:
    // Main-window areas an editor uses (areas()).
    enum Area { EditorPanel = 1, ExtraPanel = 2, ExtraToolBar = 4 };

    // Keeps the global interface of construction time.
    Editor();

    // The checkable action of the editor switcher.
    virtual QAction* action() const = 0;
    // The registered name ("definitions", "sprites", ...).
    virtual const char* name() const = 0;
    // A set of Area bits.
    virtual unsigned areas() const = 0;
    virtual void activate();
    virtual void deactivate();
    // The configuration changed.
    virtual void reconfig();
    // Reloads every text after a language change.
    virtual void retranslate() = 0;
    // The engine's new current project, null when none.
    virtual void projectSwitched(Project* project);
    virtual void engineSwitched(bool current);
    // The matches in what the editor shows; flags are the project files' search flags.
    virtual QList<ProjectFile::SearchResult> find(const RegExp& pattern, unsigned flags) = 0;
    virtual void replace(const QList<ProjectFile::SearchResult>& results, const QString& text) = 0;

    Interface* interface() const { return m_interface; }
    bool isActive() const { return m_active; }
    // False while controls that wait for the editor's first showing are not made.
    bool hasControls() const { return !m_controls.waiting(); }

signals:
    // Emitted by the main window when the switcher action is shown or hidden.
    void visible(bool changed);
    // Emitted by the main window when the current file's writability may have changed.
    void writable(bool changed);

protected:
    // The controls wait for makeControls(): an editor that a start does not show costs
    // nothing until it is shown.
    void deferControls() { m_controls.defer(); }
    // Makes the waiting controls (createControls()) and has the interface lay them into the
    // editor's panel; false when none were waiting.
    bool makeControls() { return m_controls.make(*this, &Editor::createControls, m_interface); }
    // Declares the controls that wait; nothing here.
    virtual void createControls();

    Interface* m_interface;
    bool m_active = false;

private:
    WaitingControls m_controls;
};

} // namespace KV
