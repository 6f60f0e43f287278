#pragma once

#include "kv/kvglobal.h"

#include <QMenu>

namespace KV {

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

} // namespace KV
