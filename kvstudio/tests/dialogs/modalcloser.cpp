/*
 * A 20 ms timer, which also fires inside a modal dialog's own event loop, closes the active modal
 * widget.
 */
#include "modalcloser.h"

#include <QApplication>
#include <QWidget>

namespace KVSTest {

ModalCloser::ModalCloser()
{
    m_timer.setInterval(20);
    QObject::connect(&m_timer, &QTimer::timeout, [this] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            modal->close();
            ++m_closed;
        }
    });
    m_timer.start();
}

} // namespace KVSTest
