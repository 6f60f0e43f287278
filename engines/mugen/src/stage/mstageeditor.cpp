/*
 * Shows a stage definition's key lines as a property grid and a few toolbar controls, and turns
 * edits in either into document changes. One flat component table gives each grid value its block,
 * key and default; the property and section tables refer to it by index. Reading runs from the
 * document's change listener through valueChanged and apply into the stored values, the stage
 * settings and the grid. Writing runs from setValue or the toolbar slots to the document alone,
 * and the stored values change only when the document reports the line back. A flag raised while a
 * change is applied keeps the controls' echoes from being written as new edits.
 */
#include "stage/mstageeditor.h"

#include "nodes/msingletongroup.h"
#include "nodes/mvalue.h"
#include "parser/mcodefile.h"
#include "parser/mdescriptorids.h"
#include "texts/commonpropertytranslator.h"
#include "texts/mtranslator.h"

#include "kv/core/interface.h"
#include "kv/project/project.h"
#include "kv/propertyedit/propertyedit.h"
#include "kv/widgets/control.h"

#include <QCoreApplication>
#include <QPoint>
#include <QPointF>

#include <climits>
#include <cmath>
#include <iterator>

namespace {

using namespace MDescriptorIds;

// Where a component's value is kept besides the editor.
enum Holder { Own, ZOffsetHolder, ZOffsetLinkHolder, SettingsHolder };

// One key of a property, in the property's component order.
struct Component
{
    quint32 block;
    quint32 key;
    // Used when the line is missing or disabled, and handed to the document along with each
    // written value. Start x, y, z and facing of players 3 and 4 use derived() in its place.
    double defaultValue;
    Holder holder = Own;
    // Read only when holder is SettingsHolder; the other rows leave it at AllValues, for which
    // settingField has no field of its own.
    MStageSettings::Value setting = MStageSettings::AllValues;
};

using S = MStageSettings;

// Every key of the properties, in property order and each property's component order.
const Component* componentTable()
{
    // A row's position is its component number, the index into m_values and m_present, so
    // inserting or moving a row shifts the first numbers in properties and the constants
    // MusicComponent, LoopComponent and PlayerComponent. A key whose single line holds several
    // numbers is repeated in adjacent rows: Color takes 41 to 43 and FadeRange 44 and 45.
    static const Component table[] = {
        {Block::StageInfo, Key::ZOffset, 190, ZOffsetHolder},
        {Block::StageInfo, Key::ZOffsetLink, -1, ZOffsetLinkHolder},
        {Block::Scaling, Key::TopZ, 0}, {Block::Scaling, Key::BotZ, 50},
        {Block::Scaling, Key::TopScale, 1.0}, {Block::Scaling, Key::BotScale, 1.0},
        {Block::Camera, Key::StartX, 0, SettingsHolder, S::StartX},
        {Block::Camera, Key::StartY, 0, SettingsHolder, S::StartY},
        {Block::Camera, Key::BoundLeft, -75, SettingsHolder, S::BoundLeft},
        {Block::Camera, Key::BoundRight, 75, SettingsHolder, S::BoundRight},
        {Block::Camera, Key::BoundLow, 0, SettingsHolder, S::BoundLow},
        {Block::Camera, Key::BoundHigh, -25, SettingsHolder, S::BoundHigh},
        {Block::Camera, Key::Tension, 50}, {Block::Camera, Key::FloorTension, 0},
        {Block::Camera, Key::TensionLow, 0}, {Block::Camera, Key::TensionHigh, 0},
        {Block::Camera, Key::VerticalFollow, 0.2},
        {Block::Camera, Key::StartZoom, 1.0}, {Block::Camera, Key::ZoomIn, 1.0},
        {Block::Camera, Key::ZoomOut, 1.0},
        {Block::PlayerInfo, Key::P1StartX, 0}, {Block::PlayerInfo, Key::P1StartY, 0},
        {Block::PlayerInfo, Key::P1StartZ, 0}, {Block::PlayerInfo, Key::P1Facing, 0},
        {Block::PlayerInfo, Key::P2StartX, 0}, {Block::PlayerInfo, Key::P2StartY, 0},
        {Block::PlayerInfo, Key::P2StartZ, 0}, {Block::PlayerInfo, Key::P2Facing, 0},
        {Block::PlayerInfo, Key::P3StartX, 0}, {Block::PlayerInfo, Key::P3StartY, 0},
        {Block::PlayerInfo, Key::P3StartZ, 0}, {Block::PlayerInfo, Key::P3Facing, 0},
        {Block::PlayerInfo, Key::P4StartX, 0}, {Block::PlayerInfo, Key::P4StartY, 0},
        {Block::PlayerInfo, Key::P4StartZ, 0}, {Block::PlayerInfo, Key::P4Facing, 0},
        {Block::PlayerInfo, Key::LeftBound, 0}, {Block::PlayerInfo, Key::RightBound, 0},
        {Block::Bound, Key::ScreenLeft, 0}, {Block::Bound, Key::ScreenRight, 0},
        {Block::Shadow, Key::Intensity, 0},
        {Block::Shadow, Key::Color, 0}, {Block::Shadow, Key::Color, 0}, {Block::Shadow, Key::Color, 0},
        {Block::Shadow, Key::FadeRange, 0}, {Block::Shadow, Key::FadeRange, 0},
        {Block::Shadow, Key::YScale, 0.0},
        {Block::Shadow, Key::XShear, 0.0},
        {Block::Reflection, Key::Intensity, 0},
        {Block::Music, Key::BGMusic, 0},
        {Block::Music, Key::BGMVolume, 100.0},
        {Block::Music, Key::BGMLoop, 1},
        {Block::Music, Key::BGMLoopStart, -1}, {Block::Music, Key::BGMLoopEnd, -1},
        {Block::Camera, Key::CutLow, -1}, {Block::Camera, Key::CutHigh, 0},
        {Block::Camera, Key::OverdrawLeft, 0}, {Block::Camera, Key::OverdrawRight, 0},
        {Block::Camera, Key::OverdrawLow, 0}, {Block::Camera, Key::OverdrawHigh, 0},
    };
    return table;
}

// One grid row, covering the components first to first + count - 1. The ranges do not overlap,
// which lets propertyOf find a single owner for each component.
struct Property
{
    const char* name;
    // The number kind is taken from the prefix: "float", "float2" and "float3" make the components
    // real, anything else is handled as whole numbers or, for the music file and the loop flag, by
    // special cases.
    const char* type;
    int first;
    int count;
    // A CommonTranslator number that options() passes on to the grid, or -1 for none.
    int translator;
    // The engine version line it needs: 2 for 1.0, 3 for 1.1.
    quint32 version;
};

const Property properties[] = {
    {QT_TRANSLATE_NOOP("MStageEditor", "Position (Y)"), "int", 0, 1, -1, 0},
    {QT_TRANSLATE_NOOP("MStageEditor", "Link to BG ID"), "int", 1, 1, -1, 0},
    {QT_TRANSLATE_NOOP("MStageEditor", "Z/Depth range"), "int2", 2, 2, DepthTr, 0},
    {QT_TRANSLATE_NOOP("MStageEditor", "Z/Depth scale"), "float2", 4, 2, DepthTr, 0},
    {QT_TRANSLATE_NOOP("MStageEditor", "Start position"), "int2", 6, 2, PointTr, 0},
    {QT_TRANSLATE_NOOP("MStageEditor", "Bounds"), "int4", 8, 4, BoundTr, 0},
    {QT_TRANSLATE_NOOP("MStageEditor", "Push distance"), "int4", 12, 4, TensionTr, 0},
    {QT_TRANSLATE_NOOP("MStageEditor", "Vertical follow"), "float", 16, 1, -1, 0},
    {QT_TRANSLATE_NOOP("MStageEditor", "Zoom"), "float3", 17, 3, ZoomTr, 3},
    {QT_TRANSLATE_NOOP("MStageEditor", "Player 1"), "int4", 20, 4, PlayerTr, 0},
    {QT_TRANSLATE_NOOP("MStageEditor", "Player 2"), "int4", 24, 4, PlayerTr, 0},
    {QT_TRANSLATE_NOOP("MStageEditor", "Player 3"), "int4", 28, 4, PlayerTr, 0},
    {QT_TRANSLATE_NOOP("MStageEditor", "Player 4"), "int4", 32, 4, PlayerTr, 0},
    {QT_TRANSLATE_NOOP("MStageEditor", "Position limits"), "int2", 36, 2, HDirTr, 0},
    {QT_TRANSLATE_NOOP("MStageEditor", "Edge limits"), "int2", 38, 2, HDirTr, 0},
    {QT_TRANSLATE_NOOP("MStageEditor", "Intensity"), "int", 40, 1, -1, 0},
    {QT_TRANSLATE_NOOP("MStageEditor", "Color"), "int3", 41, 3, RGBTr, 0},
    {QT_TRANSLATE_NOOP("MStageEditor", "Fade range"), "int2", 44, 2, FadeTr, 0},
    {QT_TRANSLATE_NOOP("MStageEditor", "Y Scale"), "float", 46, 1, -1, 0},
    {QT_TRANSLATE_NOOP("MStageEditor", "X Shear"), "float", 47, 1, -1, 0},
    {QT_TRANSLATE_NOOP("MStageEditor", "Intensity"), "int", 48, 1, -1, 0},
    {QT_TRANSLATE_NOOP("MStageEditor", "BGM File"), "file", 49, 1, -1, 0},
    {QT_TRANSLATE_NOOP("MStageEditor", "Volume"), "float", 50, 1, -1, 0},
    {QT_TRANSLATE_NOOP("MStageEditor", "Loop"), "bool", 51, 1, -1, 0},
    {QT_TRANSLATE_NOOP("MStageEditor", "Loop interval"), "int2", 52, 2, RangeTr, 0},
    {QT_TRANSLATE_NOOP("MStageEditor", "Cut"), "int2", 54, 2, VBoundTr, 2},
    {QT_TRANSLATE_NOOP("MStageEditor", "Over draw"), "int4", 56, 4, BoundTr, 2},
};
// This checks the number of rows only. The first and count columns have to be kept in step with
// the component table by hand; for example "Zoom" starts at 17 and takes 3, so "Player 1" starts
// at 20.
static_assert(std::size(properties) == MStageEditor::PropertyCount, "one entry per property");

struct Section
{
    const char* category;
    // Index of the section's last property, inclusive. A section begins right after the previous
    // one's last, so a property added in the middle of the table raises this number in its own
    // section and in those after it, except the open-ended final one.
    int last;
    const char* foldKey;
};

const Section sections[] = {
    {QT_TRANSLATE_NOOP("MStageEditor", "Ground and Depth"), 3, "mugen_stage_ground_state"},
    {QT_TRANSLATE_NOOP("MStageEditor", "Camera"), 8, "mugen_stage_camera_state"},
    {QT_TRANSLATE_NOOP("MStageEditor", "Players"), 14, "mugen_stage_players_state"},
    {QT_TRANSLATE_NOOP("MStageEditor", "Shadow"), 19, "mugen_stage_shadow_state"},
    {QT_TRANSLATE_NOOP("MStageEditor", "Reflection"), 20, "mugen_stage_reflection_state"},
    {QT_TRANSLATE_NOOP("MStageEditor", "Music"), 24, "mugen_stage_music_state"},
    {QT_TRANSLATE_NOOP("MStageEditor", "Aspect ratio adjustments"), INT_MAX, "mugen_stage_aspect_state"},
};

constexpr int MusicComponent = 49;
constexpr int LoopComponent = 51;
// First of sixteen components, four for each player in the order x, y, z, facing. Player n starts
// at 20 + (n - 1) * 4, so player 3 has 28 to 31, and its counterpart in player 1 is found 8 lower.
constexpr int PlayerComponent = 20;
// Bounds the loops over the component table and sizes the stored arrays through ComponentCount, so
// it has to match the number of rows there.
constexpr int ComponentTotal = 60;

// The integer field of the camera start and bounds.
int* settingField(MStageSettings& settings, MStageSettings::Value value)
{
    // Only components marked SettingsHolder may be passed on to here, since any value without a
    // case of its own ends up at boundHigh.
    switch (value) {
    case MStageSettings::StartX:
        return &settings.startX;
    case MStageSettings::StartY:
        return &settings.startY;
    case MStageSettings::BoundLeft:
        return &settings.boundLeft;
    case MStageSettings::BoundRight:
        return &settings.boundRight;
    case MStageSettings::BoundLow:
        return &settings.boundLow;
    default:
        return &settings.boundHigh;
    }
}

QString trStage(const char* text)
{
    return QCoreApplication::translate("MStageEditor", text);
}

// Decides between the real and the integer calls of the document, by the type of the property that
// contains the component. A number outside all properties counts as an integer.
bool isReal(int component)
{
    for (const Property& p : properties) {
        if (component >= p.first && component < p.first + p.count)
            return QLatin1String(p.type).startsWith(QLatin1String("float"));
    }
    return false;
}

// The first component of a key, or -1.
int componentOf(quint32 block, quint32 key)
{
    // For a repeated key the first match is what callers rely on: Color gives 41, and apply fills
    // 42 and 43 from there.
    const Component* table = componentTable();
    for (int i = 0; i < ComponentTotal; ++i) {
        if (table[i].block == block && table[i].key == key)
            return i;
    }
    return -1;
}

int propertyOf(int component)
{
    for (int i = 0; i < int(MStageEditor::PropertyCount); ++i) {
        if (component >= properties[i].first && component < properties[i].first + properties[i].count)
            return i;
    }
    return -1;
}

// The block has to be tested too, because YScale is also a key of the Shadow block, where it
// belongs to the grid's "Y Scale" row and not to the toolbar.
bool isToolbarKey(quint32 block, quint32 key)
{
    return block == Block::StageInfo
           && (key == Key::Hires || key == Key::XScale || key == Key::YScale || key == Key::AutoTurn || key == Key::ResetBG);
}

QVector<MCodeDocument::ChangeItem> watchedKeys()
{
    QVector<MCodeDocument::ChangeItem> items;
    const Component* table = componentTable();
    for (int i = 0; i < ComponentTotal; ++i) {
        // Repeated keys are dropped by comparing with the previous row only, which works as long
        // as they stay adjacent. The three Color rows give one item, so a change of that line is
        // not listed three times. Intensity stays listed twice, as its blocks differ.
        if (i == 0 || table[i].key != table[i - 1].key || table[i].block != table[i - 1].block)
            items.append({table[i].block, table[i].key});
    }
    for (quint32 key : {Key::Hires, Key::XScale, Key::YScale, Key::AutoTurn, Key::ResetBG})
        items.append({Block::StageInfo, key});
    return items;
}

} // namespace

MStageEditor::MStageEditor()
{
    static_assert(ComponentTotal == ComponentCount, "one stored value per component");
    // Runs before the controls exist, so that m_values and m_present, which have no initializers,
    // are filled before the grid can ask for them.
    resetValues();
    if (m_interface)
        declareControls();
}

MStageEditor::~MStageEditor()
{
    if (document) {
        // The listener registered in setDocument captures this, so it has to be removed before the
        // editor goes away.
        document->unlistenToChanges(this);
        disconnect(document, nullptr, this, nullptr);
    }
}

void MStageEditor::declareControls()
{
    using WidgetControl = KV::WidgetControl;
    using Control = KV::Control;
    const KV::Translator* texts = MTranslator::instance();
    KV::Interface* iface = m_interface;
    // Stays null if the interface returns no property grid, and the QPointer clears itself when
    // the widget is deleted; that is why the uses of m_grid test it first.
    m_grid = dynamic_cast<KV::PropertyEdit*>(
        iface->control(QStringLiteral("stage_properties"), WidgetControl::make(Control::PropertyEdit).declaration()));
    // The slot carries the user's click to the editor and the setter signal carries the document's
    // state to the box. SLOT and SIGNAL produce strings that Qt matches at run time, so renaming
    // one in the header without changing it here still compiles.
    const auto checkBox = [&](const char* name, unsigned textId, const char* slot, const char* setter) {
        const WidgetControl head = WidgetControl::make(Control::CheckBox, this, slot, setter);
        iface->control(QLatin1String(name), WidgetControl::Text::make(head, texts, textId).declaration());
    };
    // Same two-way wiring as the check boxes, plus enabled10, which activate() emits to enable or
    // disable the spin box by the project's version.
    const auto scale = [&](const char* name, const char* slot, const char* setter) {
        const WidgetControl head =
            WidgetControl::make(Control::DoubleSpinBox, this, slot, setter, SIGNAL(enabled10(bool)));
        iface->control(QLatin1String(name), WidgetControl::DoubleSpinBox::make(head, 0.1, 777.0, 1.0).declaration());
    };
    const auto text = [&](const char* name, Control::Type type, unsigned textId, bool shared) {
        const WidgetControl head = WidgetControl::make(type, nullptr, nullptr, nullptr, nullptr, shared);
        iface->control(QLatin1String(name), WidgetControl::Text::make(head, texts, textId).declaration());
    };
    checkBox("stage_hires", 225, SLOT(hiResChanged(bool)), SIGNAL(setHiRes(bool)));
    checkBox("stage_auto_turn", 226, SLOT(autoTurnChanged(bool)), SIGNAL(setAutoTurn(bool)));
    checkBox("stage_reset_bg", 227, SLOT(resetBGChanged(bool)), SIGNAL(setResetBG(bool)));
    scale("stage_scale_x", SLOT(scaleXChanged(double)), SIGNAL(setScaleX(double)));
    scale("stage_scale_y", SLOT(scaleYChanged(double)), SIGNAL(setScaleY(double)));
    text("stage_x_lb", Control::Label, 218, true);
    text("stage_y_lb", Control::Label, 219, true);
    text("stage_width_lb", Control::Label, 220, true);
    text("stage_height_lb", Control::Label, 221, true);
    text("stage_local_coord", Control::GroupBox, 222, false);
    text("stage_local_width_lb", Control::Label, 223, false);
    text("stage_local_height_lb", Control::Label, 224, false);
    text("stage_scale", Control::GroupBox, 228, false);
    text("stage_scale_x_lb", Control::Label, 229, false);
    text("stage_scale_y_lb", Control::Label, 230, false);
}

const char* MStageEditor::name() const
{
    return "stage";
}

QString MStageEditor::displayName() const
{
    return MTranslator::instance()->trText(217);
}

bool MStageEditor::isModified() const
{
    return document && document->isModified();
}

void MStageEditor::release()
{
    // The editor must have been created with new, and the caller must not use it after this call.
    delete this;
}

KV::PropertyEdit* MStageEditor::grid() const
{
    return m_grid;
}

KV::Project* MStageEditor::project() const
{
    return document ? document->project() : nullptr;
}

quint32 MStageEditor::versionLine() const
{
    KV::Project* owner = project();
    const auto* main = owner ? dynamic_cast<const KV::CodeDocument*>(owner->mainFile()) : nullptr;
    // The version line is what remains above the low 24 bits: 0x03000000 gives 3. Without a bound
    // document or a main code file it is 0, which leaves only the properties with version 0
    // available.
    return main ? main->root().version() >> 24 : 0;
}

void MStageEditor::activate()
{
    KV::ExtraEditor::activate();
    KV::Project* current = m_interface ? m_interface->currentProject() : nullptr;
    const auto* main = current ? dynamic_cast<const KV::CodeDocument*>(current->mainFile()) : nullptr;
    // Asks the interface's current project and not the bound document, so the scale boxes get
    // their state even when no stage is bound. With no project at all nothing is emitted and they
    // keep the state they had.
    if (current)
        emit enabled10(main && (main->root().version() >> 24) >= 2);
}

void MStageEditor::projectSwitched(KV::Project* current)
{
    auto* main = current ? dynamic_cast<MCodeDocument*>(current->mainFile()) : nullptr;
    // Has to come before binding: setDocument resets the editor's own values but not the settings
    // it is given, and a key without a line would otherwise keep the previous project's value.
    m_projectSettings.loadDefaults(MStageSettings::AllValues);
    if (main && main->root().fileType() == MCodeFile::StageFile)
        setDocument(main, &m_projectSettings);
    else
        setDocument(nullptr, nullptr);
}

void MStageEditor::documentDestroyed()
{
    // Its listeners went with it.
    document = nullptr;
    // QObject emits destroyed from its own destructor, when the document's derived part is already
    // gone, so the pointers are only dropped here and no call is made on the document.
    stageSettings = nullptr;
    if (m_grid)
        m_grid->setProvider(nullptr);
}

void MStageEditor::resetValues()
{
    const Component* table = componentTable();
    for (int i = 0; i < ComponentCount; ++i) {
        // Players 3 and 4 get the plain table default first; the followPlayer calls at the end
        // then replace it with the derived one, which needs players 1 and 2 to be reset already.
        // With both leaders at 0, player 3 starts at x -25 and player 4 at x 25.
        m_values[i] = table[i].defaultValue;
        m_present[i] = false;
    }
    m_music.clear();
    m_autoTurn = false;
    m_resetBackgrounds = true;
    zOffset = 190;
    zOffsetLink = -1;
    p1StartX = p1StartY = p2StartX = p2StartY = 0;
    followPlayer(3);
    followPlayer(4);
}

void MStageEditor::setDocument(MCodeDocument* newDocument, MStageSettings* settings)
{
    // The old document is left even if the same one is bound again, so the listener is never
    // registered twice.
    if (document) {
        document->unlistenToChanges(this);
        disconnect(document, nullptr, this, nullptr);
    }
    // Takes the grid off this provider while the values of a different document are put in place;
    // it is attached again near the end, once they are complete.
    if (m_grid && newDocument && newDocument != document)
        m_grid->setProvider(nullptr);
    document = newDocument;
    stageSettings = settings;
    resetValues();
    // The flags' controls show their defaults until a line says otherwise.
    m_inChange = true;
    // The new document is already bound here. With m_inChange set, slots that the check boxes call
    // in response return early in toolbarWrite, and showing the defaults does not write lines into
    // it.
    emit setAutoTurn(m_autoTurn);
    emit setResetBG(m_resetBackgrounds);
    m_inChange = false;
    if (document) {
        connect(document, &QObject::destroyed, this, &MStageEditor::documentDestroyed);
        // Lines reported while the listener is being registered are stored without refreshing the
        // grid row by row, since setProvider below covers all rows at once.
        ++m_loading;
        document->listenToChanges(
            watchedKeys(),
            [this](MCodeDocument::ChangeReason reason, const MSingletonGroup* group, const MValue* value) {
                valueChanged(reason, group, value);
            },
            this);
        --m_loading;
        notifyChanged();
        emit modified();
    }
    // Without a stage the rows are disabled: a hidden grid is not built for them (another
    // project kind is open), a grid built before keeps its rows.
    if (m_grid && (document || m_grid->isVisible()))
        m_grid->setProvider(this);
    enableProperties();
}

void MStageEditor::enableProperties()
{
    if (!m_grid)
        return;
    const quint32 line = versionLine();
    for (unsigned i = 0; i < PropertyCount; ++i)
        m_grid->setPropertyEnabled(i, document && properties[i].version <= line);
}

void MStageEditor::valueChanged(MCodeDocument::ChangeReason reason, const MSingletonGroup* group,
                                const MValue* value)
{
    // Applying a line emits setter signals that can lead back here through the controls; such a
    // nested report is ignored.
    if (m_inChange)
        return;
    m_inChange = true;
    // A line commented out is no longer in force.
    const bool removed = reason == MCodeDocument::ValueRemoved || !value->isEnabled();
    // A removed line still comes with its value object, as its key is needed to find the
    // component. Passing null for the value makes apply fall back to the default.
    const int refreshed = apply(group->key(), numberOf(value->key()), removed ? nullptr : value);
    if (!m_loading && refreshed >= 0 && m_grid)
        m_grid->propertyChanged(unsigned(refreshed));
    m_inChange = false;
    // Sent only after m_inChange is cleared, so an edit that a receiver makes in response is not
    // ignored.
    emit modified();
    notifyChanged();
}

int MStageEditor::apply(quint32 block, quint32 key, const MValue* value)
{
    if (isToolbarKey(block, key)) {
        applyToolbar(key, value);
        return -1;
    }
    const int first = componentOf(block, key);
    if (first < 0)
        return -1;
    const Component& c = componentTable()[first];
    // Recorded before the value is worked out, because followPlayer below uses it to tell a
    // player's own line from a derived value. Only the first component of a repeated key is
    // marked.
    m_present[first] = value != nullptr;
    if (first == MusicComponent) {
        // The file name lives in m_music alone; slot 49 of m_values keeps its default 0 and is
        // never read as a number.
        m_music = value ? value->asString() : QString();
    } else if (key == Key::Color) {
        const QVector<int> numbers = value ? value->asIntVector() : QVector<int>();
        // A short list is filled up with zeros: "10,20" is stored as 10, 20, 0.
        for (int i = 0; i < 3; ++i)
            m_values[first + i] = i < numbers.size() ? numbers.at(i) : 0;
    } else if (key == Key::FadeRange) {
        const QPoint range = value ? value->asPoint() : QPoint();
        m_values[first] = range.x();
        m_values[first + 1] = range.y();
    } else if (first == LoopComponent) {
        // Any nonzero number is stored as 1, so the comparison in setValue sees only 0 or 1. A
        // missing line means the loop is on.
        m_values[first] = value ? double(value->asInt() != 0) : 1.0;
    } else {
        m_values[first] = value ? (isReal(first) ? value->asReal() : double(value->asInt())) : c.defaultValue;
    }
    if (c.holder == SettingsHolder && stageSettings) {
        *settingField(*stageSettings, c.setting) = int(m_values[first]);
    } else if (c.holder == ZOffsetHolder) {
        zOffset = int(m_values[first]);
    } else if (c.holder == ZOffsetLinkHolder) {
        zOffsetLink = int(m_values[first]);
    }
    // The range test keeps out LeftBound and RightBound, components 36 and 37, which share the
    // PlayerInfo block but belong to no player.
    if (block == Block::PlayerInfo && first >= PlayerComponent && first < PlayerComponent + 16) {
        p1StartX = int(m_values[PlayerComponent]);
        p1StartY = int(m_values[PlayerComponent + 1]);
        p2StartX = int(m_values[PlayerComponent + 4]);
        p2StartY = int(m_values[PlayerComponent + 5]);
        // Four components make a player: P2StartY is 25, (25 - 20) / 4 + 1 gives 2, and player 4
        // is worked out again. A line of player 3 or 4 updates that player itself, which restores
        // the derived value when the line was removed.
        const int player = (first - PlayerComponent) / 4 + 1;
        followPlayer(player <= 2 ? player + 2 : player);
    }
    return propertyOf(first);
}

double MStageEditor::derived(int component) const
{
    const int offset = component - PlayerComponent;
    const int player = offset / 4 + 1;
    // Components outside the player range end up here too: 36 gives player 5, and those below 20
    // give at most 1. They take the default of the table.
    if (player < 3 || player > 4)
        return componentTable()[component].defaultValue;
    // Eight components back is the same field two players earlier, so player 3 follows 1 and
    // player 4 follows 2. Only start x is shifted: with player 1 at -70, player 3 gets -95; with
    // player 2 at 70, player 4 gets 95. Start y, z and facing are copied.
    const double leader = m_values[component - 8];
    if (offset % 4 != 0)
        return leader;
    return player == 3 ? leader - 25 : leader + 25;
}

void MStageEditor::followPlayer(int player)
{
    if (player < 3 || player > 4)
        return;
    const int first = PlayerComponent + (player - 1) * 4;
    for (int i = first; i < first + 4; ++i) {
        // Decided field by field: a player 3 with only an x line keeps that x and still follows
        // player 1 in the rest.
        if (!m_present[i])
            m_values[i] = derived(i);
    }
    // The follower's row is refreshed here because apply returns only the row of the line that
    // changed. For a change in player 1 both rows are updated, each by its own path.
    if (!m_loading && m_grid && document)
        m_grid->propertyChanged(unsigned(propertyOf(first)));
}

// Each missing line has its own default: off for Hires and AutoTurn, on for ResetBG, 1.0 for the
// scales. They have to agree with the defaults that the toolbar slots pass to toolbarWrite.
void MStageEditor::applyToolbar(quint32 key, const MValue* value)
{
    switch (key) {
    case Key::Hires:
        if (stageSettings)
            stageSettings->highResolution = value && value->asInt() != 0;
        emit setHiRes(value && value->asInt() != 0);
        break;
    case Key::XScale:
    case Key::YScale: {
        const double scale = value ? value->asReal() : 1.0;
        if (stageSettings)
            (key == Key::XScale ? stageSettings->xScale : stageSettings->yScale) = scale;
        if (key == Key::XScale)
            emit setScaleX(scale);
        else
            emit setScaleY(scale);
        break;
    }
    case Key::AutoTurn:
        m_autoTurn = value && value->asInt() != 0;
        emit setAutoTurn(m_autoTurn);
        break;
    case Key::ResetBG:
        m_resetBackgrounds = !value || value->asInt() != 0;
        emit setResetBG(m_resetBackgrounds);
        break;
    default:
        break;
    }
}

unsigned MStageEditor::count() const
{
    return PropertyCount;
}

QString MStageEditor::type(unsigned index) const
{
    return QLatin1String(index < PropertyCount ? properties[index].type : "int");
}

QString MStageEditor::name(unsigned index) const
{
    return index < PropertyCount ? trStage(properties[index].name) : QString();
}

QString MStageEditor::category(unsigned index) const
{
    // The first section whose last index is not below the property wins, so the sections must be
    // in ascending order. Index 5, "Bounds", fails 5 <= 3 and passes 5 <= 8, which makes it
    // "Camera".
    for (const Section& section : sections) {
        if (int(index) <= section.last)
            return trStage(section.category);
    }
    return QString();
}

QString MStageEditor::categoryFoldName(unsigned sectionIndex) const
{
    return sectionIndex < SectionCount ? QLatin1String(sections[sectionIndex].foldKey) : QString();
}

double MStageEditor::componentValue(int component) const
{
    const Component& c = componentTable()[component];
    if (c.holder != SettingsHolder)
        return m_values[component];
    // Camera start and bounds are read from the shared settings and not from m_values, so a change
    // made there by other code is shown as well. Without settings the table default is used.
    return stageSettings ? *settingField(*stageSettings, c.setting) : c.defaultValue;
}

QVariantList MStageEditor::components(unsigned index) const
{
    // The index is not checked here; value() rejects numbers past the end before calling.
    const Property& p = properties[index];
    const bool real = QLatin1String(p.type).startsWith(QLatin1String("float"));
    QVariantList list;
    for (int i = p.first; i < p.first + p.count; ++i)
        list << (real ? QVariant(componentValue(i)) : QVariant(int(componentValue(i))));
    return list;
}

QVariant MStageEditor::value(unsigned index) const
{
    if (index >= PropertyCount)
        return QVariant();
    const Property& p = properties[index];
    if (p.first == MusicComponent)
        return m_music;
    if (p.first == LoopComponent)
        return m_values[LoopComponent] != 0;
    const QVariantList list = components(index);
    // A property with one component is handed over bare, others as a list in component order.
    // setValue accepts the same shapes, and points for pairs.
    return p.count == 1 ? list.first() : QVariant(list);
}

QMap<QString, QVariant> MStageEditor::options(unsigned index) const
{
    QMap<QString, QVariant> map;
    if (index >= PropertyCount)
        return map;
    if (properties[index].translator >= 0)
        map.insert(QStringLiteral("translator"), commonPropertyTranslator(CommonTranslator(properties[index].translator)));
    KV::Project* owner = project();
    if (properties[index].first == MusicComponent && owner) {
        // The archive travels as a plain void pointer, so whoever reads this option has to cast it
        // back to exactly the type that archive() returns.
        map.insert(QStringLiteral("baseArchive"), QVariant::fromValue(static_cast<void*>(owner->archive())));
        map.insert(QStringLiteral("basePath"), owner->absolutePath());
    }
    return map;
}

QVector<double> MStageEditor::componentsOf(unsigned index, const QVariant& value) const
{
    const Property& p = properties[index];
    QVector<double> values(p.count);
    // Starts from the defaults, not from the current values. The test picks components 28 to 35,
    // players 3 and 4, whose defaults depend on their leaders.
    for (int i = 0; i < p.count; ++i)
        values[i] = p.first + i >= PlayerComponent + 8 && p.first + i < PlayerComponent + 16
                        ? derived(p.first + i)
                        : componentTable()[p.first + i].defaultValue;
    // An invalid variant therefore stands for a reset of the whole property.
    if (!value.isValid())
        return values;
    if (p.count == 1) {
        values[0] = p.first == LoopComponent ? double(value.toBool()) : value.toDouble();
        return values;
    }
    const bool real = QLatin1String(p.type).startsWith(QLatin1String("float"));
    // Integer properties lose their fraction toward zero, so 2.7 becomes 2 and -2.7 becomes -2,
    // the same result as the int conversion used when writing.
    const auto store = [&](int i, double v) { values[i] = real ? v : std::trunc(v); };
    if (p.count == 2 && (value.userType() == QMetaType::QPoint || value.userType() == QMetaType::QPointF)) {
        const QPointF point = value.toPointF();
        store(0, point.x());
        store(1, point.y());
        return values;
    }
    const QVariantList list = value.toList();
    // A pair needs both parts; longer values take what they are given.
    if (p.count == 2 && list.size() < 2)
        return values;
    // Components past the end of a short list keep the default: two numbers given for "Bounds" set
    // left and right, while low and high go back to 0 and -25.
    for (int i = 0; i < p.count && i < list.size(); ++i)
        store(i, list.at(i).toDouble());
    return values;
}

void MStageEditor::setValue(unsigned index, const QVariant& value)
{
    if (!document || !stageSettings || index >= PropertyCount)
        return;
    const Property& p = properties[index];
    if (p.first == MusicComponent) {
        const QString file = value.isValid() ? value.toString() : QString();
        if (file != m_music)
            document->changeStringValue(Block::Music, Key::BGMusic, file, QString());
        return;
    }
    const QVector<double> values = componentsOf(index, value);
    QVector<int> changed;
    // Only components that differ from what is shown are written, so editing one field of "Player
    // 1" leaves the other three lines alone.
    for (int i = 0; i < p.count; ++i) {
        const double current = componentValue(p.first + i);
        if (values[i] != current || std::isnan(values[i]) || std::isnan(current))
            changed << i;
    }
    if (changed.isEmpty())
        return;
    const quint32 key = componentTable()[p.first].key;
    // Several changed components normally mean several lines, which are bracketed as one change.
    // Color and FadeRange keep all their numbers in one line and need a single call, even when
    // just one number differs.
    const bool grouped = changed.size() > 1 && key != Key::Color && key != Key::FadeRange;
    if (grouped)
        document->beginChange();
    if (key == Key::Color) {
        document->changeVecValue(Block::Shadow, Key::Color, {int(values[0]), int(values[1]), int(values[2])}, {0, 0, 0});
    } else if (key == Key::FadeRange) {
        document->changePointValue(Block::Shadow, Key::FadeRange, QPoint(int(values[0]), int(values[1])), QPoint(0, 0));
    } else {
        for (int i : changed)
            write(p.first + i, values[i]);
    }
    if (grouped)
        document->endChange();
}

void MStageEditor::write(int component, double value)
{
    const Component& c = componentTable()[component];
    const bool follower = component >= PlayerComponent + 8 && component < PlayerComponent + 16;
    // This has to be the same default that a missing line gives on reading. For player 4's start x
    // with player 2 at 70 it is 95 and not the table's 0.
    const double defaultValue = follower ? derived(component) : c.defaultValue;
    if (isReal(component))
        document->changeRealValue(c.block, c.key, value, defaultValue);
    else
        document->changeIntValue(c.block, c.key, int(value), int(defaultValue));
}

void MStageEditor::toolbarWrite(quint32 key, double value, double defaultValue, bool real)
{
    // Stops the echo: when applyToolbar sets a control from a document line, the control's slot
    // lands here while m_inChange is set, and nothing is written back.
    if (m_inChange || !document)
        return;
    if (real)
        document->changeRealValue(Block::StageInfo, key, value, defaultValue);
    else
        document->changeIntValue(Block::StageInfo, key, int(value), int(defaultValue));
}

void MStageEditor::hiResChanged(bool on)
{
    toolbarWrite(Key::Hires, on, 0, false);
}

void MStageEditor::autoTurnChanged(bool on)
{
    toolbarWrite(Key::AutoTurn, on, 0, false);
}

void MStageEditor::resetBGChanged(bool on)
{
    // The default is 1 here, unlike the other two flags, because a stage without this line does
    // reset its backgrounds.
    toolbarWrite(Key::ResetBG, on, 1, false);
}

void MStageEditor::scaleXChanged(double scale)
{
    toolbarWrite(Key::XScale, scale, 1.0, true);
}

void MStageEditor::scaleYChanged(double scale)
{
    toolbarWrite(Key::YScale, scale, 1.0, true);
}
