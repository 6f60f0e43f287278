#pragma once

#include <QModelIndex>

class QAbstractItemModel;
class QString;

namespace KVTest {

// The child of `parent` whose display text in column 0 is `name`, or an invalid index.
QModelIndex rowNamed(const QAbstractItemModel& model, const QModelIndex& parent, const QString& name);

} // namespace KVTest
