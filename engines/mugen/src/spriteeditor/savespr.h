#pragma once

#include "mugenglobal.h"

#include <QDialog>

class Ui_SaveSpr;

// Asks for the SFF version to save a sprite archive in (the header's version word). It
// changes nothing: the editor reads getVersion() after an accepted exec().
class SaveSpr : public QDialog
{
    Q_OBJECT
public:
    // `version` presets the choice; anything but 1.01 and 2.00 presets 2.01.
    SaveSpr(QWidget* parent, int version);
    ~SaveSpr() override;

    int getVersion() const;

private:
    Ui_SaveSpr* m_ui;
};
