#pragma once

#include "mugenglobal.h"

#include <QTextEdit>

// A frameless read-only window of rich text, 640 × 480, at a screen position and kept on
// the screen. It takes the focus when shown and deletes itself once it loses it.
class TextToolTip : public QTextEdit
{
    Q_OBJECT
public:
    explicit TextToolTip(QPoint globalPos);

    // Shows `html` in a new tool tip at the mouse position; true.
    static bool showPage(const QString& html);

protected:
    void showEvent(QShowEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
};
