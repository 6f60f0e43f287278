/*
 * Lays out the components of a compound value as coloured boxes, each with a label and, once
 * setItemWidget() is called, a value widget after it. The boxes live in one grid, and setFolded()
 * moves them between a row and a column. An event filter on each value widget keeps the width of
 * spin boxes fitted to their current style and font.
 */
#include "multivaluewidget.h"

#include "kv/models/propertyvalueedittranslator.h"
#include "kv/propertyedit/propertyvalueedit.h"

#include <QAbstractSpinBox>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QStyleOption>

namespace KV {

namespace {

// One colour per box, so the limit of four in the constructor must not exceed this table.
constexpr const char* s_colors[] = {"F00", "008000", "00F", "C86400"};

} // namespace

MultiValueWidget::MultiValueWidget(unsigned count, QWidget* parent)
    : QWidget(parent)
{
    const unsigned n = qMin(count, 4u);
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    for (unsigned i = 0; i < n; ++i) {
        auto* box = new QWidget(this);
        box->setObjectName(QStringLiteral("BL"));
        // The #BL selector keeps the background and border off the value widget inside the box;
        // the white text reaches labels only.
        box->setStyleSheet(QStringLiteral("QWidget#BL { border: none; border-radius: 3px; background: #%1; } "
                                          "QWidget#BL QLabel { color: #FFF; }")
                               .arg(QLatin1String(s_colors[i])));
        auto* label = new QLabel(box);
        label->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
        auto* row = new QHBoxLayout(box);
        row->setContentsMargins(2, 0, 0, 0);
        row->setSpacing(2);
        // The label must be the first layout item, since itemWidget() looks for the value widget
        // at position 1.
        row->addWidget(label);
        m_items.append({box, label});
    }
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // m_folded starts false, so this call passes the early return and places the boxes in the grid
    // for the first time. The editor's properties are not set yet, so no labels are translated
    // here.
    setFolded(true);
}

void MultiValueWidget::setFolded(bool folded)
{
    if (folded == m_folded)
        return;
    // Set before retranslate(), so that code reading isFolded() there sees the new state.
    m_folded = folded;
    auto* translator =
        static_cast<PropertyValueEditTranslator*>(property(PropertyValueEdit::translatorProperty).value<void*>());
    auto* edit = static_cast<PropertyValueEdit*>(property(PropertyValueEdit::editProperty).value<void*>());
    // Both pointers come from dynamic properties and are null when these are not set; the labels
    // then stay as they are.
    if (translator && edit)
        edit->retranslate(this, *translator);
    auto* grid = static_cast<QGridLayout*>(layout());
    grid->setSpacing(folded ? 2 : 4);
    for (int i = 0; i < m_items.size(); ++i) {
        // Taken out before being added again, so the grid holds one entry per box. Box 2 sits at
        // row 0, column 2 when folded and at row 2, column 0 when not.
        grid->removeWidget(m_items[i].container);
        grid->addWidget(m_items[i].container, folded ? 0 : i, folded ? i : 0);
    }
}

void MultiValueWidget::setItemWidget(unsigned index, QWidget* widget)
{
    if (index >= count())
        return;
    widget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // The style (a style sheet's padding) is known once the component is polished.
    widget->installEventFilter(this);
    fitComponent(widget);
    setMinimumHeight(widget->sizeHint().height());
    // Appended after the label, and reparented to the box, which then owns it. Meant to be called
    // once per box: a second widget would land at position 2, where itemWidget() does not look.
    m_items[int(index)].container->layout()->addWidget(widget);
}

bool MultiValueWidget::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    // The filter is installed on value widgets only, which makes the cast valid. The event is not
    // consumed, so the component still handles it itself.
    if (type == QEvent::Polish || type == QEvent::StyleChange || type == QEvent::FontChange)
        fitComponent(static_cast<QWidget*>(watched));
    return QWidget::eventFilter(watched, event);
}

void MultiValueWidget::fitComponent(QWidget* component)
{
    const auto* spin = qobject_cast<const QAbstractSpinBox*>(component);
    if (!spin)
        return;
    const QFontMetrics metrics = spin->fontMetrics();
    const bool reals = qobject_cast<const QDoubleSpinBox*>(spin);
    // The sample text sets the width, whatever the range: a sign, four digits and six decimals for
    // reals, a sign and six digits for integers. Longer values can still be entered but may not
    // show in full.
    const QString sample = reals ? QStringLiteral("-0000.000000 ") : QStringLiteral("-000000 ");
    QStyleOptionSpinBox option;
    option.initFrom(spin);
    option.buttonSymbols = spin->buttonSymbols();
    option.frame = spin->hasFrame();
    option.subControls = QStyle::SC_SpinBoxFrame | QStyle::SC_SpinBoxEditField | QStyle::SC_SpinBoxUp
                         | QStyle::SC_SpinBoxDown;
    // As QAbstractSpinBox measures its own hint: the text and room for the cursor.
    const QSize content(metrics.horizontalAdvance(sample) + 2, metrics.height());
    component->setMaximumWidth(spin->style()->sizeFromContents(QStyle::CT_SpinBox, &option, content, spin).width());
}

QWidget* MultiValueWidget::itemWidget(unsigned index) const
{
    if (index >= count())
        return nullptr;
    // Null while the box holds only its label.
    QLayoutItem* item = m_items[int(index)].container->layout()->itemAt(1);
    return item ? item->widget() : nullptr;
}

QLabel* MultiValueWidget::itemLabel(unsigned index) const
{
    return index < count() ? m_items[int(index)].label : nullptr;
}

} // namespace KV
