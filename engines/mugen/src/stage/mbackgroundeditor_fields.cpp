// The element fields of the background editor: their declarations, the slots that write
// an element's lines and the setter signals that show an element.
#include "stage/mbackgroundeditor.h"

#include "background/mbackgrounddef.h"
#include "parser/mdescriptorids.h"
#include "stage/mcontrollereditor.h"
#include "texts/mtranslator.h"

#include "kv/core/interface.h"
#include "kv/widgets/control.h"

#include <QAction>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QSpinBox>

#include <cmath>
#include <cstdint>

namespace {

// Tolerance below which two reals count as the same value, so rounding noise from a spin box does
// not become an edit. writeDouble and both alpha slots use it.
constexpr double Equal = 1e-12;
// Bound on both sides of each double spin box declared here: they accept -999999 to 999999.
constexpr double Range = 999999;

// Text ids of the type choices, ended by -1. The position of an id is the combo index, so the
// order has to match typeIndex and the types table in typeChanged: 193 sits at index 3, which is
// Parallax.
const int s_typeTexts[] = {190, 191, 192, 193, 194, -1};
// Same order as s_transByIndex and transIndex. A choice inserted here without changing those two
// would show one mode and write another.
const int s_transTexts[] = {61, 189, 62, 63, 64, -1};
// The combo index is cast straight to MBackground::WindowMode in winModeChanged, so these texts
// must follow the order of that enum.
const int s_windowTexts[] = {172, 173, 174, -1};
// Tied by position to MBackground::ParallaxMode in the same way, through the cast in
// paralModeChanged.
const int s_parallaxTexts[] = {183, 184, 185, -1};

// Trans keywords by combo index, and back: addalpha shows as "Addition".
const unsigned s_transByIndex[] = {MDescriptorIds::Word::None, MDescriptorIds::Word::Default,
                                   MDescriptorIds::Word::Add, MDescriptorIds::Word::Add1,
                                   MDescriptorIds::Word::Sub};

// Turns an element's blend keyword into the index shown in the trans combo. Two keywords share
// index 2, so the mapping loses the difference between Add and AddAlpha; transChanged compares
// indexes and not keywords for that reason. A keyword that is not listed shows as index 0.
int transIndex(unsigned keyword)
{
    switch (keyword) {
    case MDescriptorIds::Word::Default:
        return 1;
    case MDescriptorIds::Word::Add:
    case MDescriptorIds::Word::AddAlpha:
        return 2;
    case MDescriptorIds::Word::Add1:
        return 3;
    case MDescriptorIds::Word::Sub:
        return 4;
    default:
        return 0;
    }
}

// Inverse of the types table in typeChanged, shifted by one: Normal is entry 0 there and index 1
// here. Index 0 is left for an unknown type and for the type 0 of an empty selection.
int typeIndex(unsigned type)
{
    switch (type) {
    case MDescriptorIds::Element::Normal:
        return 1;
    case MDescriptorIds::Element::Anim:
        return 2;
    case MDescriptorIds::Element::Parallax:
        return 3;
    case MDescriptorIds::Element::Dummy:
        return 4;
    default:
        return 0;
    }
}

// The values of an empty selection.
MBackground::Settings neutralSettings()
{
    // Starts from the default settings and overrides the ones that should read as empty or zero
    // when no element is selected. Fields not named here show their default values.
    MBackground::Settings neutral;
    neutral.type = 0;
    neutral.blendType = MDescriptorIds::Word::None;
    neutral.scaleStart = QPointF(0, 0);
    neutral.zoomDelta = 0;
    neutral.window = QRect(0, 0, 0, 0);
    neutral.yScaleStart = 0;
    return neutral;
}

// One declared control: its kind and range or choices, the editor's slot, setter and
// enabling signals, and its label.
struct Field
{
    // The name under which the control is declared to the interface. The members are filled by
    // position in createControls, so their order is part of how each declaration reads.
    const char* name;
    KV::Control::Type kind;
    // The slot, setter and enable strings come from the SLOT and SIGNAL macros, so a misspelt
    // signature compiles and only shows at run time.
    const char* slot;
    const char* setter;
    const char* enable;
    // Null means that no label is declared along with the control; labelText is then ignored.
    const char* label;
    unsigned labelText;
    // Spin boxes: the range; combo boxes: the choices; check boxes: the text.
    std::int32_t minimum = INT32_MIN;
    // With the default limits a spin box takes the whole 32-bit range, so a number is not clamped
    // on display unless its declaration gives a narrower range.
    std::int32_t maximum = INT32_MAX;
    // A list of text ids ended by -1. Only the pointer is kept, so it must point to one of the
    // static tables above.
    const int* choices = nullptr;
    unsigned text = 0;
};

} // namespace

// Declares the controls of an element to the interface, wiring each to a slot that writes the
// value, a signal that shows it and a signal that enables it. The lambdas first build the shared
// forms; the calls below are then one per control. The pointers kept from some calls let other
// methods reach those boxes directly.
void MBackgroundEditor::createControls()
{
    const KV::Translator* texts = MTranslator::instance();
    const char* bg = SIGNAL(bgEnabled(bool));
    const char* spr = SIGNAL(sprEnabled(bool));
    const char* scale = SIGNAL(scaleEnabled(bool));
    const char* win = SIGNAL(winEnabled(bool));
    const char* parallax = SIGNAL(parallaxEnabled(bool));
    // Declares a text with no slot, setter or enabling signal, so updateEnabled has no signal that
    // greys it.
    const auto label = [&](const char* name, unsigned textId, bool shared) {
        const KV::WidgetControl head = KV::WidgetControl::make(KV::Control::Label, nullptr, nullptr, nullptr,
                                                               nullptr, shared);
        m_interface->control(QLatin1String(name), KV::WidgetControl::Text::make(head, texts, textId).declaration());
    };
    const auto group = [&](const char* name, unsigned textId) {
        const KV::WidgetControl head = KV::WidgetControl::make(KV::Control::GroupBox);
        m_interface->control(QLatin1String(name), KV::WidgetControl::Text::make(head, texts, textId).declaration());
    };
    // Single path for the input fields: declares the label if there is one, then the control with
    // the extra data its kind needs. It returns the widget so that the caller can keep it.
    const auto declare = [&](const Field& field) -> QWidget* {
        if (field.label)
            label(field.label, field.labelText, false);
        const KV::WidgetControl head =
            KV::WidgetControl::make(field.kind, this, field.slot, field.setter, field.enable);
        const QString name = QLatin1String(field.name);
        switch (field.kind) {
        case KV::Control::LineEdit:
            return m_interface->control(name, KV::WidgetControl::LineEdit::make(head, NameValidator).declaration());
        case KV::Control::ComboBox:
            return m_interface->control(
                name, KV::WidgetControl::ComboBox::make(head, texts, field.choices, false).declaration());
        case KV::Control::CheckBox:
            return m_interface->control(name, KV::WidgetControl::Text::make(head, texts, field.text).declaration());
        case KV::Control::SpinBox:
            return m_interface->control(
                name, KV::WidgetControl::SpinBox::make(head, field.minimum, field.maximum).declaration());
        // Any kind not listed above ends up as a double spin box, so a new kind of field needs its
        // own case.
        default:
            return m_interface->control(
                name, KV::WidgetControl::DoubleSpinBox::make(head, -Range, Range, 1).declaration());
        }
    };
    // Shorthand for an integer field with the full 32-bit range. Fields with real limits, such as
    // the sprite numbers and the alphas, call declare directly.
    const auto spin = [&](const char* name, const char* slot, const char* setter, const char* enable,
                          const char* labelName, unsigned labelText) {
        return declare({name, KV::Control::SpinBox, slot, setter, enable, labelName, labelText});
    };
    const auto real = [&](const char* name, const char* slot, const char* setter, const char* enable,
                          const char* labelName, unsigned labelText) {
        return declare({name, KV::Control::DoubleSpinBox, slot, setter, enable, labelName, labelText});
    };
    const auto combo = [&](const char* name, const char* slot, const char* setter, const char* enable,
                           const char* labelName, unsigned labelText, const int* choices) {
        Field field{name, KV::Control::ComboBox, slot, setter, enable, labelName, labelText};
        field.choices = choices;
        return declare(field);
    };
    // A check box carries its own text, so it gets no separate label, and the widget is not handed
    // back.
    const auto check = [&](const char* name, const char* slot, const char* setter, const char* enable,
                           unsigned text) {
        Field field{name, KV::Control::CheckBox, slot, setter, enable, nullptr, 0};
        field.text = text;
        declare(field);
    };

    label("bgs_x_lb", 114, true);
    label("bgs_y_lb", 115, true);
    label("bgs_mode_lb", 116, true);
    // The scroll bar that picks the element has its own enabling signal instead of the one for the
    // fields: moving between elements stays possible during playback, when the fields are closed.
    m_interface->control(QStringLiteral("bgs_sel"),
                         KV::WidgetControl::make(KV::Control::ScrollBar, this, SLOT(selPosChanged(int)),
                                                 SIGNAL(setSelPos(int)), SIGNAL(enabled(bool)))
                             .declaration());
    m_interface->control(QStringLiteral("bgs_sel_lb"),
                         KV::WidgetControl::make(KV::Control::Label, this, nullptr, SIGNAL(setPosText(QString)))
                             .declaration());

    declare({"bgs_name", KV::Control::LineEdit, SLOT(nameChanged(QString)), SIGNAL(setName(QString)), bg,
             "bgs_name_lb", 124});
    combo("bgs_type", SLOT(typeChanged(int)), SIGNAL(setType(int)), bg, "bgs_type_lb", 123, s_typeTexts);
    group("bgs_spr", 145);
    label("bgs_grp_lb", 146, false);
    label("bgs_num_lb", 147, false);
    // The range is the unsigned 16-bit one, 0 to 65535, extended by -1 at the lower end.
    declare({"bgs_spr_grp", KV::Control::SpinBox, SLOT(sprGroupChanged(int)), SIGNAL(setSprGroup(int)), spr,
             "bgs_spr_grp_lb", 148, -1, 65535});
    declare({"bgs_spr_num", KV::Control::SpinBox, SLOT(sprNumberChanged(int)), SIGNAL(setSprNumber(int)), spr,
             "bgs_spr_num_lb", 149, -1, 65535});
    // Has an enabling signal of its own because the number applies to animated elements and, in
    // version 1.1, to parallax ones too; see updateEnabled.
    spin("bgs_anim_no", SLOT(animNoChanged(int)), SIGNAL(setAnimNo(int)), SIGNAL(animEnabled(bool)),
         "bgs_anim_no_lb", 125);
    spin("bgs_id", SLOT(IDChanged(int)), SIGNAL(setID(int)), bg, "bgs_id_lb", 126);
    spin("bgs_layer", SLOT(layerChanged(int)), SIGNAL(setLayer(int)), bg, "bgs_layer_lb", 127);
    check("bgs_pos_link", SLOT(posLinkChanged(bool)), SIGNAL(setPosLink(bool)), bg, 128);
    // Follows the sprite signal and not the general one, so the box is open only for the types
    // that show a sprite, Normal and Parallax.
    check("bgs_mask", SLOT(maskChanged(bool)), SIGNAL(setMask(bool)), spr, 129);
    label("bgs_start_lb", 130, false);
    group("bgs_start", 130);
    // The cast yields null if the interface returns nothing or a widget of another class, so users
    // of the kept pointers have to check them, as showWindow does for the window boxes.
    m_startXBox = qobject_cast<QDoubleSpinBox*>(
        real("bgs_start_x", SLOT(startXChanged(double)), SIGNAL(setStartX(double)), bg, "bgs_start_x_lb", 131));
    m_startYBox = qobject_cast<QDoubleSpinBox*>(
        real("bgs_start_y", SLOT(startYChanged(double)), SIGNAL(setStartY(double)), bg, "bgs_start_y_lb", 132));
    label("bgs_delta_lb", 133, false);
    group("bgs_delta", 133);
    label("bgs_delta_x_lb", 134, true);
    label("bgs_delta_y_lb", 135, true);
    // No label of its own: the texts for the two delta fields are declared separately just above.
    real("bgs_delta_x", SLOT(deltaXChanged(double)), SIGNAL(setDeltaX(double)), bg, nullptr, 0);
    real("bgs_delta_y", SLOT(deltaYChanged(double)), SIGNAL(setDeltaY(double)), bg, nullptr, 0);
    group("bgs_velocity", 136);
    real("bgs_velocity_x", SLOT(velocityXChanged(double)), SIGNAL(setVelocityX(double)), bg, "bgs_velocity_x_lb",
         137);
    real("bgs_velocity_y", SLOT(velocityYChanged(double)), SIGNAL(setVelocityY(double)), bg, "bgs_velocity_y_lb",
         138);
    group("bgs_tile", 139);
    spin("bgs_tile_x", SLOT(tileXChanged(int)), SIGNAL(setTileX(int)), bg, "bgs_tile_x_lb", 140);
    spin("bgs_tile_y", SLOT(tileYChanged(int)), SIGNAL(setTileY(int)), bg, "bgs_tile_y_lb", 141);
    group("bgs_tile_spacing", 142);
    spin("bgs_tile_spacing_x", SLOT(tileSpcXChanged(int)), SIGNAL(setTileSpcX(int)), bg, "bgs_tile_spacing_x_lb",
         143);
    spin("bgs_tile_spacing_y", SLOT(tileSpcYChanged(int)), SIGNAL(setTileSpcY(int)), bg, "bgs_tile_spacing_y_lb",
         144);
    combo("bgs_trans", SLOT(transChanged(int)), SIGNAL(setTrans(int)), bg, "bgs_trans_lb", 150, s_transTexts);
    // The alphas are edited in steps of 1/256, where 256 is a factor of 1.0 and 128 is 0.5. The
    // range must agree with the 256 used in emitFields, transChanged and the two alpha slots.
    declare({"bgs_transsrc", KV::Control::SpinBox, SLOT(alphaSrcChanged(int)), SIGNAL(setAlphaSrc(int)), bg,
             "bgs_transsrc_lb", 151, 0, 256});
    declare({"bgs_transdst", KV::Control::SpinBox, SLOT(alphaDstChanged(int)), SIGNAL(setAlphaDst(int)), bg,
             "bgs_transdst_lb", 152, 0, 256});
    group("bgs_sin_x", 153);
    real("bgs_sin_x_ampl", SLOT(sinXAmplChanged(double)), SIGNAL(setSinXAmpl(double)), bg, "bgs_sin_x_ampl_lb", 155);
    real("bgs_sin_x_period", SLOT(sinXPeriodChanged(double)), SIGNAL(setSinXPeriod(double)), bg,
         "bgs_sin_x_period_lb", 156);
    real("bgs_sin_x_offset", SLOT(sinXOffsetChanged(double)), SIGNAL(setSinXOffset(double)), bg,
         "bgs_sin_x_offset_lb", 157);
    group("bgs_sin_y", 154);
    real("bgs_sin_y_ampl", SLOT(sinYAmplChanged(double)), SIGNAL(setSinYAmpl(double)), bg, "bgs_sin_y_ampl_lb", 155);
    real("bgs_sin_y_period", SLOT(sinYPeriodChanged(double)), SIGNAL(setSinYPeriod(double)), bg,
         "bgs_sin_y_period_lb", 156);
    real("bgs_sin_y_offset", SLOT(sinYOffsetChanged(double)), SIGNAL(setSinYOffset(double)), bg,
         "bgs_sin_y_offset_lb", 157);
    group("bgs_scale", 158);
    group("bgs_scale_start", 159);
    // The scale fields listen to scaleEnabled, which opens them only for an editable element in
    // version 1.1.
    m_scaleStartXBox = qobject_cast<QDoubleSpinBox*>(real("bgs_scale_start_x", SLOT(scaleStartXChanged(double)),
                                                          SIGNAL(setScaleStartX(double)), scale,
                                                          "bgs_scale_start_x_lb", 160));
    m_scaleStartYBox = qobject_cast<QDoubleSpinBox*>(real("bgs_scale_start_y", SLOT(scaleStartYChanged(double)),
                                                          SIGNAL(setScaleStartY(double)), scale,
                                                          "bgs_scale_start_y_lb", 161));
    group("bgs_scale_delta", 162);
    real("bgs_scale_delta_x", SLOT(scaleDeltaXChanged(double)), SIGNAL(setScaleDeltaX(double)), scale,
         "bgs_scale_delta_x_lb", 163);
    real("bgs_scale_delta_y", SLOT(scaleDeltaYChanged(double)), SIGNAL(setScaleDeltaY(double)), scale,
         "bgs_scale_delta_y_lb", 164);
    group("bgs_window", 166);
    // The mode uses the general signal, not the window one. The window signal is off while there
    // is no window, so a mode box tied to it could never be used to turn a window on.
    m_windowModeBox = qobject_cast<QComboBox*>(combo("bgs_window_mode", SLOT(winModeChanged(int)),
                                                     SIGNAL(setWinMode(int)), bg, "bgs_window_mode_lb", 171,
                                                     s_windowTexts));
    // The four edges are kept because showWindow sets them directly after a change of mode.
    m_windowLeftBox = qobject_cast<QSpinBox*>(
        spin("bgs_window_left", SLOT(winLeftChanged(int)), SIGNAL(setWinLeft(int)), win, "bgs_window_left_lb", 167));
    m_windowTopBox = qobject_cast<QSpinBox*>(
        spin("bgs_window_top", SLOT(winTopChanged(int)), SIGNAL(setWinTop(int)), win, "bgs_window_top_lb", 168));
    m_windowRightBox = qobject_cast<QSpinBox*>(spin("bgs_window_right", SLOT(winRightChanged(int)),
                                                    SIGNAL(setWinRight(int)), win, "bgs_window_right_lb", 169));
    m_windowBottomBox = qobject_cast<QSpinBox*>(spin("bgs_window_bottom", SLOT(winBottomChanged(int)),
                                                     SIGNAL(setWinBottom(int)), win, "bgs_window_bottom_lb", 170));
    group("bgs_window_delta", 179);
    real("bgs_window_delta_x", SLOT(winDeltaXChanged(double)), SIGNAL(setWinDeltaX(double)), bg,
         "bgs_window_delta_x_lb", 180);
    real("bgs_window_delta_y", SLOT(winDeltaYChanged(double)), SIGNAL(setWinDeltaY(double)), bg,
         "bgs_window_delta_y_lb", 181);
    group("bgs_parallax", 193);
    // The parallax and y scale fields all hang on parallaxEnabled, so they close together for
    // other types.
    combo("bgs_parallax_mode", SLOT(paralModeChanged(int)), SIGNAL(setParalMode(int)), parallax,
          "bgs_parallax_mode_lb", 182, s_parallaxTexts);
    real("bgs_parallax_top", SLOT(paralTopChanged(double)), SIGNAL(setParalTop(double)), parallax,
         "bgs_parallax_top_lb", 176);
    real("bgs_parallax_bottom", SLOT(paralBotChanged(double)), SIGNAL(setParalBot(double)), parallax,
         "bgs_parallax_bottom_lb", 178);
    group("bgs_y_scale", 186);
    real("bgs_y_scale_start", SLOT(yScaleStartChanged(double)), SIGNAL(setYScaleStart(double)), parallax,
         "bgs_y_scale_start_lb", 187);
    real("bgs_y_scale_delta", SLOT(yScaleDeltaChanged(double)), SIGNAL(setYScaleDelta(double)), parallax,
         "bgs_y_scale_delta_lb", 188);
    label("bgs_top_lb", 176, true);
    label("bgs_bottom_lb", 178, true);
    label("bgs_left_lb", 175, true);
    label("bgs_right_lb", 177, true);
}

// Shows one element, or the neutral values if it is null, by emitting every setter signal. The
// controls may answer with their change slots, and m_fillDepth is not raised here: unless the
// caller holds it up, only the comparison in writeField keeps those echoes from becoming edits.
void MBackgroundEditor::emitFields(const MBackground* element)
{
    // Built once on the first call and kept, so the reference below stays valid whichever side is
    // chosen.
    static const MBackground::Settings neutral = neutralSettings();
    const MBackground::Settings& s = element ? element->settings() : neutral;
    emit setName(element ? element->name() : QString());
    emit setType(typeIndex(s.type));
    emit setSprGroup(s.spriteItem.group);
    emit setSprNumber(s.spriteItem.number);
    emit setAnimNo(s.animationNo);
    emit setID(s.id);
    emit setLayer(s.layerNo);
    emit setPosLink(s.positionLink);
    emit setMask(s.mask);
    emit setStartX(s.start.x());
    emit setStartY(s.start.y());
    emit setDeltaX(s.delta.x());
    emit setDeltaY(s.delta.y());
    emit setVelocityX(s.velocity.x());
    emit setVelocityY(s.velocity.y());
    emit setTileX(s.tile.x());
    emit setTileY(s.tile.y());
    emit setTileSpcX(s.tileSpacing.x());
    emit setTileSpcY(s.tileSpacing.y());
    // The blend values are asked of the element itself and not of its settings, so the case
    // without an element needs its own zeros.
    emit setTrans(element ? transIndex(s.blendType) : 0);
    // Converts a factor to 1/256 steps and cuts off the rest: 0.5 gives 128, while 0.7 gives 179.2
    // and shows as 179.
    emit setAlphaSrc(element ? int(element->blendSource() * 256) : 0);
    emit setAlphaDst(element ? int(element->blendDestination() * 256) : 0);
    emit setSinXAmpl(s.sinX.amplitude);
    emit setSinXPeriod(s.sinX.period);
    emit setSinXOffset(s.sinX.offset);
    emit setSinYAmpl(s.sinY.amplitude);
    emit setSinYPeriod(s.sinY.period);
    emit setSinYOffset(s.sinY.offset);
    emit setScaleStartX(s.scaleStart.x());
    emit setScaleStartY(s.scaleStart.y());
    emit setScaleDeltaX(s.scaleDelta.x());
    emit setScaleDeltaY(s.scaleDelta.y());
    emit setZoomDelta(s.zoomDelta);
    // The enum value serves directly as the combo index.
    emit setWinMode(int(s.windowMode));
    emit setWinLeft(s.window.left());
    emit setWinTop(s.window.top());
    // QRect counts its right edge as left + width - 1, so the empty neutral rectangle would report
    // -1 here. Zero is shown instead, and likewise for the bottom.
    emit setWinRight(element ? s.window.right() : 0);
    emit setWinBottom(element ? s.window.bottom() : 0);
    emit setWinDeltaX(s.windowDelta.x());
    emit setWinDeltaY(s.windowDelta.y());
    emit setParalMode(int(s.parallaxMode));
    emit setParalTop(s.parallax.x());
    emit setParalBot(s.parallax.y());
    emit setYScaleStart(s.yScaleStart);
    emit setYScaleDelta(s.yScaleDelta);
}

// Works out from the selection, the playback state and the version which groups of fields are
// open. It has to run again whenever one of its inputs changes, which is why typeChanged and
// winModeChanged call it last.
void MBackgroundEditor::updateEnabled()
{
    // Away from the editor, its menu is as before the editor's first use, enabled while it
    // can be switched to: its commands make it current on the stage shown first. Left as
    // the file it let go of had it, the menu would be the only way in, and closed.
    if (!m_active) {
        // A missing action counts as hidden. The other enabling signals are not sent on this path,
        // so the fields keep the state they last had.
        const QAction* switcher = action();
        emit visible(switcher && switcher->isVisible());
        return;
    }
    const bool version11 = isVersion11();
    MBackgroundDef* definition = m_view.definition();
    // Fields are closed while the view plays, even with an element selected.
    const bool editable = m_element && m_view.playbackState() != MBackgroundView::Play;
    emit defEnabled(definition != nullptr);
    // The cast to unsigned folds two checks into one: an index of -1 becomes 4294967295, which is
    // not below any real element count. An empty definition gives false for every index.
    emit enabled(definition && unsigned(currentIndexOf(definition)) < unsigned(definition->elements().size()));
    emit bgEnabled(editable);
    // Type 0 stands for no type, as in neutralSettings, so the type tests below need no check of
    // their own for a missing element or for playback.
    const unsigned type = editable ? m_element->type() : 0;
    emit sprEnabled(type == MDescriptorIds::Element::Normal || type == MDescriptorIds::Element::Parallax);
    // A parallax element can take an animation in place of a sprite only in version 1.1; there
    // both groups are open for it.
    emit animEnabled(type == MDescriptorIds::Element::Anim
                     || (type == MDescriptorIds::Element::Parallax && version11));
    emit parallaxEnabled(type == MDescriptorIds::Element::Parallax);
    emit scaleEnabled(editable && version11);
    // The edges can be edited only once a window mode is chosen. Testing editable first also
    // protects the access to m_element, which may be null.
    emit winEnabled(editable && m_element->settings().windowMode != MBackground::NoWindow);
    if (m_controllerEditor)
        m_controllerEditor->setEnabled(editable);
}

// Every field slot here writes through this method. It returns true only if the element was really
// written, and slots with follow-up work stop on false. The callback runs before the method
// returns, so the callers' lambdas may capture locals by reference. The caller computes differs
// beforehand, so that expression must itself cope with a null m_element.
bool MBackgroundEditor::writeField(bool differs, const std::function<void(MBackground&)>& write)
{
    // m_fillDepth is a count and not a flag, so fills can nest: writing resumes only after the
    // outermost one ends. While it is above zero, changes reported by the controls are the
    // editor's own and are dropped.
    if (m_fillDepth > 0 || !m_element || !differs)
        return false;
    forcePause();
    // The two calls bracket the write: the first runs on the element as it was, the second on the
    // element as changed. Playback is paused before either.
    beginChangeFieldValue();
    write(*m_element);
    endChangeFieldValue();
    m_view.refreshTickDelayed();
    return true;
}

// Common form for whole-number fields: takes the new value, the present one and the MBackground
// setter to call. A value equal to the present one is not an edit and does not pause playback.
void MBackgroundEditor::writeInt(int value, int current, void (MBackground::*setter)(int))
{
    writeField(value != current, [&](MBackground& element) { (element.*setter)(value); });
}

// Compares within Equal instead of exactly: 0.1 + 0.2 against 0.3 differs by about 6e-17 and
// writes nothing, while a step from 0.5 to 0.51 is written.
void MBackgroundEditor::writeDouble(double value, double current, void (MBackground::*setter)(double))
{
    writeField(std::abs(value - current) > Equal, [&](MBackground& element) { (element.*setter)(value); });
}

void MBackgroundEditor::writeBool(bool value, bool current, void (MBackground::*setter)(bool))
{
    writeField(value != current, [&](MBackground& element) { (element.*setter)(value); });
}

// Sets the boxes directly, which can trigger their change slots, so the caller has to raise
// m_fillDepth around it. If one of the boxes is missing, none is set.
void MBackgroundEditor::showWindow(const MBackground& element)
{
    // A copy, so all four boxes are filled from the same rectangle even if the element's settings
    // change in between.
    const QRect window = element.settings().window;
    if (!m_windowLeftBox || !m_windowTopBox || !m_windowRightBox || !m_windowBottomBox)
        return;
    m_windowLeftBox->setValue(window.left());
    m_windowTopBox->setValue(window.top());
    m_windowRightBox->setValue(window.right());
    m_windowBottomBox->setValue(window.bottom());
}

// Lets the slots read the present value without checking for a selection. With no element they
// compare against default settings; the result does not matter, because writeField refuses to
// write without an element.
const MBackground::Settings& MBackgroundEditor::currentSettings() const
{
    static const MBackground::Settings none;
    return m_element ? m_element->settings() : none;
}

void MBackgroundEditor::nameChanged(const QString& name)
{
    // A rejected name leaves the element with the name it had.
    if (!isValidName(name))
        return;
    // The check of m_element is needed although writeField has one too, because this argument is
    // evaluated before the call.
    writeField(m_element && name != m_element->name(), [&](MBackground& element) { element.setName(name); });
}

void MBackgroundEditor::typeChanged(int index)
{
    // The model writes no keyword for Null.
    static const MDescriptorIds::Element::Type types[] = {
        MDescriptorIds::Element::Normal, MDescriptorIds::Element::Anim, MDescriptorIds::Element::Parallax,
        MDescriptorIds::Element::Dummy};
    // Index 0 is not a type that can be written, so choosing it changes nothing. The others map to
    // the table shifted by one: index 3 takes types[2], Parallax, which typeIndex turns back into
    // 3.
    if (index < 1 || index > 4 || !m_element)
        return;
    if (!writeField(int(m_element->type()) != int(types[index - 1]),
                    [&](MBackground& element) { element.setType(types[index - 1]); }))
        return;
    // Runs the selection slot again for the same element after its type has changed. The view is
    // then refreshed at once, in addition to the delayed refresh that writeField asked for, and
    // the groups open for the new type are updated.
    selPosChanged(currentIndexOf(m_view.definition()));
    m_view.refreshTick();
    updateEnabled();
}

// The slots from here on follow one pattern: the control reports a value, the present one is read
// through currentSettings, and the write helper for that kind of value decides whether to call the
// setter.
void MBackgroundEditor::sprGroupChanged(int group)
{
    writeInt(group, currentSettings().spriteItem.group, &MBackground::setSpriteGroup);
}

void MBackgroundEditor::sprNumberChanged(int number)
{
    writeInt(number, currentSettings().spriteItem.number, &MBackground::setSpriteNumber);
}

void MBackgroundEditor::animNoChanged(int number)
{
    writeInt(number, currentSettings().animationNo, &MBackground::setAnimationNo);
}

void MBackgroundEditor::IDChanged(int id)
{
    writeInt(id, currentSettings().id, &MBackground::setID);
}

void MBackgroundEditor::layerChanged(int layer)
{
    writeInt(layer, currentSettings().layerNo, &MBackground::setLayerNo);
}

void MBackgroundEditor::posLinkChanged(bool on)
{
    writeBool(on, currentSettings().positionLink, &MBackground::setPositionLink);
}

void MBackgroundEditor::maskChanged(bool on)
{
    writeBool(on, currentSettings().mask, &MBackground::setMask);
}

void MBackgroundEditor::startXChanged(double x)
{
    writeDouble(x, currentSettings().start.x(), &MBackground::setStartX);
}

void MBackgroundEditor::startYChanged(double y)
{
    writeDouble(y, currentSettings().start.y(), &MBackground::setStartY);
}

void MBackgroundEditor::deltaXChanged(double x)
{
    writeDouble(x, currentSettings().delta.x(), &MBackground::setDeltaX);
}

void MBackgroundEditor::deltaYChanged(double y)
{
    writeDouble(y, currentSettings().delta.y(), &MBackground::setDeltaY);
}

void MBackgroundEditor::velocityXChanged(double x)
{
    writeDouble(x, currentSettings().velocity.x(), &MBackground::setVelocityX);
}

void MBackgroundEditor::velocityYChanged(double y)
{
    writeDouble(y, currentSettings().velocity.y(), &MBackground::setVelocityY);
}

void MBackgroundEditor::tileXChanged(int x)
{
    writeInt(x, currentSettings().tile.x(), &MBackground::setTileX);
}

void MBackgroundEditor::tileYChanged(int y)
{
    writeInt(y, currentSettings().tile.y(), &MBackground::setTileY);
}

void MBackgroundEditor::tileSpcXChanged(int x)
{
    writeInt(x, currentSettings().tileSpacing.x(), &MBackground::setTileSpacingX);
}

void MBackgroundEditor::tileSpcYChanged(int y)
{
    writeInt(y, currentSettings().tileSpacing.y(), &MBackground::setTileSpacingY);
}

// Writes the chosen blend mode and then shows the alphas the element has under it.
void MBackgroundEditor::transChanged(int index)
{
    if (!m_element)
        return;
    // Anything outside 1 to 4, including a combo with no choice (-1), means no blend keyword and
    // never reads past the table.
    const unsigned keyword = index >= 1 && index <= 4 ? s_transByIndex[index] : unsigned(MDescriptorIds::Word::None);
    // Compares indexes so that an element with AddAlpha, shown at index 2, is not rewritten as Add
    // when the combo merely reports index 2.
    if (!writeField(index != transIndex(m_element->settings().blendType),
                    [&](MBackground& element) { element.setBlendType(int(keyword)); }))
        return;
    // Without the raised depth, showing the alphas could write them back rounded: a factor of 0.7
    // shows as 179, and alphaSrcChanged would turn that into 179/256 = 0.69921875, which differs
    // by more than Equal.
    ++m_fillDepth;
    emit setAlphaSrc(int(m_element->blendSource() * 256));
    emit setAlphaDst(int(m_element->blendDestination() * 256));
    --m_fillDepth;
}

void MBackgroundEditor::alphaSrcChanged(int alpha)
{
    // The divisor is a double on purpose; whole-number division would give 0 for every alpha below
    // 256. As 256 is a power of two, the factors are exact and turn back into the same alpha when
    // shown.
    const double factor = alpha / 256.0;
    writeField(m_element && std::abs(factor - m_element->blendSource()) > Equal,
               [&](MBackground& element) { element.setBlendSource(factor); });
}

void MBackgroundEditor::alphaDstChanged(int alpha)
{
    const double factor = alpha / 256.0;
    // Reads the element directly, as the source slot does, so it needs the null check before the
    // comparison.
    writeField(m_element && std::abs(factor - m_element->blendDestination()) > Equal,
               [&](MBackground& element) { element.setBlendDestination(factor); });
}

void MBackgroundEditor::sinXAmplChanged(double value)
{
    writeDouble(value, currentSettings().sinX.amplitude, &MBackground::setSinXAmpl);
}

void MBackgroundEditor::sinXPeriodChanged(double value)
{
    writeDouble(value, currentSettings().sinX.period, &MBackground::setSinXPeriod);
}

void MBackgroundEditor::sinXOffsetChanged(double value)
{
    writeDouble(value, currentSettings().sinX.offset, &MBackground::setSinXOffset);
}

void MBackgroundEditor::sinYAmplChanged(double value)
{
    writeDouble(value, currentSettings().sinY.amplitude, &MBackground::setSinYAmpl);
}

void MBackgroundEditor::sinYPeriodChanged(double value)
{
    writeDouble(value, currentSettings().sinY.period, &MBackground::setSinYPeriod);
}

void MBackgroundEditor::sinYOffsetChanged(double value)
{
    writeDouble(value, currentSettings().sinY.offset, &MBackground::setSinYOffset);
}

void MBackgroundEditor::scaleStartXChanged(double x)
{
    writeDouble(x, currentSettings().scaleStart.x(), &MBackground::setScaleStartX);
}

void MBackgroundEditor::scaleStartYChanged(double y)
{
    writeDouble(y, currentSettings().scaleStart.y(), &MBackground::setScaleStartY);
}

void MBackgroundEditor::scaleDeltaXChanged(double x)
{
    writeDouble(x, currentSettings().scaleDelta.x(), &MBackground::setScaleDeltaX);
}

void MBackgroundEditor::scaleDeltaYChanged(double y)
{
    writeDouble(y, currentSettings().scaleDelta.y(), &MBackground::setScaleDeltaY);
}

void MBackgroundEditor::zoomDeltaChanged(double delta)
{
    writeDouble(delta, currentSettings().zoomDelta, &MBackground::setZoomDelta);
}

void MBackgroundEditor::winModeChanged(int mode)
{
    // The range is checked before the cast, so a combo with no choice (-1) cannot become an
    // invalid mode.
    if (!m_element || mode < 0 || mode > 2)
        return;
    const auto next = MBackground::WindowMode(mode);
    if (!writeField(next != m_element->settings().windowMode,
                    [&](MBackground& element) { element.setWindowMode(next); }))
        return;
    // The edge boxes are filled from the element again after the change of mode. Holding the depth
    // up keeps their change slots from writing, and pausing, once per edge.
    ++m_fillDepth;
    showWindow(*m_element);
    --m_fillDepth;
    // Going to or from NoWindow decides whether the edge boxes are open, so the enabling signals
    // have to be sent again.
    updateEnabled();
}

void MBackgroundEditor::winLeftChanged(int left)
{
    writeInt(left, currentSettings().window.left(), &MBackground::setWindowLeft);
}

void MBackgroundEditor::winTopChanged(int top)
{
    writeInt(top, currentSettings().window.top(), &MBackground::setWindowTop);
}

// The value is the last column inside the window, as QRect counts it: a window with left 10 and
// width 100 has right 109, not 110.
void MBackgroundEditor::winRightChanged(int right)
{
    writeInt(right, currentSettings().window.right(), &MBackground::setWindowRight);
}

void MBackgroundEditor::winBottomChanged(int bottom)
{
    writeInt(bottom, currentSettings().window.bottom(), &MBackground::setWindowBottom);
}

void MBackgroundEditor::winDeltaXChanged(double x)
{
    writeDouble(x, currentSettings().windowDelta.x(), &MBackground::setWindowDeltaX);
}

void MBackgroundEditor::winDeltaYChanged(double y)
{
    writeDouble(y, currentSettings().windowDelta.y(), &MBackground::setWindowDeltaY);
}

// Works like winModeChanged, but ends without updateEnabled because no enabling signal depends on
// the parallax mode.
void MBackgroundEditor::paralModeChanged(int mode)
{
    if (!m_element || mode < 0 || mode > 2)
        return;
    const auto next = MBackground::ParallaxMode(mode);
    if (!writeField(next != m_element->settings().parallaxMode,
                    [&](MBackground& element) { element.setParallaxMode(next); }))
        return;
    // Shows the element's top and bottom values again under the new mode, with their slots held
    // off so that the refill is not taken for an edit.
    ++m_fillDepth;
    emit setParalTop(m_element->settings().parallax.x());
    emit setParalBot(m_element->settings().parallax.y());
    --m_fillDepth;
}

// The pair is stored as a point: x holds the top value and y the bottom one, matching the order in
// which emitFields shows them.
void MBackgroundEditor::paralTopChanged(double top)
{
    writeDouble(top, currentSettings().parallax.x(), &MBackground::setParallaxTop);
}

void MBackgroundEditor::paralBotChanged(double bottom)
{
    writeDouble(bottom, currentSettings().parallax.y(), &MBackground::setParallaxBottom);
}

void MBackgroundEditor::yScaleStartChanged(double scale)
{
    writeDouble(scale, currentSettings().yScaleStart, &MBackground::setYScaleStart);
}

void MBackgroundEditor::yScaleDeltaChanged(double delta)
{
    writeDouble(delta, currentSettings().yScaleDelta, &MBackground::setYScaleDelta);
}
