#pragma once

#include "mugenglobal.h"

#include "spriteeditor/spriteresize.h"

#include <QDialog>

class Ui_ResizeSpr;

// Asks which sprites to resize, by which factors and with which filter. It changes
// nothing: the editor reads getInfo() after an accepted exec().
class ResizeSpr : public QDialog
{
    Q_OBJECT
public:
    // `group` presets the group field.
    ResizeSpr(QWidget* parent, int group);
    ~ResizeSpr() override;

    ResizeSprInfo getInfo() const;

private:
    Ui_ResizeSpr* m_ui;
};
