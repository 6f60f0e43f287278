/*
 * Forwards the base editor's show event and sequence signal as signals carrying the option key.
 */
#include "keyedit.h"

KeyEdit::KeyEdit(QWidget* parent, const char* key, int defaultKey)
    : QKeySequenceEdit(QKeySequence(defaultKey), parent), m_key(key)
{
    // The shown signal may be queued to another thread.
    qRegisterMetaType<KeyEdit*>();
    // Connecting after the base constructor has set the default keeps that first value from being
    // reported as a change.
    connect(this, &QKeySequenceEdit::keySequenceChanged, this, &KeyEdit::changed);
}

void KeyEdit::showEvent(QShowEvent* event)
{
    QKeySequenceEdit::showEvent(event);
    emit onShow(this, m_key);
}

void KeyEdit::changed(const QKeySequence& sequence)
{
    emit onChanged(m_key, sequence);
}
