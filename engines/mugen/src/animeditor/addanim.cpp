#include "addanim.h"
#include "ui_addanim.h"

#include "kv/core/interface.h"

#include <QIcon>

AddAnim::AddAnim(QWidget* parent) : QDialog(parent), m_ui(new Ui_AddAnim)
{
    m_ui->setupUi(this);
    adjustSize();
    if (const KV::Interface* interface = KV::Interface::instance())
        setWindowIcon(interface->icon(QStringLiteral("anim_add")));
}

AddAnim::~AddAnim()
{
    delete m_ui;
}

QString AddAnim::name() const
{
    return m_ui->name->text();
}

QString AddAnim::identifier() const
{
    // The field's own text is empty until it is first shown; the header wants plain digits.
    return QString::number(m_ui->number->value());
}

int AddAnim::delay() const
{
    return m_ui->time->value();
}
