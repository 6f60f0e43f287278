#include "stage/mcontrollereditor.h"

#include "background/mbackgroundcontrollers.h"
#include "texts/mtranslator.h"

MControllerEditor::MControllerEditor() = default;

MControllerEditor::~MControllerEditor() = default;

const char* MControllerEditor::name() const
{
    return "controllers";
}

QString MControllerEditor::displayName() const
{
    return MTranslator::instance()->trText(195);
}

bool MControllerEditor::isModified() const
{
    return m_controllers && m_controllers->isModified();
}

void MControllerEditor::release()
{
    delete this;
}

void MControllerEditor::setControllers(MBackgroundControllers* controllers)
{
    m_controllers = controllers;
}

void MControllerEditor::setControllerType(const QString& word)
{
    if (m_controllers)
        m_controllers->setCurrentType(word);
}

void MControllerEditor::setEnabled(bool on)
{
    Q_UNUSED(on)
}
