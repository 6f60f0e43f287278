#pragma once

#include "kv/editor/extraeditor.h"
#include "kv/engineapi/variable.h"

#include <QList>
#include <QModelIndex>

#include <cstdint>

class QTreeView;

namespace KV {
class Menu;
class Translator;
class Variable;
class VariablesModel;
} // namespace KV

namespace KVS {

// The debug side panel: the debugger's variables as a tree, from whose menu a value goes
// into a watch list or gets a data breakpoint.
class DebugEditor : public KV::ExtraEditor
{
    Q_OBJECT
public:
    // Its menu's texts come from `texts`.
    DebugEditor(KV::Interface& application, const KV::Translator* texts);
    ~DebugEditor() override;

    const char* name() const override { return "debug"; }
    QString displayName() const override;
    bool isModified() const override { return false; }
    // Owned by the debug run.
    void release() override {}

    // Null shows none. The columns keep the widths they had for the last model.
    void setModel(KV::VariablesModel* model);
    QTreeView* view() const { return m_view; }
    // The row the last context-menu request was made on.
    void select(const QModelIndex& index) { m_selected = index; }

signals:
    // The selected variable for watch list 0 or 1, with its value cell and type text.
    void watchRequested(int view, KV::Variable* variable, const QModelIndex& index, const QString& type);
    void dataBreakpointRequested(std::uint64_t address);

public slots:
    void watch1();
    void watch2();
    void addDataBrk();
    void contextMenu(const QPoint& point);

private:
    void watch(int view);

    QTreeView* m_view = nullptr;
    QModelIndex m_selected;
    KV::Menu* m_menu = nullptr;
    // The column widths the user left, kept while models come and go.
    QList<int> m_widths;
};

} // namespace KVS
