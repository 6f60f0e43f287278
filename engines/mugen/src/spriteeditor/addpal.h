#pragma once

#include "mugenglobal.h"

#include <QDialog>

#include <cstdint>

class QAbstractButton;
class Ui_AddPal;

// The identifiers asked for palettes: group -1 (number 0) when they are read from the file
// names, else the group and the first number, which grows by 1 (oneInc) or 10 per palette;
// reversed takes each loaded palette's colours in reverse order.
struct AddPalInfo
{
    std::int32_t group = -1;
    std::int32_t index = 0;
    bool oneInc = true;
    bool reversed = false;
};

// Asks for the identifiers of new palettes. It changes nothing: the editor reads getInfo()
// after an accepted exec().
class AddPal : public QDialog
{
    Q_OBJECT
public:
    AddPal(QWidget* parent, bool stepEnabled, bool reversedEnabled, bool detectVisible);
    ~AddPal() override;

    AddPalInfo getInfo() const;

public slots:
    // Cancel rejects, any other button accepts.
    void on_buttonBox_clicked(QAbstractButton* button);

private:
    Ui_AddPal* m_ui;
};
