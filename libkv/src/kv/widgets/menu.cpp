#include "menu.h"

#include "kv/widgets/actiontooltip.h"

namespace KV {

Menu::~Menu() = default;

bool Menu::event(QEvent* event)
{
    const bool result = QMenu::event(event);
    followActionToolTip(event, activeAction(), this);
    return result;
}

} // namespace KV
