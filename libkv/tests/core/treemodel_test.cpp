/*
 * Declares a tree model with just the five overrides Qt leaves abstract, then checks that run-time
 * casts see it both as the library's item model and as Qt's own.
 */
#include "kv/models/treemodel.h"

#include <gtest/gtest.h>

// Subclasses of the tree model base are item models that Qt's casts recognise.
TEST(TreeModel, IsAnItemModel)
{
    struct Empty : KV::TreeModel
    {
        QModelIndex index(int, int, const QModelIndex&) const override { return {}; }
        QModelIndex parent(const QModelIndex&) const override { return {}; }
        int rowCount(const QModelIndex&) const override { return 0; }
        int columnCount(const QModelIndex&) const override { return 1; }
        QVariant data(const QModelIndex&, int) const override { return {}; }
    } model;
    // Going through a plain QObject makes both casts rely on the meta-object chain, not on the
    // static type.
    QObject* object = &model;
    EXPECT_NE(qobject_cast<KV::ItemModel*>(object), nullptr);
    EXPECT_NE(qobject_cast<QAbstractItemModel*>(object), nullptr);
}
