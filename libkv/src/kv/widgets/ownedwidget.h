#pragma once

#include <QPointer>

namespace KV {

// Owns a widget that a layout or a panel may take over once the interface places it:
// deleted with its owner unless its new parent deleted it first.
template <class T>
class OwnedWidget
{
public:
    explicit OwnedWidget(T* widget = nullptr) : m_widget(widget) {}
    ~OwnedWidget() { delete m_widget.data(); }
    OwnedWidget(const OwnedWidget&) = delete;
    OwnedWidget& operator=(const OwnedWidget&) = delete;

    T* get() const { return m_widget.data(); }
    T* operator->() const { return m_widget.data(); }
    void reset(T* widget)
    {
        if (widget != m_widget.data())
            delete m_widget.data();
        m_widget = widget;
    }

private:
    QPointer<T> m_widget;
};

} // namespace KV
