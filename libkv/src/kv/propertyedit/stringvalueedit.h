#pragma once

#include "kv/propertyedit/propertyvalueedit.h"

class QValidator;

namespace KV {

// A line edit; reads and emits its text. Options "validator" (a regular expression the
// whole text must match) and "mask" (an input mask).
class KV_EXPORT StringValueEdit : public PropertyValueEdit
{
    Q_OBJECT
public:
    void setValue(QWidget* widget, const QVariant& value) const override;
    QWidget* createWidget(QWidget* parent, const QMap<QString, QVariant>& options) override;

    // The validator the option "validator" names, a child of `parent`; null without one.
    static QValidator* validator(const QMap<QString, QVariant>& options, QObject* parent);

private slots:
    void changed(const QString& value);
};

} // namespace KV
