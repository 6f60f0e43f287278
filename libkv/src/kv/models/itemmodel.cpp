/*
 * Gives the abstract item-model base its constructor and its out-of-line destructor.
 */
#include "itemmodel.h"

namespace KV {

ItemModel::ItemModel(QObject* parent) : QAbstractItemModel(parent) {}

ItemModel::~ItemModel() = default;

} // namespace KV
