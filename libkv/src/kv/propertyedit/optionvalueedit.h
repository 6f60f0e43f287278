#pragma once

#include "kv/propertyedit/propertyvalueedit.h"

namespace KV {

// A combo box of fixed items; reads and emits the item index. Option "items".
class KV_EXPORT OptionValueEdit : public PropertyValueEdit
{
    Q_OBJECT
public:
    void setValue(QWidget* widget, const QVariant& value) const override;
    QWidget* createWidget(QWidget* parent, const QMap<QString, QVariant>& options) override;

private slots:
    void changed(int index);
};

} // namespace KV
