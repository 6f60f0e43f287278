#pragma once

#include "mugenglobal.h"

#include "parser/mdescriptorids.h"

#include <QDialog>

class Ui_AddBG;

// Asks for the name and type of a new background element. Ok is offered only while the
// name is one a section header can hold.
class AddBG : public QDialog
{
    Q_OBJECT
public:
    explicit AddBG(QWidget* parent);
    ~AddBG() override;

    QString name() const;
    MDescriptorIds::Element::Type type() const;

private:
    void nameEdited();

    Ui_AddBG* m_ui;
};
