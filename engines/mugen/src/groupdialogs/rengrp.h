#pragma once

#include "mugenglobal.h"

#include <QDialog>

#include <cstdint>

class Ui_RenGrp;

// Which items a group rename moves, and where: the items chosen as by DelGrpInfo go to
// newGroup (which may equal group).
struct RenGrpInfo
{
    std::int32_t group = 0;
    std::int32_t newGroup = 0;
    std::int32_t start = 0;
    std::int32_t end = 0;
    bool entireGroup = true;
};

// Asks for a group, whole or an interval of its item numbers, and the group to move it
// to. Window modal, with the sprite rename icon for sprites and sounds alike; it changes
// nothing: the editor reads getInfo() after an accepted exec().
class RenGrp : public QDialog
{
    Q_OBJECT
public:
    // `group` presets the group field.
    RenGrp(QWidget* parent, int group);
    ~RenGrp() override;

    // The fields as shown, the interval also when the entire group is chosen.
    RenGrpInfo getInfo() const;

private:
    Ui_RenGrp* m_ui;
};
