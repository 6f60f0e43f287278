#pragma once

#include <QObject>
#include <QPointer>

class QAbstractItemView;
class QModelIndex;

namespace KV {

class Interface;
class OrganizableObject;
class OrganizerEditor;

class OrganizerEditorPrivate : public QObject
{
    Q_OBJECT
public:
    OrganizerEditorPrivate(Interface& interface, OrganizerEditor* editor);

    // Emits enabled(): the option is on and the list has items.
    void updateEnabled();
    // Moves the selected rows, in order, to start at `first` (up) or end at `last` (down).
    void up(int first);
    void down(int last);
    // The selected rows of the first column, ascending.
    QList<int> selectedRows() const;
    void selectRows(int first, int count, int visible);

    bool eventFilter(QObject* watched, QEvent* event) override;

    Interface* interface;
    OrganizerEditor* q;
    OrganizableObject* object = nullptr;
    // Owned by the window's controls.
    QPointer<QAbstractItemView> view;

public slots:
    void itemDblClick(const QModelIndex& index);
    void moveUp();
    void moveDown();
    void moveUp10();
    void moveDown10();
    void moveTop();
    void moveBottom();
    void moveAuto();

signals:
    void enabled(bool on);

private:
    bool deleteSelected();
};

} // namespace KV
