/*
 * Declares an editor's file commands from one table, whose order is the menu order; each entry
 * ties a name suffix to a text, a slot and the signal that enables the action. All actions are
 * declared and placed first, then the optional separator, and the tool-button controls come last
 * under the same names.
 */
#include "meditoractions.h"

#include "texts/mtranslator.h"

#include "kv/core/interface.h"
#include "kv/widgets/control.h"
#include "kv/widgets/menu.h"

#include <QAction>
#include <QList>

namespace {

struct FileAction
{
    const char* suffix;
    unsigned textOffset;
    const char* slot;
    const char* enableSignal;
};

// The UTF-8 entry stands before Save as in the menu, but its text comes after: with firstText 6 it
// uses text 10 and Save as text 9.
constexpr unsigned utf8TextOffset = 4;

const FileAction fileActions[] = {
    {"_new", 0, SLOT(create()), nullptr},
    {"_open", 1, SLOT(open()), nullptr},
    {"_save", 2, SLOT(save()), SIGNAL(writable(bool))},
    {"_saveas_utf8", utf8TextOffset, SLOT(saveAsUTF8()), SIGNAL(writable(bool))},
    {"_saveas", 3, SLOT(saveAs()), SIGNAL(visible(bool))},
};

} // namespace

void MEditorActions::declareFileActions(KV::Interface& iface, const char* const* editors, const char* menuName,
                                        const char* prefix, unsigned firstText, QObject* receiver, bool separator,
                                        QAction* before, Files files)
{
    KV::Menu* menu = iface.menu(menuName);
    QList<QPair<QString, QAction*>> declared;
    for (const FileAction& entry : fileActions) {
        // Skipping the entry leaves the other texts unchanged, because they are offsets and not
        // positions in the table.
        if (files == BinaryFiles && entry.textOffset == utf8TextOffset)
            continue;
        const QString name = QLatin1String(prefix) + QLatin1String(entry.suffix);
        QAction* action = iface.action(editors, name, MTranslator::instance(), firstText + entry.textOffset, false,
                                       receiver, entry.slot, entry.enableSignal, false);
        if (menu && action)
            menu->insertAction(before, action);
        declared.append({name, action});
    }
    if (menu && separator)
        menu->insertSeparator(before);
    for (const auto& named : declared)
        if (named.second)
            iface.control(named.first, KV::Control::actionButton(named.second));
}
