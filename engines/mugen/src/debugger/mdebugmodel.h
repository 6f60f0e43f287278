#pragma once

#include "mugenglobal.h"

#include "debugger/mdebugmirrors.h"
#include "debugger/mdebugparent.h"

#include "kv/engineapi/variablesmodel.h"

#include <QSet>
#include <QStack>
#include <QStringList>

class MDebugValue;

// The emulator's variables model and the root of the debug value tree: it turns the tree's
// notifications into the item model's signals and finds values by their dotted names. Under
// a player reference it shows mirrors of the named player's rows (MDebugMirror), which
// follow the player's rows and values and go before the rows they show.
class MDebugModel : public KV::VariablesModel, public MDebugParent
{
    Q_OBJECT
public:
    // A top-level node and the path component its values' names begin with.
    struct TopLevelNode
    {
        MDebugChild* node;
        QString name;
    };

    explicit MDebugModel(QObject* parent = nullptr);
    ~MDebugModel() override;

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& index) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    // Passes an edit of a value to its setValue and answers what that said.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    KV::Variable* variable(const QModelIndex& index) const override;

    QString itemName(int row) const override;
    bool isEmulator() const override { return m_mode == 1; }
    // Makes the top-level rows in one insertion and populates them.
    void populate(const PopulateData* data, int first, int count) override;
    void beginInsert(MDebugParent* node, int first, int last) override;
    void endInsert() override;
    void beginRemove(MDebugParent* node, int first, int last) override;
    void endRemove() override;
    void changed(MDebugChild* child) override;
    // Removes the mirrors under the reference and its mirrors, then inserts the target's.
    void retarget(MDebugProxyParent* proxy, MDebugParent* target) override;

    // Empties the tree in one removal.
    void finish();
    // The live value of that dotted name, or null (parent nodes included).
    KV::Variable* variable(const QString& name) const;
    KV::Variable* findValueByName(const QString& name, const MDebugParent* parent) const;
    static MDebugValue* findValue(const MDebugChild* node, const MDebugParent* parent);
    // The index of a tree node; invalid for the root.
    QModelIndex nodeIndex(const MDebugParent* node) const;

protected:
    // The top-level rows, with this model as their parent. Each family of the tree adds its
    // node here as it lands.
    virtual QList<TopLevelNode> createTopLevelNodes();

private:
    MDebugChild* nodeOf(const QModelIndex& index) const;
    // The tree node a row shows: a mirror's source, else the row's own node.
    MDebugChild* shownNodeOf(const QModelIndex& index) const;
    // The rows under an index: a mirror's (for a reference, its own mirror's) or a node's.
    struct Rows
    {
        const std::vector<std::unique_ptr<MDebugMirror>>* mirrors = nullptr;
        const QList<MDebugChild*>* nodes = nullptr;
        int count() const { return mirrors ? int(mirrors->size()) : nodes ? nodes->size() : 0; }
    };
    Rows rowsUnder(const QModelIndex& parent) const;
    QModelIndex mirrorIndex(const MDebugMirror* mirror, int column) const;
    // The index under which a mirror's rows stand.
    QModelIndex hostIndex(const MDebugMirror* host) const;
    // Removes every mirror that shows a node of the rows first to last of node, or one
    // below them, each removal announced; before those rows go.
    void removeMirrorsOf(const MDebugParent* node, int first, int last);
    void removeMirrorRows(MDebugMirror* host, int first, int last);
    KV::Variable* findValueByName(const QString& name, const MDebugParent* parent, int prefixLength) const;
    // The value named name in or at the child whose dotted name is name's first length characters.
    KV::Variable* findChildByName(const QString& name, MDebugChild* child, int length) const;
    QVariant valueCell(MDebugChild* node) const;

    QStringList m_topLevelNames;
    int m_mode = 1;
    mutable MDebugMirrors m_mirrors;
    // The references that name a player.
    QSet<MDebugProxyParent*> m_targeted;
    // Per open insertion: the mirrors built from its node, which follow it at its end.
    struct Insertion
    {
        const MDebugParent* node;
        int first;
        int last;
        QList<MDebugMirror*> followers;
    };
    QStack<Insertion> m_insertions;
};
