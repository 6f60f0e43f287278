#pragma once

#include "mugenglobal.h"

#include <QDialog>

#include <cstdint>

class QAbstractButton;
class Ui_AddSom;

// The identifiers asked for sounds added from files: group -1 (number 0) when they are to
// be read from the file names, else the group and the first number; the number then grows
// by 1 (oneInc) or by 10 per sound.
struct AddSomInfo
{
    std::int32_t group = -1;
    std::int32_t index = 0;
    bool oneInc = true;
};

// Asks how sounds added from files get their group and number. It changes nothing: the
// editor reads getInfo() after an accepted exec().
class AddSom : public QDialog
{
    Q_OBJECT
public:
    // `stepEnabled` offers the choice of the number step.
    AddSom(QWidget* parent, bool stepEnabled);
    ~AddSom() override;

    AddSomInfo getInfo() const;

public slots:
    // Cancel rejects, any other button accepts.
    void on_buttonBox_clicked(QAbstractButton* button);

private:
    Ui_AddSom* m_ui;
};
