/*
 * QMenuBar handles the event first, so the tool tip helper gets the resulting active action.
 */
#include "menubar.h"

#include "kv/widgets/actiontooltip.h"

namespace KV {

MenuBar::~MenuBar() = default;

bool MenuBar::event(QEvent* event)
{
    const bool result = QMenuBar::event(event);
    followActionToolTip(event, activeAction(), this);
    return result;
}

} // namespace KV
