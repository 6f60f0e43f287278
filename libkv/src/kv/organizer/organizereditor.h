#pragma once

#include "kv/editor/extraeditor.h"

#include <memory>

namespace KV {

class Interface;
class OrganizableObject;
class OrganizerEditorPrivate;

// The side pane "organizer": the items of one reorderable list, moved by one or ten rows,
// to the top or bottom, into the list's own order, by drag and drop, or deleted. The
// window makes one for the whole program; file editors hand it their list.
class KV_EXPORT OrganizerEditor : public ExtraEditor
{
    Q_OBJECT
public:
    explicit OrganizerEditor(Interface& interface);
    ~OrganizerEditor() override;

    // The window's organizer; null without an interface or an organizer.
    static OrganizerEditor* of(Interface* interface);

    const char* name() const override;
    QString displayName() const override;
    bool isModified() const override;
    void activate() override;
    void deactivate() override;
    // The window owns the one organizer.
    void release() override;

    // Not owned; null shows nothing.
    void setObject(OrganizableObject* object);
    OrganizableObject* object() const;

signals:
    // Items were reordered or deleted.
    void changed();
    // The row of a double-clicked item.
    void itemClicked(int index);

private:
    friend class OrganizerEditorPrivate;
    std::unique_ptr<OrganizerEditorPrivate> d;
};

} // namespace KV
