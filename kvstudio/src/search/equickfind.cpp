/*
 * Builds the one-line find and replace bar and turns its state into signals. find() and activate()
 * both go through doSearch(), which adds the bits of the toggles, escapes the text unless it is a
 * regular expression, and emits doFind. replace() and replaceAll() send only the replacement text
 * and an option, not the search text or the toggles. The toggles' states live in the shared
 * configuration: read when the bar is built, then written on each change.
 */
#include "equickfind.h"

#include "managers/configmanager.h"
#include "shell/names.h"
#include "widgets/elineedit.h"

#include "kv/core/interface.h"

#include <QBoxLayout>
#include <QPushButton>
#include <QRegularExpression>
#include <QToolButton>

namespace {

// The toggles in the bar's order, with the options they are kept under.
const char* const toggleOptions[] = {KVS::Names::quicksearchRegexp, KVS::Names::quicksearchCase,
                                     KVS::Names::quicksearchBack, KVS::Names::quicksearchCircular};

const uint backwardBit = 1;
const uint circularBit = 2;
const uint allMatches = 8;
const uint silent = 0x40000000;

} // namespace

EQuickFind::EQuickFind(QWidget* parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* layout = new QHBoxLayout(this);
    m_regExp = addToggle(toggleOptions[0]);
    m_case = addToggle(toggleOptions[1]);
    m_backward = addToggle(toggleOptions[2]);
    m_circular = addToggle(toggleOptions[3]);
    m_search = new ELineEdit(this);
    m_find = new QPushButton(this);
    m_replaceText = new ELineEdit(this);
    m_replace = new QPushButton(this);
    m_replaceAll = new QPushButton(this);
    m_close = new QToolButton(this);
    m_close->setFixedSize(22, 22);
    for (QToolButton* toggle : {m_regExp, m_case, m_backward, m_circular})
        layout->addWidget(toggle);
    // The widgets have different types, so the list's element type must be spelled out; the loops
    // over one type can let it be deduced.
    for (QWidget* widget : std::initializer_list<QWidget*>{m_search, m_find, m_replaceText, m_replace,
                                                           m_replaceAll, m_close})
        layout->addWidget(widget);
    for (ELineEdit* edit : {m_search, m_replaceText})
        edit->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    connect(m_find, &QPushButton::clicked, this, &EQuickFind::find);
    // Return in the search text only moves the focus to Find and searches nothing, while Return in
    // the replacement text replaces at once.
    connect(m_search, &QLineEdit::returnPressed, m_find, [this] { m_find->setFocus(); });
    connect(m_replaceText, &QLineEdit::returnPressed, this, &EQuickFind::replace);
    connect(m_replace, &QPushButton::clicked, this, &EQuickFind::replace);
    connect(m_replaceAll, &QPushButton::clicked, this, &EQuickFind::replaceAll);
    connect(m_close, &QToolButton::clicked, this, &EQuickFind::hide);
    retranslate();
}

QToolButton* EQuickFind::addToggle(const char* option)
{
    auto* toggle = new QToolButton(this);
    toggle->setCheckable(true);
    toggle->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    toggle->setGeometry(0, 0, 20, 20);
    // A reference into the store, so that the assignment below writes the state back as a plain
    // bool. An option without a value reads as false and is stored as such.
    QVariant& value = KVS::ConfigManager::instance()->values[QLatin1String(option)];
    toggle->setChecked(value.toBool());
    value = toggle->isChecked();
    // Kept in the store as it changes: the store is saved before the window goes.
    connect(toggle, &QToolButton::toggled, this,
            [option](bool checked) { KVS::ConfigManager::instance()->values[QLatin1String(option)] = checked; });
    return toggle;
}

void EQuickFind::retranslate()
{
    m_regExp->setToolTip(QWidget::tr("Regular expression"));
    m_case->setToolTip(QWidget::tr("Case sensitive"));
    m_backward->setToolTip(QWidget::tr("Backward"));
    m_circular->setToolTip(QWidget::tr("Circular"));
    m_find->setText(QWidget::tr("Find"));
    m_replace->setText(QWidget::tr("Replace"));
    m_replaceAll->setText(QWidget::tr("Replace All"));
}

void EQuickFind::iconsChanged()
{
    const KV::Interface* interface = KV::Interface::instance();
    if (!interface)
        return;
    const std::pair<QToolButton*, const char*> icons[] = {
        {m_regExp, "quick_search_regexp"},     {m_case, "quick_search_case"},
        {m_backward, "quick_search_backward"}, {m_circular, "quick_search_circular"},
        {m_close, "quick_search_close"},
    };
    for (const auto& entry : icons)
        entry.first->setIcon(interface->icon(QLatin1String(entry.second)));
}

bool EQuickFind::hasSearchFocus() const
{
    return m_search->hasFocus() || m_find->hasFocus();
}

void EQuickFind::doSearch(uint options)
{
    // The bits are added, not or-ed, so `options` must not contain them already. With both toggles
    // on, find() passes 0 and emits 1 + 2 = 3.
    if (m_backward->isChecked())
        options += backwardBit;
    if (m_circular->isChecked())
        options += circularBit;
    const QString text = m_search->text();
    // The receiver gets a regular expression either way: with the toggle off, "a.b" goes out as
    // "a\.b" and matches only itself.
    emit doFind(m_regExp->isChecked() ? text : QRegularExpression::escape(text), m_case->isChecked(), options);
    m_find->setFocus();
}

void EQuickFind::activate(const QString& text)
{
    // An empty `text` leaves the field as it was, and the search then runs with the earlier text.
    if (!text.isEmpty())
        m_search->setText(text);
    doSearch(silent);
    // doSearch() has left the focus on Find. It stays there when a text was given, and returns to
    // the field otherwise, ready for typing.
    if (!text.isEmpty())
        m_search->selectAll();
    else
        m_search->setFocus();
}

void EQuickFind::find()
{
    doSearch(0);
}

void EQuickFind::replace()
{
    emit doReplace(m_replaceText->text(), 0);
    m_replace->setFocus();
}

void EQuickFind::replaceAll()
{
    emit doReplace(m_replaceText->text(), allMatches);
    m_replaceAll->setFocus();
}

void EQuickFind::hide()
{
    // QWidget::hide() is not virtual, so a call through a QWidget pointer bypasses this method and
    // emits no closed().
    emit closed();
    QWidget::hide();
}

void EQuickFind::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_search->selectAll();
    m_search->setFocus();
    // The constructor sets no icons; they are loaded at each show, once the interface can supply
    // them.
    iconsChanged();
}
