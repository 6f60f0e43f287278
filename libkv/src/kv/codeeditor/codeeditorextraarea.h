#pragma once

#include "kv/kvglobal.h"

#include <QWidget>

namespace KV {

class CodeEditorPrivate;

// The side area of a code editor: marks column, line numbers, folding column. Its
// painting and mouse handling are the editor's private part's.
class KV_EXPORT CodeEditorExtraArea : public QWidget
{
public:
    CodeEditorExtraArea(CodeEditorPrivate& editorPrivate, QWidget* editor);

    QSize sizeHint() const override;
    // Milliseconds between auto-scroll steps with the mouse at `y` of an area `height`
    // high: faster the farther the mouse is outside.
    static int autoScrollInterval(int y, int height);

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

private:
    // The editor's private part, which the editor owns.
    CodeEditorPrivate& m_editor;
};

} // namespace KV
