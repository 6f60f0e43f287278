/*
 * Forwards menu events to the tool tip helper and fills a menu's texts from one translator id.
 */
#include "menu.h"

#include "kv/core/translator.h"
#include "kv/widgets/actiontooltip.h"

namespace KV {

Menu::~Menu() = default;

bool Menu::event(QEvent* event)
{
    // QMenu goes first, so activeAction() below is the entry after the event.
    const bool result = QMenu::event(event);
    followActionToolTip(event, activeAction(), this);
    return result;
}

void trMenu(Menu* menu, const Translator& translator, unsigned id)
{
    if (!menu)
        return;
    menu->setTitle(translator.trText(id));
    menu->setToolTip(translator.trToolTip(id));
    menu->setStatusTip(menu->toolTip());
    menu->setWhatsThis(translator.trWhatIsThis(id));
}

} // namespace KV
