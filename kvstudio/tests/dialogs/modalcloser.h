#pragma once

#include <QTimer>

namespace KVSTest {

// While it lives, every modal dialog or message box that opens is closed again (rejected),
// so a test never blocks on one; counts the boxes it closed.
class ModalCloser
{
public:
    ModalCloser();
    int closed() const { return m_closed; }

private:
    QTimer m_timer;
    int m_closed = 0;
};

} // namespace KVSTest
