/*
 * Shows a variables model in a tree view and turns its context menu into requests for the debug
 * session. contextMenu remembers the row under the pointer, and the menu's slots then emit signals
 * about that row. setModel swaps the model as a run stops, goes on or ends, and carries the column
 * widths across the change.
 */
#include "debugeditor.h"

#include "debugger/debugvaluedelegate.h"

#include "kv/core/interface.h"
#include "kv/engineapi/variablesmodel.h"
#include "kv/widgets/control.h"
#include "kv/widgets/menu.h"

#include <QHeaderView>
#include <QTreeView>

namespace KVS {

DebugEditor::DebugEditor(KV::Interface& application, const KV::Translator* texts)
{
    m_interface = &application;
    const KV::WidgetControl tree = KV::WidgetControl::make(KV::Control::TreeView);
    m_view = qobject_cast<QTreeView*>(application.control(QStringLiteral("debug_variables"), tree.declaration()));
    // Without the view there is no menu either; setModel and watch check for it before they use
    // it.
    if (!m_view)
        return;
    m_view->setHeaderHidden(false);
    m_view->setItemDelegate(new DebugValueDelegate(m_view));
    m_view->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_view, &QWidget::customContextMenuRequested, this, &DebugEditor::contextMenu);
    m_menu = new KV::Menu(m_view);
    static const char* const allowAll[] = {nullptr};
    const struct
    {
        const char* name;
        unsigned textId;
        const char* slot;
    } actions[] = {
        {"debug_data_watch1", 84, SLOT(watch1())},
        {"debug_data_watch2", 85, SLOT(watch2())},
        {"debug_data_breakpoint", 77, SLOT(addDataBrk())},
    };
    // The slots are given as text and looked up at run time, so renaming one means changing the
    // table too. An action that could not be made is left out of the menu.
    for (const auto& a : actions) {
        if (QAction* entry = application.action(allowAll, QString::fromLatin1(a.name), texts, a.textId, false, this,
                                                a.slot, nullptr, true))
            m_menu->addAction(entry);
    }
}

DebugEditor::~DebugEditor() = default;

QString DebugEditor::displayName() const
{
    return tr("Debug");
}

void DebugEditor::setModel(KV::VariablesModel* model)
{
    // The remembered index belongs to the model that is leaving and must not be used with the next
    // one.
    m_selected = QModelIndex();
    if (!m_view)
        return;
    QHeaderView* header = m_view->header();
    // Widths are read while the old model still gives the header its columns. Setting null saves
    // them as well, and the next model finds no old one here, so the saved widths survive the gap.
    if (m_view->model()) {
        m_widths.clear();
        for (int column = 0; column < header->count(); ++column)
            m_widths << header->sectionSize(column);
    }
    m_view->setModel(model);
    if (!model)
        return;
    if (m_widths.isEmpty()) {
        // The names are shown whole the first time; the user's widths are kept after that.
        m_view->resizeColumnToContents(KV::VariablesModel::NameColumn);
        return;
    }
    for (int column = 0; column < m_widths.size() && column < header->count(); ++column)
        header->resizeSection(column, m_widths.at(column));
}

void DebugEditor::contextMenu(const QPoint& point)
{
    // The request's point is in viewport coordinates, which is what indexAt expects and why the
    // viewport maps it to the screen.
    m_selected = m_view->indexAt(point);
    if (m_selected.isValid() && m_menu)
        m_menu->popup(m_view->viewport()->mapToGlobal(point));
}

void DebugEditor::watch(int view)
{
    auto* model = m_view ? qobject_cast<KV::VariablesModel*>(m_view->model()) : nullptr;
    KV::Variable* variable = model && m_selected.isValid() ? model->variable(m_selected) : nullptr;
    if (!variable)
        return;
    // The click may have been on another column, so value and type are fetched from the same row
    // under the same parent.
    const QModelIndex cell = model->index(m_selected.row(), KV::VariablesModel::ValueColumn, m_selected.parent());
    const QString type =
        model->index(m_selected.row(), KV::VariablesModel::TypeColumn, m_selected.parent()).data().toString();
    emit watchRequested(view, variable, cell, type);
}

void DebugEditor::watch1()
{
    watch(0);
}

void DebugEditor::watch2()
{
    watch(1);
}

void DebugEditor::addDataBrk()
{
    if (m_selected.isValid())
        emit dataBreakpointRequested(m_selected.internalId());
}

} // namespace KVS
