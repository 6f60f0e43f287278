#pragma once

#include "kv/propertyedit/propertyvalueedit.h"

namespace KV {

// A plain-text edit; reads and emits the whole text. Folded it is one line high without
// scroll bars, unfolded ten times that with scroll bars as needed.
class KV_EXPORT TextValueEdit : public PropertyValueEdit
{
    Q_OBJECT
public:
    unsigned capabilities() const override;
    void setFolded(QWidget* widget, bool folded) const override;
    void setValue(QWidget* widget, const QVariant& value) const override;
    QWidget* createWidget(QWidget* parent, const QMap<QString, QVariant>& options) override;

private slots:
    void changed();
};

} // namespace KV
