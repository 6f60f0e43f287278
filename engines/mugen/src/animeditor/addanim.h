#pragma once

#include "mugenglobal.h"

#include <QDialog>

class Ui_AddAnim;

// Asks for the number, the name and the frame time of an animation about to be made. It
// only collects them: the caller reads them after an accepted exec() and writes the
// animation.
class AddAnim : public QDialog
{
    Q_OBJECT
public:
    // `parent` is the main window.
    explicit AddAnim(QWidget* parent);
    ~AddAnim() override;

    QString name() const;
    // The number in decimal digits, as the field shows it.
    QString identifier() const;
    int delay() const;

private:
    Ui_AddAnim* m_ui;
};
