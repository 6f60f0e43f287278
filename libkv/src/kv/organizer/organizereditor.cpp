/*
 * Runs the pane that reorders and deletes the items of one list. setObject() gives the same list
 * to the view and to the private part, whose slots read the selected rows, work out a target and
 * pass it to up() or down(). These two move the rows inside one beginChange() and endChange()
 * pair, select them again at their new place and emit changed(). Deleting and automatic ordering
 * use the same batch and signal, but leave the selection alone.
 */
#include "organizereditor.h"

#include "kv/core/interface.h"
#include "kv/core/ktranslator.h"
#include "kv/core/names.h"
#include "kv/models/organizableobject.h"
#include "kv/organizer/organizereditor_p.h"
#include "kv/widgets/control.h"

#include <QAbstractItemView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QListView>

#include <algorithm>

namespace KV {

namespace {

// Ties one move command together: the name its action and its button share, the translator's text
// id and the slot to run.
struct MoveAction
{
    const char* name;
    unsigned textId;
    const char* slot;
};

// SLOT() makes plain strings that are looked up at run time, so renaming a slot without changing
// its entry here still compiles but no longer connects.
const MoveAction s_moveActions[] = {
    {"org_up", 277, SLOT(moveUp())},         {"org_down", 278, SLOT(moveDown())},
    {"org_up_10", 279, SLOT(moveUp10())},    {"org_down_10", 280, SLOT(moveDown10())},
    {"org_top", 281, SLOT(moveTop())},       {"org_bottom", 282, SLOT(moveBottom())},
    {"org_auto", 283, SLOT(moveAuto())},
};

} // namespace

OrganizerEditorPrivate::OrganizerEditorPrivate(Interface& interface, OrganizerEditor* editor)
    : interface(&interface), q(editor)
{
    const WidgetControl head =
        WidgetControl::make(Control::ListView, this, SLOT(itemDblClick(QModelIndex)));
    view = qobject_cast<QAbstractItemView*>(interface.control(
        QStringLiteral("org_list"), WidgetControl::ListView::make(head, 0, true, true).declaration()));
    // The filter brings the view's key presses to eventFilter(), where Delete is handled.
    if (view)
        view->installEventFilter(this);
    for (const MoveAction& entry : s_moveActions) {
        const QString name = QLatin1String(entry.name);
        QAction* action = interface.action(nullptr, name, KTranslator::instance(), entry.textId, false, this,
                                           entry.slot, SIGNAL(enabled(bool)), true);
        interface.control(name, Control::actionButton(action));
    }
}

void OrganizerEditorPrivate::updateEnabled()
{
    const bool shown = interface->option(QLatin1String(Names::showOrganizer), QVariant()).toBool();
    emit enabled(shown && object && object->rowCount() > 0);
}

QList<int> OrganizerEditorPrivate::selectedRows() const
{
    QList<int> rows;
    if (!view || !view->selectionModel())
        return rows;
    for (const QModelIndex& index : view->selectionModel()->selectedRows(0))
        rows << index.row();
    // The selection model promises no order, while up(), down() and deleteSelected() rely on
    // ascending rows.
    std::sort(rows.begin(), rows.end());
    return rows;
}

// Selects `count` adjacent rows from `first` on and scrolls to `visible`, the edge towards which
// the block was moved.
void OrganizerEditorPrivate::selectRows(int first, int count, int visible)
{
    if (!view || !object || !view->selectionModel())
        return;
    QItemSelection selection(object->index(first), object->index(first + count - 1));
    view->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    view->scrollTo(object->index(visible));
}

// `first` must not lie below the topmost selected row. Working from the top, each move changes
// only rows between its target and its source, so the rows still waiting keep their numbers. Rows
// 2 and 5 with `first` 1 give move(2, 1) and move(5, 2), which also closes the gap between them.
void OrganizerEditorPrivate::up(int first)
{
    const QList<int> rows = selectedRows();
    if (rows.isEmpty() || !object)
        return;
    object->beginChange();
    for (int i = 0; i < rows.size(); ++i)
        if (rows.at(i) != first + i)
            object->move(unsigned(rows.at(i)), unsigned(first + i));
    object->endChange();
    selectRows(first, rows.size(), first);
    emit q->changed();
}

// The mirror of up(): `last` must not lie above the lowest selected row, and the work starts at
// the bottom so that waiting rows keep their numbers. Rows 2 and 5 with `last` 6 give move(5, 6)
// and move(2, 5).
void OrganizerEditorPrivate::down(int last)
{
    const QList<int> rows = selectedRows();
    if (rows.isEmpty() || !object)
        return;
    const int n = rows.size();
    object->beginChange();
    for (int i = n - 1; i >= 0; --i) {
        const int target = last - (n - 1 - i);
        if (rows.at(i) != target)
            object->move(unsigned(rows.at(i)), unsigned(target));
    }
    object->endChange();
    selectRows(last - n + 1, n, last);
    emit q->changed();
}

void OrganizerEditorPrivate::itemDblClick(const QModelIndex& index)
{
    emit q->itemClicked(index.row());
}

void OrganizerEditorPrivate::moveUp()
{
    const QList<int> rows = selectedRows();
    // With row 0 selected nothing moves, not even the other selected rows.
    if (!rows.isEmpty() && rows.first() > 0)
        up(rows.first() - 1);
}

void OrganizerEditorPrivate::moveDown()
{
    const QList<int> rows = selectedRows();
    if (!rows.isEmpty() && object && rows.last() + 1 < object->rowCount())
        down(rows.last() + 1);
}

void OrganizerEditorPrivate::moveUp10()
{
    const QList<int> rows = selectedRows();
    // Near the top the step is cut short: rows 4 and 6 go to 0 and 1.
    if (!rows.isEmpty())
        up(std::max(rows.first() - 10, 0));
}

void OrganizerEditorPrivate::moveDown10()
{
    const QList<int> rows = selectedRows();
    // The step ends at the last row: in a list of 12, a selection ending at row 7 goes to 11
    // instead of 17.
    if (!rows.isEmpty() && object)
        down(std::min(rows.last() + 10, object->rowCount() - 1));
}

void OrganizerEditorPrivate::moveTop()
{
    // An empty selection or a missing list is dealt with in up().
    up(0);
}

void OrganizerEditorPrivate::moveBottom()
{
    if (object)
        down(object->rowCount() - 1);
}

// An insertion sort by the list's own order.
void OrganizerEditorPrivate::moveAuto()
{
    if (!object)
        return;
    object->beginChange();
    for (int i = 1; i < object->rowCount(); ++i)
        for (int j = 0; j < i; ++j)
            if (object->compare(unsigned(i), unsigned(j)) < 0) {
                object->move(unsigned(i), unsigned(j));
                // Row i now holds another item, so comparing on would be wrong. Rows 0 to i - 1
                // are already in order, and as only a strictly smaller item moves, equal ones keep
                // their sequence.
                break;
            }
    object->endChange();
    emit q->changed();
}

// Needs a list, which eventFilter() checks first. The result tells whether the key press is used
// up: after a refusal it goes on to the view.
bool OrganizerEditorPrivate::deleteSelected()
{
    const Interface::Button answer =
        interface->ask(Interface::Question, OrganizerEditor::tr("Delete"),
                       OrganizerEditor::tr("Do you really want to delete the selected item(s)?"),
                       Interface::Yes | Interface::No, Interface::Yes);
    if (answer != Interface::Yes)
        return false;
    const QList<int> rows = selectedRows();
    object->beginChange();
    // Removing from the bottom up leaves the numbers of the remaining selected rows valid.
    for (auto row = rows.crbegin(); row != rows.crend(); ++row)
        object->remove(unsigned(*row));
    object->endChange();
    emit q->changed();
    return true;
}

bool OrganizerEditorPrivate::eventFilter(QObject* watched, QEvent* event)
{
    // The view is looked at last: a view being destroyed still sends events here.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete && object
        && watched == view)
        return deleteSelected();
    return QObject::eventFilter(watched, event);
}

OrganizerEditor::OrganizerEditor(Interface& interface) : d(new OrganizerEditorPrivate(interface, this))
{
}

OrganizerEditor* OrganizerEditor::of(Interface* interface)
{
    return interface ? qobject_cast<OrganizerEditor*>(interface->defaultExtraEditor(Interface::ExtraEditorOrganizer))
                     : nullptr;
}

OrganizerEditor::~OrganizerEditor() = default;

const char* OrganizerEditor::name() const
{
    return "organizer";
}

QString OrganizerEditor::displayName() const
{
    return KTranslator::instance()->trText(276);
}

bool OrganizerEditor::isModified() const
{
    // Moves and removals go straight into the list given to setObject(), so the pane holds nothing
    // of its own to save.
    return false;
}

void OrganizerEditor::activate()
{
    ExtraEditor::activate();
    QAbstractItemView* view = d->view;
    if (!view)
        return;
    if (auto* list = qobject_cast<QListView*>(view))
        list->setMovement(QListView::Snap);
    view->setDefaultDropAction(Qt::MoveAction);
    // Only drags that start in this view are taken, so the dragged row numbers belong to the list
    // shown.
    view->setDragDropMode(QAbstractItemView::InternalMove);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Without overwriting, a drop is aimed between rows instead of replacing the one below the
    // cursor.
    view->setDragDropOverwriteMode(false);
    view->setDragEnabled(true);
    view->setAcceptDrops(true);
}

void OrganizerEditor::deactivate()
{
    ExtraEditor::deactivate();
    // The list is not owned and may go away while the pane is inactive, so both references to it
    // are dropped; setObject() has to supply it again.
    d->object = nullptr;
    if (d->view)
        d->view->setModel(nullptr);
    d->updateEnabled();
}

void OrganizerEditor::release()
{
}

void OrganizerEditor::setObject(OrganizableObject* object)
{
    // The pointer and the view's model must change together, because the slots use row numbers
    // from the view as indexes into `object`.
    d->object = object;
    if (d->view)
        d->view->setModel(object);
    d->updateEnabled();
}

OrganizableObject* OrganizerEditor::object() const
{
    return d->object;
}

} // namespace KV
