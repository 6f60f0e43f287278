#pragma once

#include "nodes/mgroup.h"

#include <QList>

class MSubGroup;

// A definition block ([Statedef n], [SceneDef]): it owns the sub-blocks of its family that
// follow it. In the outline its children are those sub-blocks, not its own parameter
// lines.
class MGroupDef : public MGroup
{
public:
    MGroupDef(const QTextBlock& block, KV::CodeNode* preceding, quint32 key, const char* langPrefix,
              bool hasNumber, int number);
    // Hands the sub-blocks to the definition of the same family above, or frees them.
    ~MGroupDef() override;

    const QList<MSubGroup*>& subGroups() const { return m_subGroups; }

    unsigned childCount() const override;
    int childIndex(KV::CodeNode* node) const override;
    KV::CodeNode* childAt(unsigned int row) const override;
    void insertChild(KV::CodeNode* node, unsigned int index) override;
    void removeChild(KV::CodeNode* node) override;
    void beginInsert(const KV::ParentCode* parent, int row) override;
    void endInsert() override;
    void beginRemove(const KV::ParentCode* parent, int row) override;
    void endRemove() override;

    // Writes a new sub-block of `type` (from its template for a state definition) before
    // the sub-block at `index`, or after the last one; the sub-block at that index
    // afterwards (the last one past the end), or null.
    virtual MSubGroup* insertGroup(unsigned int index, const QString& name, const QString& type);
    MSubGroup* addGroup(const QString& name, const QString& type);
    // Deletes the lines of the sub-block at `index`, its naming comment included.
    void removeGroup(unsigned int index);

private:
    // The row a parameter line of this block takes in the value list, by line order.
    unsigned valueRow(KV::CodeNode* node) const;
    void handOverSubGroups();
    void handOverValues();
    QString templateText(const QString& name, const QString& type) const;
    QString minimalBlock(const QString& name, const QString& type) const;

    QList<MSubGroup*> m_subGroups;
    bool m_valueMode = false;
};
