/*
 * Provides a small list model of single letters for the organizer tests. Moves and removals change
 * the letters between the model's begin and end calls and then emit changed and modified.
 * Requested moves and open batches are recorded, so a test can check the calls as well as the
 * result.
 */
#pragma once

#include "kv/models/organizableobject.h"

#include <QList>
#include <QPair>
#include <QStringList>

// A list of letters that reports its changes the way the archives do.
class LetterList : public KV::OrganizableObject
{
public:
    explicit LetterList(const QString& letters)
    {
        for (QChar letter : letters)
            items.append(letter);
    }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : items.size();
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        return role == Qt::DisplayRole ? QVariant(items.value(index.row())) : QVariant();
    }

    void move(unsigned from, unsigned to) override
    {
        // Recorded before the range check, so refused moves show up too.
        moves.append(qMakePair(from, to));
        if (from == to || from >= unsigned(items.size()) || to >= unsigned(items.size()))
            return;
        // Qt wants the row before which the item lands, counted before the move. Moving 0 to 2 in
        // ABCD passes 3 and gives BCAD.
        beginMoveRows(QModelIndex(), int(from), int(from), QModelIndex(), int(to > from ? to + 1 : to));
        items.move(int(from), int(to));
        endMoveRows();
        emit changed(false);
        emit modified();
    }
    void beginChange() override { ++batches; }
    void endChange() override { --batches; }
    void remove(unsigned index) override
    {
        if (index >= unsigned(items.size()))
            return;
        beginRemoveRows(QModelIndex(), int(index), int(index));
        items.removeAt(int(index));
        endRemoveRows();
        emit changed(true);
        emit modified();
    }
    int compare(unsigned left, unsigned right) const override
    {
        // Equal letters give 1, not 0.
        return items.at(int(left)) < items.at(int(right)) ? -1 : 1;
    }

    QString letters() const { return items.join(QString()); }

    QStringList items;
    QList<QPair<unsigned, unsigned>> moves;
    // Back at 0 when each beginChange() has had its endChange().
    int batches = 0;
};
