/*
 * Connects the emulator page's panel controls with the one emulator instance. Each control is
 * declared with a slot that receives the user's change, a signal that sets its value and mostly
 * one that enables it. Activating the page initialises the emulator from the current project,
 * enables the groups that suit it and pushes every setting out through the set signals. While that
 * happens a counter mutes the slots, so values travel to the controls without coming back as
 * edits.
 */
#include "memulatoreditor.h"

#include "debugger/memulator.h"
#include "texts/mtranslator.h"

#include "kv/core/interface.h"
#include "kv/project/project.h"
#include "kv/render/graphicsrendererbase.h"
#include "kv/widgets/control.h"

#include <QAction>

namespace {

// Text ids of the combo box entries, each list closed by -1 because it is passed without a length.
// The position of an entry is the index its slot receives, and most slots store or cast that index
// directly, so inserting or reordering entries changes what a choice means.
const int matchItems[] = {278, 279, -1};
const int enemyItems[] = {255, 256, -1};
const int ctrlItems[] = {257, 258, 259, -1};
const int guardItems[] = {260, 261, -1};
const int modeItems[] = {262, 263, 264, 265, -1};
const int distanceItems[] = {266, 267, 268, 269, -1};
const int buttonJamItems[] = {260, 270, 271, 272, 273, 274, 275, 276, -1};
const int screenItems[] = {280, 278, 281, 282, 283, 284, -1};
const int explodItems[] = {286, 287, 288, 289, 290, -1};

// Values compared with the project's type() in activate().
enum ProjectType { Character = 0, Stage = 1, Motif = 3, Fight = 6 };
// The match mode value behind entry 1 of the match combo; pushSettings() and matchChanged()
// convert between the two.
constexpr int TrainingMatch = 3;

// Dereferenced unchecked, so the emulator must exist before this editor is constructed, whose
// constructor already calls this.
MEmulator& emulator()
{
    return *MEmulator::instance();
}

} // namespace

MEmulatorEditor::MEmulatorEditor(KV::GraphicsWorkspace* workspace)
    : KV::EmulatorEditor(workspace)
{
    // The three group signals also repeat the page's own enabled, so switching the page off
    // disables every group.
    connect(this, &KV::EmulatorEditor::enabled, this, &MEmulatorEditor::matchEnabled);
    connect(this, &KV::EmulatorEditor::enabled, this, &MEmulatorEditor::trainingEnabled);
    connect(this, &KV::EmulatorEditor::enabled, this, &MEmulatorEditor::screenEnabled);
    // The renderer is reached through its QObject side, whose static type does not know the
    // signal; hence the connection by name. A renderer that is no QObject is left unconnected.
    if (auto* system = dynamic_cast<QObject*>(emulator().renderer()))
        connect(system, SIGNAL(mousePosChanged(QPoint)), this, SLOT(mousePosChanged(QPoint)));
    if (m_interface)
        declareControls();
}

void MEmulatorEditor::release()
{
    // The editor must come from new, and nothing may use it after this call.
    delete this;
}

void MEmulatorEditor::label(const char* name, unsigned textId)
{
    const KV::WidgetControl head = KV::WidgetControl::make(KV::Control::Label);
    m_interface->control(QLatin1String(name),
                         KV::WidgetControl::Text::make(head, MTranslator::instance(), textId).declaration());
}

// The slot and signals arrive as SLOT() and SIGNAL() strings, so a wrong signature shows up at run
// time and not when compiling. The items must end with -1.
void MEmulatorEditor::combo(const char* name, const int* items, const char* slot, const char* setSignal,
                            const char* enableSignal)
{
    const KV::WidgetControl head = KV::WidgetControl::make(KV::Control::ComboBox, this, slot, setSignal, enableSignal);
    m_interface->control(QLatin1String(name),
                         KV::WidgetControl::ComboBox::make(head, MTranslator::instance(), items, false).declaration());
}

void MEmulatorEditor::spin(const char* name, int minimum, int maximum, const char* slot, const char* setSignal,
                           const char* enableSignal)
{
    const KV::WidgetControl head = KV::WidgetControl::make(KV::Control::SpinBox, this, slot, setSignal, enableSignal);
    m_interface->control(QLatin1String(name), KV::WidgetControl::SpinBox::make(head, minimum, maximum).declaration());
}

void MEmulatorEditor::declareControls()
{
    // The start button wraps an existing action and is left out if the interface has none of that
    // name.
    if (QAction* start = m_interface->action("debug_start_emul"))
        m_interface->control(QStringLiteral("emul_start"), KV::Control::actionButton(start));
    const KV::Translator* texts = MTranslator::instance();
    label("emul_engine_lb", 241);
    // Enabled by the page's plain signal, so the project type tests in activate() leave this field
    // alone.
    m_interface->control(QStringLiteral("emul_engine"),
                         KV::WidgetControl::LineEdit::make(
                             KV::WidgetControl::make(KV::Control::LineEdit, this, SLOT(engineChanged(QString)),
                                                     SIGNAL(setEngine(QString)), SIGNAL(enabled(bool))),
                             nullptr)
                             .declaration());
    m_interface->control(
        QStringLiteral("emul_match"),
        KV::WidgetControl::Text::make(KV::WidgetControl::make(KV::Control::GroupBox), texts, 242).declaration());
    label("emul_match_mode_lb", 277);
    // From here on the enable signal decides the group: matchEnabled, trainingEnabled or
    // screenEnabled, each emitted separately by activate().
    combo("emul_match_mode", matchItems, SLOT(matchChanged(int)), SIGNAL(setMatch(int)), SIGNAL(matchEnabled(bool)));
    label("emul_enemy_lb", 243);
    combo("emul_enemy", enemyItems, SLOT(enemyChanged(int)), SIGNAL(setEnemy(int)), SIGNAL(matchEnabled(bool)));
    m_interface->control(QStringLiteral("emul_debug_info"),
                         KV::WidgetControl::Text::make(KV::WidgetControl::make(KV::Control::CheckBox, this,
                                                                               SLOT(infoChanged(bool)),
                                                                               SIGNAL(setInfo(bool)),
                                                                               SIGNAL(matchEnabled(bool))),
                                                       texts, 244)
                             .declaration());
    label("emul_rounds_lb", 245);
    spin("emul_rounds", 0, 99, SLOT(roundsChanged(int)), SIGNAL(setRounds(int)), SIGNAL(enabled(bool)));
    label("emul_time_lb", 246);
    spin("emul_time", -1, 5940, SLOT(timeChanged(int)), SIGNAL(setTime(int)), SIGNAL(matchEnabled(bool)));
    m_interface->control(
        QStringLiteral("emul_training"),
        KV::WidgetControl::Text::make(KV::WidgetControl::make(KV::Control::GroupBox), texts, 247).declaration());
    label("emul_dummy_ctrl_lb", 248);
    combo("emul_dummy_ctrl", ctrlItems, SLOT(ctrlChanged(int)), SIGNAL(setCtrl(int)), SIGNAL(trainingEnabled(bool)));
    label("emul_guard_mode_lb", 249);
    combo("emul_guard_mode", guardItems, SLOT(guardChanged(int)), SIGNAL(setGuard(int)), SIGNAL(trainingEnabled(bool)));
    label("emul_dummy_mode_lb", 250);
    combo("emul_dummy_mode", modeItems, SLOT(modeChanged(int)), SIGNAL(setMode(int)), SIGNAL(trainingEnabled(bool)));
    label("emul_distance_lb", 251);
    combo("emul_distance", distanceItems, SLOT(distChanged(int)), SIGNAL(setDist(int)), SIGNAL(trainingEnabled(bool)));
    label("emul_button_jam_lb", 252);
    combo("emul_button_jam", buttonJamItems, SLOT(butJamChanged(int)), SIGNAL(setButJam(int)),
          SIGNAL(trainingEnabled(bool)));
    label("emul_ai_level_lb", 253);
    spin("emul_ai_level", 1, 8, SLOT(aiLevelChanged(int)), SIGNAL(setAILevel(int)), SIGNAL(trainingEnabled(bool)));
    label("emul_screen_lb", 254);
    combo("emul_screen", screenItems, SLOT(motifModeChanged(int)), SIGNAL(setMotifMode(int)),
          SIGNAL(screenEnabled(bool)));
    label("emul_explod_mode_lb", 285);
    combo("emul_explod_mode", explodItems, SLOT(explodModeChanged(int)), SIGNAL(setExplodMode(int)),
          SIGNAL(matchEnabled(bool)));
}

void MEmulatorEditor::activate()
{
    KV::EmulatorEditor::activate();
    KV::Project* project = m_interface ? m_interface->currentProject() : nullptr;
    // Without a project the emulator and the controls keep what they had.
    if (!project)
        return;
    // Must come first, since the signals and pushSettings() below read the emulator's fields.
    emulator().initFromProject(project, m_screenMode);
    const int type = project->type();
    // Type 0, 1 or 6 enables the match group. Type 3 enables the screen group instead, as does any
    // higher type but 6; type 2 enables neither.
    emit matchEnabled(type == Character || type == Stage || type == Fight);
    emit screenEnabled(type >= Motif && type != Fight);
    // Depends on the match mode and not on the project type; matchChanged() keeps it in step when
    // the user picks another mode.
    emit trainingEnabled(emulator().m_matchMode == TrainingMatch);
    pushSettings();
}

void MEmulatorEditor::pushSettings()
{
    const MEmulator& e = emulator();
    // Setting a control can make it report a change, which would call the slots below in the
    // middle of this sequence. They return early while the counter is above zero, so every set
    // signal belongs between the two counter lines.
    ++m_updating;
    emit setEngine(e.m_gameDir);
    // Mode 3 shows as entry 1 and any other mode as entry 0.
    emit setMatch(e.m_matchMode == TrainingMatch ? 1 : 0);
    emit setEnemy(e.m_enemy);
    emit setInfo(e.drawDebugInfo());
    emit setRounds(e.m_rounds);
    emit setTime(e.m_roundTime);
    emit setCtrl(e.dummyCtrl());
    emit setGuard(e.guardMode());
    emit setMode(e.dummyMode());
    emit setDist(e.distance());
    emit setButJam(e.buttonJam());
    emit setAILevel(e.aiLevel());
    // The screen choice is kept in this editor, not read back from the emulator.
    emit setMotifMode(m_screenMode);
    emit setExplodMode(e.explodMode());
    --m_updating;
}

void MEmulatorEditor::engineChanged(const QString& folder)
{
    if (!m_updating)
        emulator().m_gameDir = folder;
}

void MEmulatorEditor::matchChanged(int index)
{
    if (m_updating)
        return;
    // Entry 1 becomes mode 3 and entry 0 stays 0, the reverse of the conversion in pushSettings().
    emulator().m_matchMode = index != 0 ? TrainingMatch : 0;
    emit trainingEnabled(index != 0);
}

void MEmulatorEditor::enemyChanged(int index)
{
    // The index is stored as it is, so the order of enemyItems fixes its meaning.
    if (!m_updating)
        emulator().m_enemy = index;
}

void MEmulatorEditor::infoChanged(bool on)
{
    if (!m_updating)
        emulator().setDrawDebugInfo(on);
}

void MEmulatorEditor::roundsChanged(int rounds)
{
    // No range check here; the spin box was declared with 0 to 99.
    if (!m_updating)
        emulator().m_rounds = rounds;
}

void MEmulatorEditor::timeChanged(int time)
{
    // The control's range starts at -1, so a negative value can arrive here.
    if (!m_updating)
        emulator().m_roundTime = time;
}

void MEmulatorEditor::ctrlChanged(int index)
{
    // An unchecked cast: the three entries of ctrlItems must follow the order of the enum's values
    // 0 to 2. The other casting slots rely on their lists in the same way.
    if (!m_updating)
        emulator().setDummyCtrl(MEmulator::DummyCtrl(index));
}

void MEmulatorEditor::guardChanged(int index)
{
    if (!m_updating)
        emulator().setGuardMode(MEmulator::GuardMode(index));
}

void MEmulatorEditor::modeChanged(int index)
{
    if (!m_updating)
        emulator().setDummyMode(MEmulator::DummyMode(index));
}

void MEmulatorEditor::distChanged(int index)
{
    if (!m_updating)
        emulator().setDistance(MEmulator::Distance(index));
}

void MEmulatorEditor::butJamChanged(int index)
{
    // The eight entries of buttonJamItems give 0 to 7.
    if (!m_updating)
        emulator().setButtonJam(MEmulator::ButtonJam(index));
}

void MEmulatorEditor::aiLevelChanged(int level)
{
    if (!m_updating)
        emulator().setAILevel(level);
}

void MEmulatorEditor::motifModeChanged(int index)
{
    // Choosing the same screen again would only repeat the initialisation from the project.
    if (m_updating || index == m_screenMode)
        return;
    // Remembered even without a project, because activate() passes it on when one is there.
    m_screenMode = index;
    if (KV::Project* project = m_interface ? m_interface->currentProject() : nullptr)
        emulator().initFromProject(project, index);
}

void MEmulatorEditor::explodModeChanged(int index)
{
    // The five entries of explodItems give 0 to 4.
    if (!m_updating)
        emulator().setExplodMode(MEmulator::ExplodMode(index));
}
