#pragma once

#include "mugenglobal.h"

#include <QDialog>

#include <cstdint>

class Ui_SaveItem;

// Which items a command takes: range 0 the current item, 1 every item, 2 the items of
// group, narrowed to start <= n <= end when interval is set. Every field carries what the
// dialog showed, whatever the range.
struct SaveItemInfo
{
    std::uint8_t range = 0;
    bool interval = false;
    std::int32_t group = 0;
    std::int32_t start = 0;
    std::int32_t end = 0;
};

// Asks whether a command takes the current item, all items or a group (with an optional
// interval of item numbers). It changes nothing: the editor reads getInfo() after an
// accepted exec().
class SaveItem : public QDialog
{
    Q_OBJECT
public:
    // `group` presets the group field; `icon` names the application icon of the command.
    SaveItem(QWidget* parent, int group, const char* icon);
    ~SaveItem() override;

    SaveItemInfo getInfo() const;

private:
    Ui_SaveItem* m_ui;
};
