/*
 * Builds the options page and moves its edits into the engine's options. Each swatch click opens a
 * colour dialog and stores the result; each key editor asks for its stored key when shown and
 * reports changes back through a second slot. Both key slots share a counter that keeps loading
 * from being taken for editing. Labels and key tables are matched by row number, so their order
 * must agree.
 */
#include "mengineoptions.h"

#include "widgets/clickablelabel.h"
#include "widgets/keyedit.h"

#include "kv/engineapi/engineprivate.h"

#include <QColorDialog>
#include <QCoreApplication>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

#include <iterator>
#include <utility>

namespace {

constexpr char clsn1Key[] = "clsn1def";
constexpr char clsn2Key[] = "clsn2def";
// Used as long as the option has no stored value.
const QColor clsn1Color(255, 128, 0);
const QColor clsn2Color(0, 255, 255);

// While not 0, key editors are being loaded from the options, not edited.
int s_allowChange = 0;

// The letter buttons have the same label in every language, so they skip the translator.
struct KeyRow
{
    const char* label;
    bool translated;
};

// The rows of each player's keys, in the order of the key tables below.
const KeyRow keyRows[] = {
    {QT_TRANSLATE_NOOP("MEngine", "Left"), true},
    {QT_TRANSLATE_NOOP("MEngine", "Right"), true},
    {QT_TRANSLATE_NOOP("MEngine", "Up"), true},
    {QT_TRANSLATE_NOOP("MEngine", "Down"), true},
    {"A", false},
    {"B", false},
    {"C", false},
    {"X", false},
    {"Y", false},
    {"Z", false},
    {QT_TRANSLATE_NOOP("MEngine", "Start"), true},
};
// This count also sizes both key tables. A new row needs an entry in each: a table left short
// would still compile, with a null key in its last entry.
constexpr int KeyRowCount = int(std::size(keyRows));

struct KeyOption
{
    const char* key;
    int defaultKey;
};

using PlayerKeys = KeyOption[KeyRowCount];

const PlayerKeys player1Keys = {
    {"p1_left", Qt::Key_A}, {"p1_right", Qt::Key_D}, {"p1_up", Qt::Key_W}, {"p1_down", Qt::Key_S},
    {"p1_a", Qt::Key_F},    {"p1_b", Qt::Key_G},     {"p1_c", Qt::Key_H},  {"p1_x", Qt::Key_R},
    {"p1_y", Qt::Key_T},    {"p1_z", Qt::Key_Y},     {"p1_start", Qt::Key_U},
};

const PlayerKeys player2Keys = {
    {"p2_left", Qt::Key_Left}, {"p2_right", Qt::Key_Right}, {"p2_up", Qt::Key_Up}, {"p2_down", Qt::Key_Down},
    {"p2_a", Qt::Key_4},       {"p2_b", Qt::Key_5},         {"p2_c", Qt::Key_6},   {"p2_x", Qt::Key_7},
    {"p2_y", Qt::Key_8},       {"p2_z", Qt::Key_9},         {"p2_start", Qt::Key_0},
};

QString trEngine(const char* text)
{
    // The context must be the one given to QT_TRANSLATE_NOOP in the tables, or the lookup finds no
    // translation.
    return QCoreApplication::translate("MEngine", text);
}

QString rowLabel(const KeyRow& row)
{
    return row.translated ? trEngine(row.label) : QString::fromLatin1(row.label);
}

ClickableLabel* addSwatch(QWidget* parent, QLayout* layout, const QString& text, const QColor& color)
{
    auto* swatch = new ClickableLabel(text, parent);
    swatch->setFrameShape(QFrame::Panel);
    swatch->setFrameShadow(QFrame::Sunken);
    swatch->setAlignment(Qt::AlignCenter);
    swatch->setStyleSheet(colorStyle(color));
    layout->addWidget(swatch);
    return swatch;
}

} // namespace

QString colorStyle(const QColor& color)
{
    // Perceived brightness, weighted as in ITU-R BT.601, times 1000.
    const int brightness = 299 * color.red() + 587 * color.green() + 114 * color.blue();
    // Orange (255, 128, 0) gives 76245 + 75136 = 151381 and gets black text; pure blue gives 29070
    // and gets white.
    const QLatin1String text(brightness < 123000 ? "white" : "black");
    return QStringLiteral("QLabel { background-color : %1; color : %2; }").arg(color.name(), QString(text));
}

MEngineOptions::MEngineOptions(KV::EnginePrivate& engine) : m_engine(engine) {}

void MEngineOptions::registerCustomOptions(QWidget* page)
{
    auto* pageLayout = new QVBoxLayout(page);

    auto* colors = new QGroupBox(trEngine("CLSN Default color:"), page);
    auto* colorsLayout = new QVBoxLayout(colors);
    connect(addSwatch(colors, colorsLayout, trEngine("Attack"), clsn1Default()), &ClickableLabel::clicked, this,
            &MEngineOptions::clsn1Clicked);
    connect(addSwatch(colors, colorsLayout, trEngine("Collision"), clsn2Default()), &ClickableLabel::clicked, this,
            &MEngineOptions::clsn2Clicked);
    pageLayout->addWidget(colors);

    auto* players = new QHBoxLayout;
    const std::pair<const char*, const PlayerKeys*> groups[] = {
        {QT_TRANSLATE_NOOP("MEngine", "P1 controls:"), &player1Keys},
        {QT_TRANSLATE_NOOP("MEngine", "P2 controls:"), &player2Keys},
    };
    for (const auto& [title, keys] : groups) {
        auto* group = new QGroupBox(trEngine(title), page);
        auto* form = new QFormLayout(group);
        // One row number picks the label and the option, so row 4 pairs "A" with p1_a and then
        // with p2_a.
        for (int row = 0; row < KeyRowCount; ++row)
            addKeyEdit(group, form, (*keys)[row].key, rowLabel(keyRows[row]), (*keys)[row].defaultKey);
        players->addWidget(group);
    }
    pageLayout->addLayout(players);

    // The expanding spacer takes up the spare height and keeps the groups at the top.
    pageLayout->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
}

void MEngineOptions::addKeyEdit(QWidget* parent, QFormLayout* layout, const char* key, const QString& label,
                                int defaultKey)
{
    // The default goes to the editor alone; nothing is written to the options until the editor
    // reports a change.
    auto* editor = new KeyEdit(parent, key, defaultKey);
    connect(editor, &KeyEdit::onShow, this, &MEngineOptions::keySequenceShown);
    connect(editor, &KeyEdit::onChanged, this, &MEngineOptions::keySequenceChanged);
    layout->addRow(label, editor);
}

QColor MEngineOptions::clsn1Default() const
{
    return m_engine.option(QLatin1String(clsn1Key), clsn1Color).value<QColor>();
}

QColor MEngineOptions::clsn2Default() const
{
    return m_engine.option(QLatin1String(clsn2Key), clsn2Color).value<QColor>();
}

void MEngineOptions::clsn1Clicked()
{
    chooseColor(clsn1Key, clsn1Default());
}

void MEngineOptions::clsn2Clicked()
{
    chooseColor(clsn2Key, clsn2Default());
}

void MEngineOptions::chooseColor(const char* key, const QColor& current)
{
    // Taken before the dialog's event loop runs; the page may close meanwhile.
    const QPointer<ClickableLabel> swatch = qobject_cast<ClickableLabel*>(sender());
    const QColor color = QColorDialog::getColor(current, nullptr, QString());
    // A cancelled dialog returns an invalid colour, and the stored one stays.
    if (!color.isValid())
        return;
    // The swatch may be gone by now; the choice is stored all the same.
    if (swatch)
        swatch->setStyleSheet(colorStyle(color));
    m_engine.setOption(QLatin1String(key), color);
}

void MEngineOptions::keySequenceShown(KeyEdit* editor, const char* key)
{
    // Setting the sequence can make the editor report a change, which would store the value just
    // read. A counter rather than a flag lets nested loads end in any order without lifting the
    // block early.
    ++s_allowChange;
    // With nothing stored the result is 0 and the editor is left as it is.
    if (const int stored = m_engine.option(QLatin1String(key)).toInt())
        editor->setKeySequence(QKeySequence(stored));
    --s_allowChange;
}

void MEngineOptions::keySequenceChanged(const char* key, const QKeySequence& sequence)
{
    if (s_allowChange)
        return;
    // Qt gives 0 for the first entry of an empty sequence. Of "Ctrl+A, B" only Ctrl+A is stored,
    // as one integer with its modifier bits.
    if (const int first = sequence[0])
        m_engine.setOption(QLatin1String(key), first);
}
