#pragma once

#include "kv/propertyedit/propertyvalueedit.h"

namespace KV {

// An editable combo box; reads and emits its edit text. Options "validator" and "items".
class KV_EXPORT StringOptionValueEdit : public PropertyValueEdit
{
    Q_OBJECT
public:
    void setValue(QWidget* widget, const QVariant& value) const override;
    QWidget* createWidget(QWidget* parent, const QMap<QString, QVariant>& options) override;

private slots:
    void changed(const QString& value);
};

} // namespace KV
