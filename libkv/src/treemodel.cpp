/*
 * Defines the constructor and destructor out of line, without extra work.
 */
#include "treemodel.h"

namespace KV {

TreeModel::TreeModel(QObject* parent) : ItemModel(parent) {}

TreeModel::~TreeModel() = default;

} // namespace KV
