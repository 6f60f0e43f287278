#pragma once

#include "kv/propertyedit/propertyvalueedit.h"

namespace KV {

// A file browse edit; reads and emits the path. Options "filter", "baseArchive" and "basePath".
class KV_EXPORT FileValueEdit : public PropertyValueEdit
{
    Q_OBJECT
public:
    void setValue(QWidget* widget, const QVariant& value) const override;
    QWidget* createWidget(QWidget* parent, const QMap<QString, QVariant>& options) override;

private slots:
    void changed(const QString& value);
};

} // namespace KV
