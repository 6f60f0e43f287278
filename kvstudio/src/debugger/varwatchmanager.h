#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QPersistentModelIndex>
#include <QPointer>

namespace KV {
class BasicDebugger;
class Variable;
} // namespace KV

namespace KVS {

// A list of watched debugger variables: name, value and type; a variable that goes away
// shows "---" until a variable of its name is found again.
class VarWatchManager : public QAbstractListModel
{
    Q_OBJECT
public:
    struct Var
    {
        KV::Variable* variable = nullptr;
        // The variable's value cell in its variables model, followed through row moves;
        // found anew whenever the variable is.
        QPersistentModelIndex index;
        QString name;
        QString type;
    };

    using QAbstractListModel::QAbstractListModel;
    ~VarWatchManager() override;

    void add(KV::Variable* variable, const QModelIndex& index, const QString& type);
    // Nothing for a row past the list.
    void remove(unsigned row);
    void clear();
    // Finds the variables that went away again by their names.
    void regenerate(KV::BasicDebugger* debugger);
    // The row of the variable, -1 when not watched.
    int varIndex(KV::Variable* variable) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

public slots:
    void varChanged();
    void varDestroyed(QObject* object);

private:
    void watch(KV::Variable* variable);
    void refreshValue(int row);

    QList<Var> m_vars;
};

} // namespace KVS
