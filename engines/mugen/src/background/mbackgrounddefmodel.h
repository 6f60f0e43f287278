#pragma once

#include "mugenglobal.h"

#include "kv/models/organizableobject.h"

class MBackgroundDef;

// The elements of one background definition as a reorderable, checkable list: the check
// state shows or hides an element in the preview without writing text; moving and removing
// rewrite the text.
class MBackgroundDefModel : public KV::OrganizableObject
{
    Q_OBJECT
public:
    explicit MBackgroundDefModel(MBackgroundDef* definition);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

    void move(unsigned int from, unsigned int to) override;
    void beginChange() override;
    void endChange() override;
    void remove(unsigned int index) override;
    int compare(unsigned int left, unsigned int right) const override;

signals:
    void visibilityChanged(unsigned int index);

private:
    friend class MBackgroundDef;

    bool inCodeChange() const;

    MBackgroundDef* m_definition;
};
