#pragma once

#include "kv/core/object.h"
#include "kv/editor/waitingcontrols.h"

#include <QObject>

namespace KV {

class Interface;
class Project;

// A pane of the side panel beside the workspace (organizer, thumbnails, palettes,
// background controllers, debug).
class KV_EXPORT ExtraEditor : public QObject, public Object
{
    Q_OBJECT
public:
    // Keeps the global interface of construction time.
    ExtraEditor();

    // "organizer", "debug", "thumbnails", "palettes", "controllers".
    virtual const char* name() const = 0;
    // The translated title shown above the side panel.
    virtual QString displayName() const = 0;
    virtual bool isModified() const = 0;
    virtual void projectSwitched(Project* project);
    virtual void engineSwitched(bool current);
    virtual void activate();
    virtual void deactivate();
    // The configuration changed.
    virtual void reconfig();
    virtual void retranslate();
    // Emits modified().
    virtual void contentsChanged();

    Interface* interface() const { return m_interface; }
    bool isActive() const { return m_active; }
    // False while controls that wait for the editor's first showing are not made.
    bool hasControls() const { return !m_controls.waiting(); }

signals:
    void modified();

protected:
    // The controls wait for makeControls(): an editor that a start does not show costs
    // nothing until it is shown.
    void deferControls() { m_controls.defer(); }
    // Makes the waiting controls (createControls()) and has the interface lay them into the
    // editor's panel; false when none were waiting.
    bool makeControls() { return m_controls.make(*this, &ExtraEditor::createControls, m_interface); }
    // Declares the controls that wait; nothing here.
    virtual void createControls();

    Interface* m_interface;
    bool m_active = false;

private:
    WaitingControls m_controls;
};

} // namespace KV
