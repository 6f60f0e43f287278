#pragma once

#include "kv/propertyedit/propertyvalueedit.h"

#include <QVector>

namespace KV {

// Two to four int or double components in a multi-value widget; reads a list and emits a
// list of one entry per component. Options, per component i falling back to the common
// key: "minimim<i>" / "minimum", "maximim<i>" / "maximum", for doubles "step<i>" /
// "step"; "translator" names the components.
class KV_EXPORT VectorValueEdit : public PropertyValueEdit
{
    Q_OBJECT
public:
    enum ValueType : qint32 { Int = 0, Float = 1 };

    // At most four components; later ones are dropped.
    explicit VectorValueEdit(const QVector<ValueType>& types);

    unsigned capabilities() const override;
    void setFolded(QWidget* widget, bool folded) const override;
    void setValue(QWidget* widget, const QVariant& value) const override;
    QWidget* createWidget(QWidget* parent, const QMap<QString, QVariant>& options) override;
    void retranslate(QWidget* widget, const PropertyValueEditTranslator& translator) const override;

private slots:
    void intChanged(int value);
    void floatChanged(double value);

private:
    QWidget* createComponent(QWidget* parent, int index, const QMap<QString, QVariant>& options);
    // A component's box changed: every component's value as one list, the untouched ones
    // as they were loaded.
    void changed(QObject* box, const QVariant& value);

    QVector<ValueType> m_types;
};

} // namespace KV
