/*
 * Adds group and number identifiers and a switch of the colour count to the core palette editor.
 * paletteChanged sends the shown palette to the fields and the grid through signals, and
 * grpChanged and numChanged carry edits back into the current palette. The constructor makes the
 * actions and createControls the fields, both wired to this object by SIGNAL and SLOT strings, so
 * renaming a slot or signal means changing those strings as well. New palettes get their
 * identifiers from the AddPal dialog.
 */
#include "mpaletteeditor.h"

#include "groupdialogs/groupquestion.h"
#include "media/addedidentifiers.h"
#include "media/mpalette.h"
#include "media/mpalettes.h"
#include "spriteeditor/addpal.h"
#include "texts/mtranslator.h"

#include "kv/core/interface.h"
#include "kv/editor/actiontable.h"
#include "kv/media/subitem.h"
#include "kv/paletteeditor/palettewidget.h"
#include "kv/widgets/control.h"
#include "kv/widgets/menu.h"
#include "kv/widgets/runmodal.h"

#include <QAction>

namespace {

const char* const allowSpr[] = {"sprites", nullptr};

} // namespace

MPaletteEditor::MPaletteEditor()
{
    if (KV::PaletteWidget* grid = widget())
        connect(this, &MPaletteEditor::setColorCount, grid, &KV::PaletteWidget::setColorCount);
    // Without an interface there is nothing to hold actions or menus; the editor then has just its
    // grid connection.
    if (!m_interface)
        return;
    using Table = KV::ActionTable;
    KV::Interface& ui = *m_interface;
    const Table table(ui, allowSpr, MTranslator::instance(), this);
    const char* on = SIGNAL(enabled(bool));
    const QList<QAction*> count =
        table.make({{Table::ControlOnly, "pal_switch_count", 36, false, SLOT(switchCount()), on}}, nullptr);
    if (KV::Menu* menu = ui.menu("palettes"))
        menu->insertActions(ui.action("pal_remap"), count);
    // Made with the other actions, so that the preset gives them their icons.
    table.make({{Table::ControlOnly, "pal_prev_grp", 40, false, SLOT(prevGrp()), on},
                {Table::ControlOnly, "pal_next_grp", 41, false, SLOT(nextGrp()), on}},
               nullptr);
}

void MPaletteEditor::createControls()
{
    KV::PaletteEditor::createControls();
    using KV::Control;
    using KV::WidgetControl;
    KV::Interface& ui = *m_interface;
    const KV::Translator* texts = MTranslator::instance();
    const auto label = [&](const char* name, unsigned textId) {
        ui.control(QLatin1String(name),
                   WidgetControl::Text::make(WidgetControl::make(Control::Label), texts, textId).declaration());
    };
    const auto spinBox = [&](const char* name, const char* slot, const char* setter) {
        const WidgetControl head = WidgetControl::make(Control::SpinBox, this, slot, setter, SIGNAL(enabled(bool)));
        ui.control(QLatin1String(name), WidgetControl::SpinBox::make(head, 0, 65535).declaration());
    };
    label("pal_grp_lb", 38);
    spinBox("pal_grp", SLOT(grpChanged(int)), SIGNAL(setGroup(int)));
    label("pal_num_lb", 39);
    spinBox("pal_num", SLOT(numChanged(int)), SIGNAL(setNumber(int)));
}

void MPaletteEditor::release()
{
    delete this;
}

// Null when no palette is current or it is not an MPalette; the callers test for it.
MPalette* MPaletteEditor::current() const
{
    return dynamic_cast<MPalette*>(currentPalette());
}

bool MPaletteEditor::paletteIdentifier(QVariant& id) const
{
    QWidget* window = m_interface ? m_interface->mainWindow() : nullptr;
    return KV::runModal(new AddPal(window, true, true, false), [&id](AddPal& dialog) {
        const AddPalInfo info = dialog.getInfo();
        id = QVariant::fromValue(KV::SubItem{info.group, info.index});
    });
}

void MPaletteEditor::paletteIdentifiers(const QStringList& files, QList<QVariant>& ids, bool& reversed) const
{
    QWidget* window = m_interface ? m_interface->mainWindow() : nullptr;
    AddPalInfo info;
    if (!KV::runModal(new AddPal(window, true, true, true), [&info](AddPal& dialog) { info = dialog.getInfo(); }))
        return;
    // Reached after an accepted dialog; a cancelled one leaves ids and reversed as they came.
    reversed = info.reversed;
    // Palettes are not checked against the identifiers already in the list. A cancelled group
    // question gives the question's initial group: the file is still added.
    AddedIdentifiers identifiers([](int, int) { return false; }, info.group, info.index, info.oneInc ? 1 : 10,
                                 [window](const QString& fileName) {
                                     return std::optional<int>(askGroupOfFile(window, fileName).value_or(InitialGroup));
                                 },
                                 [](int, int) { return AddedIdentifiers::No; });
    // One object numbers the whole list, so its running index carries over from file to file. An
    // empty result still adds an entry, which keeps ids parallel to files.
    for (const QString& file : files) {
        const std::optional<KV::SubItem> id = identifiers.next(file);
        ids << (id ? QVariant::fromValue(*id) : QVariant());
    }
}

void MPaletteEditor::paletteChanged(KV::Palette* palette)
{
    // Without an MPalette the fields show 0 and 0 and the grid 256 colours.
    const auto* shown = dynamic_cast<const MPalette*>(palette);
    emit setGroup(shown ? shown->subItem().group : 0);
    emit setNumber(shown ? shown->subItem().number : 0);
    emit setColorCount(shown ? shown->colorCount() : 256);
}

void MPaletteEditor::grpChanged(int value)
{
    // The identifier is set as a pair, so the number is read back and kept: 5, 3 with group 7
    // entered becomes 7, 3. Nothing happens while canChangeFieldValue() is false.
    if (MPalette* palette = canChangeFieldValue() ? current() : nullptr)
        palette->setSubItem({value, palette->subItem().number});
}

void MPaletteEditor::numChanged(int value)
{
    if (MPalette* palette = canChangeFieldValue() ? current() : nullptr)
        palette->setSubItem({palette->subItem().group, value});
}

void MPaletteEditor::switchCount()
{
    MPalette* palette = current();
    if (!palette)
        return;
    switchToSprites();
    // 32 becomes 256 and any other count becomes 32. The palette was fetched before
    // switchToSprites() and is made current again afterwards, so the change lands on the one shown
    // at the call.
    palette->setColorCount(palette->colorCount() == 32 ? 256 : 32);
    setCurrentPalette(palette);
}

void MPaletteEditor::prevGrp()
{
    // previousGroup() gives a position in the list, not a group number, which is why it goes to
    // at().
    if (const MPalette* palette = current())
        setCurrentPalette(palettes()->at(palette->previousGroup()));
}

void MPaletteEditor::nextGrp()
{
    if (const MPalette* palette = current())
        setCurrentPalette(palettes()->at(palette->nextGroup()));
}
