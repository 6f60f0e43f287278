#pragma once

#include "kv/kvglobal.h"

#include <QMenu>

namespace KV {

class Translator;

// A menu that shows the tool tip of the hovered action.
class KV_EXPORT Menu : public QMenu
{
    Q_OBJECT
public:
    using QMenu::QMenu;
    ~Menu() override;

protected:
    bool event(QEvent* event) override;
};

// Applies the texts of `translator`'s id to a menu; the status tip repeats the tool tip.
// A null menu is ignored.
KV_EXPORT void trMenu(Menu* menu, const Translator& translator, unsigned id);

} // namespace KV
