#pragma once

#include "kv/propertyedit/propertyvalueedit.h"

namespace KV {

// A check box; reads and emits a bool.
class KV_EXPORT BoolValueEdit : public PropertyValueEdit
{
    Q_OBJECT
public:
    void setValue(QWidget* widget, const QVariant& value) const override;
    QWidget* createWidget(QWidget* parent, const QMap<QString, QVariant>& options) override;

private slots:
    void changed(bool checked);
};

} // namespace KV
