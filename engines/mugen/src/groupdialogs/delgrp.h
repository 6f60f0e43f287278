#pragma once

#include "mugenglobal.h"

#include <QDialog>

#include <cstdint>

class Ui_DelGrp;

// Which items a group deletion takes: with entireGroup every item of group, else those
// whose number n lies in start <= n <= end (none when start > end).
struct DelGrpInfo
{
    std::int32_t group = 0;
    std::int32_t start = 0;
    std::int32_t end = 0;
    bool entireGroup = true;
};

// Asks for a group, whole or an interval of its item numbers, for a deletion. Window
// modal; it changes nothing: the editor reads getInfo() after an accepted exec().
class DelGrp : public QDialog
{
    Q_OBJECT
public:
    // `group` presets the group field; `icon` names the application icon of the command.
    DelGrp(QWidget* parent, int group, const char* icon);
    ~DelGrp() override;

    // The fields as shown, the interval also when the entire group is chosen.
    DelGrpInfo getInfo() const;

private:
    Ui_DelGrp* m_ui;
};
