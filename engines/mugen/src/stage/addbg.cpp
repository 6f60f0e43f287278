/*
 * Runs the dialog that collects a name and a type for a new background element. The constructor
 * ties the name field to the Ok button, and a caller reads name() and type() after exec() returns
 * Accepted.
 */
#include "addbg.h"
#include "ui_addbg.h"

#include "stage/mbackgroundeditor.h"

#include "kv/core/interface.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

AddBG::AddBG(QWidget* parent) : QDialog(parent), m_ui(new Ui_AddBG)
{
    m_ui->setupUi(this);
    if (KV::Interface* interface = KV::Interface::instance())
        setWindowIcon(interface->icon(QStringLiteral("bg_add")));
    // The validator keeps typing and pasting inside the header rule; Ok follows it too,
    // as text set by code passes no validator.
    m_ui->name->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QLatin1String(MBackgroundEditor::NameValidator)), m_ui->name));
    connect(m_ui->name, &QLineEdit::textChanged, this, &AddBG::nameEdited);
    // No textChanged has reached the slot yet, so this call gives Ok its first state.
    nameEdited();
}

AddBG::~AddBG()
{
    delete m_ui;
}

QString AddBG::name() const
{
    return m_ui->name->text();
}

// Depends on the order of the combo box entries: index 2 gives Parallax, while 3 and -1 both end
// as Dummy.
MDescriptorIds::Element::Type AddBG::type() const
{
    switch (m_ui->type->currentIndex()) {
    case 0:
        return MDescriptorIds::Element::Normal;
    case 1:
        return MDescriptorIds::Element::Anim;
    case 2:
        return MDescriptorIds::Element::Parallax;
    default:
        return MDescriptorIds::Element::Dummy;
    }
}

void AddBG::nameEdited()
{
    m_ui->buttonBox->button(QDialogButtonBox::Ok)->setEnabled(MBackgroundEditor::isValidName(name()));
}
