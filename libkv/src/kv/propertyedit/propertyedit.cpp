/*
 * Shows a provider's properties as rows of label and editor widget, grouped into foldable
 * sections. The editors sit in one process-wide map keyed by type name, so a row stores only its
 * widget and looks its editor up through rowEdit. setProvider tears the old rows down and populate
 * builds new ones in index order, which makes a property's index its position in m_properties as
 * well. Edits bypass the grid: the static listener receives them and finds the provider and index
 * on the widget itself. Fold buttons and sections report back through slots that identify the row
 * or section by sender().
 */
#include "propertyedit.h"

#include "kv/core/interface.h"
#include "kv/models/propertyprovider.h"
#include "kv/models/propertyvalueedittranslator.h"
#include "kv/propertyedit/boolvalueedit.h"
#include "kv/propertyedit/filevalueedit.h"
#include "kv/propertyedit/floatvalueedit.h"
#include "kv/propertyedit/intvalueedit.h"
#include "kv/propertyedit/optionvalueedit.h"
#include "kv/propertyedit/propertyedit_p.h"
#include "kv/propertyedit/stringoptionvalueedit.h"
#include "kv/propertyedit/stringvalueedit.h"
#include "kv/propertyedit/textvalueedit.h"
#include "kv/propertyedit/vectorvalueedit.h"
#include "kv/section/section.h"

#include <QCoreApplication>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace KV {

PropertyEditListener PropertyEditPrivate::m_listener;

namespace {

QToolButton* foldButton(Section* section)
{
    auto* button = new QToolButton(section);
    button->setStyleSheet(QStringLiteral("background: transparent; border: none;"));
    button->setMaximumSize(12, 12);
    return button;
}

} // namespace

PropertyEdit::PropertyEdit(QWidget* parent)
    : QWidget(parent)
    , d(new PropertyEditPrivate(this))
{
    // The "bool" entry stands for the whole default set, so later grids find it and skip the
    // registration. A custom editor for a default type has to be registered after the first grid,
    // because the defaults replace entries of the same name.
    if (!PropertyEditPrivate::editByType().contains(QStringLiteral("bool")))
        PropertyEditPrivate::registerDefaultEdits();
}

PropertyEdit::~PropertyEdit() = default;

// The connection to the listener is made here, once per editor, and not per row or grid. Each type
// needs an editor object of its own, since unregisterAll deletes one object per map entry.
void PropertyEdit::registerValueEdit(const QString& type, PropertyValueEdit* edit)
{
    QObject::connect(edit, &PropertyValueEdit::valueChanged, &PropertyEditPrivate::m_listener,
                     &PropertyEditListener::valueChanged);
    QMap<QString, PropertyValueEdit*>& edits = PropertyEditPrivate::editByType();
    // Tested before the insert, as the map is never empty after it. The cleanup then runs when the
    // application object is destroyed.
    if (edits.isEmpty())
        qAddPostRoutine(&PropertyEditPrivate::unregisterAll);
    // Read before the insert overwrites the entry; null when the type is new.
    PropertyValueEdit* replaced = edits.value(type);
    edits.insert(type, edit);
    // Registering the same object again for its type must not delete the editor just stored.
    if (replaced != edit)
        delete replaced;
}

void PropertyEdit::setProvider(PropertyProvider* provider)
{
    // The same provider keeps its widgets, and with them the fold states of rows and sections.
    if (provider == d->m_provider) {
        d->reloadValues();
        return;
    }
    // The old layout has to be gone before populate installs another, because a widget accepts a
    // new layout only while it has none.
    d->reset();
    d->m_provider = provider;
    d->populate();
}

void PropertyEdit::setPropertyEnabled(unsigned index, bool enabled)
{
    // A non-null editor also proves that the index is in range and the row has a widget, so at()
    // needs no further check.
    if (PropertyValueEdit* edit = d->rowEdit(index))
        edit->setEnabled(d->m_properties.at(int(index)).widget, enabled);
}

void PropertyEdit::propertyChanged(unsigned index)
{
    if (PropertyValueEdit* edit = d->rowEdit(index))
        edit->setValue(d->m_properties.at(int(index)).widget, d->m_provider->value(index));
}

void PropertyEdit::updateNameStrings()
{
    d->updateNameString();
}

PropertyEditPrivate::PropertyEditPrivate(PropertyEdit* edit)
    : m_edit(edit)
{
}

QMap<QString, PropertyValueEdit*>& PropertyEditPrivate::editByType()
{
    // Created on first use, so an editor can be registered during static initialisation regardless
    // of the order of source files.
    static QMap<QString, PropertyValueEdit*> s_map;
    return s_map;
}

void PropertyEditPrivate::unregisterAll()
{
    QMap<QString, PropertyValueEdit*>& edits = editByType();
    qDeleteAll(edits);
    // Without this, rowEdit could return pointers to the deleted editors.
    edits.clear();
}

// The strings are matched exactly against the provider's type(index). For the vectors the length
// of the type list sets the number of boxes: "int3" passes three entries and gets three int boxes.
void PropertyEditPrivate::registerDefaultEdits()
{
    using Types = QVector<VectorValueEdit::ValueType>;
    const VectorValueEdit::ValueType i = VectorValueEdit::Int;
    const VectorValueEdit::ValueType f = VectorValueEdit::Float;
    PropertyEdit::registerValueEdit(QStringLiteral("bool"), new BoolValueEdit);
    PropertyEdit::registerValueEdit(QStringLiteral("int"), new IntValueEdit);
    PropertyEdit::registerValueEdit(QStringLiteral("float"), new FloatValueEdit);
    PropertyEdit::registerValueEdit(QStringLiteral("int2"), new VectorValueEdit(Types{i, i}));
    PropertyEdit::registerValueEdit(QStringLiteral("int3"), new VectorValueEdit(Types{i, i, i}));
    PropertyEdit::registerValueEdit(QStringLiteral("int4"), new VectorValueEdit(Types{i, i, i, i}));
    PropertyEdit::registerValueEdit(QStringLiteral("float2"), new VectorValueEdit(Types{f, f}));
    PropertyEdit::registerValueEdit(QStringLiteral("float3"), new VectorValueEdit(Types{f, f, f}));
    PropertyEdit::registerValueEdit(QStringLiteral("float4"), new VectorValueEdit(Types{f, f, f, f}));
    PropertyEdit::registerValueEdit(QStringLiteral("file"), new FileValueEdit);
    PropertyEdit::registerValueEdit(QStringLiteral("text"), new TextValueEdit);
    PropertyEdit::registerValueEdit(QStringLiteral("string"), new StringValueEdit);
    PropertyEdit::registerValueEdit(QStringLiteral("option"), new OptionValueEdit);
    PropertyEdit::registerValueEdit(QStringLiteral("stroption"), new StringOptionValueEdit);
}

PropertyValueEdit* PropertyEditPrivate::rowEdit(unsigned index) const
{
    // A row built without a widget counts as having no editor, even if one for its type was
    // registered later. The type is asked from the provider on each call, so it must not change
    // between builds, or the widget would meet an editor that did not create it.
    if (!m_provider || index >= unsigned(m_properties.size()) || !m_properties.at(int(index)).widget)
        return nullptr;
    return editByType().value(m_provider->type(index));
}

void PropertyEditPrivate::populate()
{
    if (!m_properties.isEmpty())
        reset();
    auto* box = new QVBoxLayout(m_edit);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(8);
    // Without a provider the grid is just an empty layout, which the next reset deletes.
    if (!m_provider)
        return;
    Section* section = nullptr;
    QGridLayout* grid = nullptr;
    QString category;
    int row = 0;
    for (unsigned index = 0; index < m_provider->count(); ++index) {
        const QString current = m_provider->category(index);
        // Only neighbouring properties are compared. Categories A, A, B, A give three sections
        // with grid rows 0 and 1, then 0, then 0, so a provider has to list the properties of a
        // category together to get one section for it.
        if (!section || current != category) {
            if (section)
                section->setContentLayout(grid);
            // Overwrites grid, so the finished one must already have been handed to its section;
            // the last one is handed over after the loop.
            section = addSection(current, grid);
            category = current;
            row = 0;
        }
        addRow(index, section, grid, row++);
    }
    if (section)
        section->setContentLayout(grid);
    // Comes last because a lone section is treated differently, and the number of sections is
    // final only now.
    restoreSections();
}

Section* PropertyEditPrivate::addSection(const QString& category, QGridLayout*& grid)
{
    auto* section = new Section(category, 0, true, m_edit);
    // Taken before the append below, so the first section asks for fold name 0. The object name is
    // the option key under which the open state is read and stored.
    section->setObjectName(m_provider->categoryFoldName(unsigned(m_sections.size())));
    connect(section, &Section::toggled, this, &PropertyEditPrivate::sectionToggled);

    auto* line = new QFrame(section);
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Expanding);
    grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(12);
    // A row span of -1 reaches to the bottom edge, however many rows follow. Column 0 holds the
    // fold button, 1 the label, 2 this line, 3 the editor and 4 the stretch that keeps editors to
    // the left.
    grid->addWidget(line, 0, 2, -1, 1);
    grid->addItem(new QSpacerItem(2, 2, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 4, -1, 1);

    m_sections.append(section);
    m_edit->layout()->addWidget(section);
    return section;
}

void PropertyEditPrivate::addRow(unsigned index, Section* section, QGridLayout* grid, int row)
{
    auto* label = new QLabel(m_provider->name(index), section);
    // Relies on addSection having appended the current section, whose index is therefore size - 1.
    // Rows start folded, matching the right arrow set below.
    Property property{label, nullptr, int(m_sections.size()) - 1, true};
    PropertyValueEdit* edit = editByType().value(m_provider->type(index));
    QWidget* widget = edit ? edit->createWidget(section, m_provider->options(index)) : nullptr;
    if (widget) {
        // The listener parses this name to learn which property was edited, so it must stay the
        // plain decimal index.
        widget->setObjectName(QString::number(index));
        widget->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
        widget->setProperty(PropertyValueEdit::providerProperty, QVariant::fromValue(static_cast<void*>(m_provider)));
        edit->setValue(widget, m_provider->value(index));
        grid->addWidget(widget, row, 3, 1, 1, Qt::AlignLeft);
        if (edit->capabilities() & PropertyValueEdit::Foldable) {
            QToolButton* button = foldButton(section);
            button->setArrowType(Qt::RightArrow);
            button->setObjectName(QString::number(index));
            connect(button, &QToolButton::clicked, this, &PropertyEditPrivate::foldClicked);
            grid->addWidget(button, row, 0);
        } else if (row == 0) {
            // A disabled button in the first row keeps column 0 from collapsing in a section
            // without foldable rows.
            QToolButton* placeholder = foldButton(section);
            placeholder->setEnabled(false);
            grid->addWidget(placeholder, 0, 0);
        }
        property.widget = widget;
    }
    // The fixed width can cut a long name off, so the tooltip carries it in full.
    label->setToolTip(label->text());
    label->setFixedWidth(100);
    grid->addWidget(label, row, 1);
    // Appended even without a widget; skipping a row would shift the index of every later
    // property.
    m_properties.append(property);
}

void PropertyEditPrivate::restoreSections()
{
    if (m_sections.size() == 1) {
        m_sections.first()->toggle(true);
        return;
    }
    const Interface* interface = Interface::instance();
    // A section opens unless its stored option says otherwise, and also when there is no Interface
    // to ask.
    for (Section* section : qAsConst(m_sections))
        section->toggle(!interface || interface->option(section->objectName(), true).toBool());
}

// Deleting a section also deletes the labels, editor widgets and buttons created as its children,
// so the rows are simply dropped. The layout goes last and may be null on the first call.
// m_provider is left as it is.
void PropertyEditPrivate::reset()
{
    m_properties.clear();
    qDeleteAll(m_sections);
    m_sections.clear();
    delete m_edit->layout();
}

void PropertyEditPrivate::reloadValues()
{
    if (!m_provider)
        return;
    for (unsigned index = 0; index < m_provider->count(); ++index) {
        if (PropertyValueEdit* edit = rowEdit(index))
            edit->setValue(m_properties.at(int(index)).widget, m_provider->value(index));
    }
}

void PropertyEditPrivate::updateNameString()
{
    if (!m_provider)
        return;
    // Starts at -1 so that the first row sets a title. Each title comes from the first row of its
    // section: rows in sections 0, 0, 1 set titles at indexes 0 and 2.
    int section = -1;
    for (unsigned index = 0; index < m_provider->count() && index < unsigned(m_properties.size()); ++index) {
        const Property& row = m_properties.at(int(index));
        row.label->setText(m_provider->name(index));
        // Widgets without this property yield a null pointer and skip the retranslation.
        const QVariant translator = row.widget ? row.widget->property(PropertyValueEdit::translatorProperty) : QVariant();
        auto* names = static_cast<PropertyValueEditTranslator*>(translator.value<void*>());
        if (PropertyValueEdit* edit = names ? rowEdit(index) : nullptr)
            edit->retranslate(row.widget, *names);
        if (row.section != section) {
            section = row.section;
            m_sections.at(section)->setTitle(m_provider->category(index));
        }
    }
}

void PropertyEditPrivate::foldClicked()
{
    bool ok = false;
    const unsigned index = sender()->objectName().toUInt(&ok);
    auto* button = qobject_cast<QToolButton*>(sender());
    if (!ok || !button || index >= unsigned(m_properties.size()))
        return;
    Property& row = m_properties[int(index)];
    row.folded = !row.folded;
    button->setArrowType(row.folded ? Qt::RightArrow : Qt::DownArrow);
    if (PropertyValueEdit* edit = rowEdit(index))
        edit->setFolded(row.widget, row.folded);
    // Follows setFolded, which may have changed the height of the row's widget.
    m_sections.at(row.section)->contentResized(0);
}

void PropertyEditPrivate::sectionToggled(bool expanded)
{
    auto* section = qobject_cast<Section*>(sender());
    if (!section)
        return;
    // Only a grid with several sections stores the state, under the key restoreSections reads. A
    // lone section is forced open without touching its option.
    if (m_sections.size() > 1) {
        if (Interface* interface = Interface::instance())
            interface->setOption(section->objectName(), expanded);
        return;
    }
    // A lone section always stays open.
    if (!expanded)
        section->toggle(true);
}

} // namespace KV
