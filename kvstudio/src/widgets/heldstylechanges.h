#pragma once

#include <QObject>

// Under the application's style sheet Qt tells every widget that moves to another parent
// that its style changed, though the style stays the same; a combo box answers by building
// its popup. While held, the notices to hidden widgets that were never polished wait until
// the widget is first polished, which is when they would first count.
class HeldStyleChanges : public QObject
{
    Q_OBJECT

public:
    // The one instance, a child of the application.
    static HeldStyleChanges* instance();

    // Holds are counted: notices wait from the first hold to the last release.
    void hold();
    void release();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit HeldStyleChanges(QObject* parent);

    int m_holds = 0;
    const QObject* m_replaying = nullptr;
};
