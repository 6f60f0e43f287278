/*
 * Makes its line edit on the first setup() and only renames it on later calls.
 */
#include "testcontrol.h"

#include <QLineEdit>

TestControl::TestControl(bool focus, bool* deleted) : m_focus(focus), m_deleted(deleted) {}

TestControl::~TestControl()
{
    // The QPointer is null if the widget's parent has already deleted it, so it is not freed
    // twice.
    delete m_widget;
    if (m_deleted)
        *m_deleted = true;
}

QWidget* TestControl::setup(const QString& name)
{
    if (!m_widget) {
        m_widget = new QLineEdit;
        m_widget->setFocusPolicy(m_focus ? Qt::StrongFocus : Qt::NoFocus);
    }
    m_widget->setObjectName(name);
    return m_widget;
}
