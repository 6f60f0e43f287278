/*
 * Shows a list value as a row of spin boxes and reports the whole list whenever one box changes.
 * As one editor serves many widgets, the state sits in dynamic properties: a box knows its
 * container, its component number and the value it was loaded with. setValue records the loaded
 * values with signals blocked; a user's change drops the record of that box only, and changed()
 * assembles the new list from the edited value, the records and the boxes.
 */
#include "vectorvalueedit.h"

#include "kv/models/propertyvalueedittranslator.h"
#include "kv/propertyedit/floatvalueedit.h"
#include "kv/propertyedit/multivaluewidget.h"

#include <QDoubleSpinBox>
#include <QLabel>
#include <QSignalBlocker>
#include <QSpinBox>

#include <limits>

namespace KV {

namespace {

// The value a component was loaded with, until the user changes that component: the spin
// box rounds to its decimals, and an edit of another component must not write it back
// rounded.
constexpr char s_loadedProperty[] = "loaded";

// On a component's box the edit property holds the container, while on the container the same key
// holds the editor. Only a box may be passed here.
MultiValueWidget* multiValueWidget(const QObject* box)
{
    return static_cast<MultiValueWidget*>(box->property(PropertyValueEdit::editProperty).value<void*>());
}

// Invalid when the component has no box of its type.
QVariant spinValue(const QWidget* box, VectorValueEdit::ValueType type)
{
    // The loaded value wins over the box, which may show it rounded or clamped to its range.
    const QVariant loaded = box ? box->property(s_loadedProperty) : QVariant();
    if (loaded.isValid())
        return loaded;
    if (const auto* ints = qobject_cast<const QSpinBox*>(box); ints && type == VectorValueEdit::Int)
        return ints->value();
    if (const auto* reals = qobject_cast<const QDoubleSpinBox*>(box); reals && type == VectorValueEdit::Float)
        return reals->value();
    return QVariant();
}

} // namespace

VectorValueEdit::VectorValueEdit(const QVector<ValueType>& types)
    : m_types(types.mid(0, 4))
{
}

unsigned VectorValueEdit::capabilities() const
{
    return Foldable;
}

void VectorValueEdit::setFolded(QWidget* widget, bool folded) const
{
    if (auto* values = dynamic_cast<MultiValueWidget*>(widget))
        values->setFolded(folded);
}

void VectorValueEdit::setValue(QWidget* widget, const QVariant& value) const
{
    auto* values = dynamic_cast<MultiValueWidget*>(widget);
    if (!values)
        return;
    const QVariantList list = value.toList();
    for (int i = 0; i < m_types.size(); ++i) {
        QWidget* box = values->itemWidget(unsigned(i));
        // A short list is filled up with zeros: three float components loaded from [1.5] become
        // 1.5, 0 and 0. Entries beyond the last component are ignored.
        const QVariant entry = i < list.size() ? list.at(i) : QVariant();
        // Unblocked, setValue on the box would run changed(), which erases the loaded value and
        // sends the list back to the provider.
        const QSignalBlocker blocker(box);
        auto* ints = qobject_cast<QSpinBox*>(box);
        auto* reals = qobject_cast<QDoubleSpinBox*>(box);
        if (ints && m_types[i] == Int) {
            box->setProperty(s_loadedProperty, entry.toInt());
            ints->setValue(entry.toInt());
        } else if (reals && m_types[i] == Float) {
            box->setProperty(s_loadedProperty, entry.toDouble());
            reals->setValue(entry.toDouble());
        }
    }
}

QWidget* VectorValueEdit::createWidget(QWidget* parent, const QMap<QString, QVariant>& options)
{
    auto* values = new MultiValueWidget(unsigned(m_types.size()), parent);
    auto* translator =
        static_cast<PropertyValueEditTranslator*>(pointerOption(options, QLatin1String(translatorProperty), nullptr));
    if (translator)
        values->setProperty(translatorProperty, QVariant::fromValue(static_cast<void*>(translator)));
    // Cast to the base class before void, because a reader can only cast back to the exact type
    // that was stored.
    values->setProperty(editProperty, QVariant::fromValue(static_cast<void*>(static_cast<PropertyValueEdit*>(this))));
    for (int i = 0; i < m_types.size(); ++i) {
        QWidget* box = createComponent(values, i, options);
        // changed() needs both the number and the container pointer; a box lacking either has its
        // edits ignored.
        box->setObjectName(QString::number(i));
        box->setProperty(editProperty, QVariant::fromValue(static_cast<void*>(values)));
        values->setItemWidget(unsigned(i), box);
    }
    // Waits until all boxes are in place, since their tooltips are set as well.
    if (translator)
        retranslate(values, *translator);
    return values;
}

QWidget* VectorValueEdit::createComponent(QWidget* parent, int index, const QMap<QString, QVariant>& options)
{
    const QString number = QString::number(index);
    // The component's own key wins over the common one, and that over the fallback. For component
    // 1 the lower limit is looked up as "minimim1", then "minimum".
    const auto limit = [&](const char* own, const char* common, const QVariant& fallback) {
        return option(options, QLatin1String(own) + number, option(options, QLatin1String(common), fallback));
    };
    if (m_types[index] == Int) {
        auto* spin = new QSpinBox(parent);
        spin->setMinimum(limit("minimim", "minimum", std::numeric_limits<int>::min()).toInt());
        spin->setMaximum(limit("maximim", "maximum", std::numeric_limits<int>::max()).toInt());
        // Connected after the limits, which can move the value and would report a change from a
        // half-built widget.
        connect(spin, QOverload<int>::of(&QSpinBox::valueChanged), this, &VectorValueEdit::intChanged);
        return spin;
    }
    QDoubleSpinBox* spin = FloatValueEdit::createSpinBox(
        parent, limit("minimim", "minimum", -FloatValueEdit::defaultMaximum).toDouble(),
        limit("maximim", "maximum", FloatValueEdit::defaultMaximum).toDouble(), limit("step", "step", 0.1).toDouble());
    connect(spin, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this, &VectorValueEdit::floatChanged);
    return spin;
}

void VectorValueEdit::retranslate(QWidget* widget, const PropertyValueEditTranslator& translator) const
{
    auto* values = dynamic_cast<MultiValueWidget*>(widget);
    if (!values)
        return;
    for (unsigned i = 0; i < values->count(); ++i) {
        const QString name = translator.itemName(i);
        // Folded labels keep just the first letter, so "Width" shows as "W"; the tooltip has the
        // full name.
        values->itemLabel(i)->setText(values->isFolded() ? name.left(1) : name);
        if (QWidget* box = values->itemWidget(i))
            box->setToolTip(name);
    }
}

void VectorValueEdit::intChanged(int value)
{
    changed(sender(), value);
}

void VectorValueEdit::floatChanged(double value)
{
    changed(sender(), value);
}

// With [0.12345, 2.0] loaded, setting the second box to 3.0 emits [0.12345, 3.0], even if the
// first box displays fewer decimals.
void VectorValueEdit::changed(QObject* box, const QVariant& value)
{
    MultiValueWidget* values = box ? multiValueWidget(box) : nullptr;
    bool ok = false;
    const int changedIndex = box ? box->objectName().toInt(&ok) : -1;
    if (!values || !ok)
        return;
    // An invalid value removes the property, so later edits of other components read this box
    // instead of the outdated loaded value.
    box->setProperty(s_loadedProperty, QVariant());
    QVariantList list;
    for (int i = 0; i < m_types.size(); ++i)
        list.append(i == changedIndex ? value : spinValue(values->itemWidget(unsigned(i)), m_types[i]));
    // Emitted directly because emitChange would name the sender, which is the box; the provider
    // and property index are on the container.
    emit valueChanged(values, list);
}

} // namespace KV
