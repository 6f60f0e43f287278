#pragma once

#include "kv/kvglobal.h"

#include <QMenuBar>

namespace KV {

// A menu bar that shows the tool tip of the hovered entry.
class KV_EXPORT MenuBar : public QMenuBar
{
    Q_OBJECT
public:
    using QMenuBar::QMenuBar;
    ~MenuBar() override;

protected:
    bool event(QEvent* event) override;
};

} // namespace KV
