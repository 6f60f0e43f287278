#pragma once

#include "kv/propertyedit/propertyvalueedit.h"

namespace KV {

// A spin box; reads and emits an int. Options "minimum" and "maximum".
class KV_EXPORT IntValueEdit : public PropertyValueEdit
{
    Q_OBJECT
public:
    void setValue(QWidget* widget, const QVariant& value) const override;
    QWidget* createWidget(QWidget* parent, const QMap<QString, QVariant>& options) override;

private slots:
    void changed(int value);
};

} // namespace KV
