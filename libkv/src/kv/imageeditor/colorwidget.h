#pragma once

#include "kv/kvglobal.h"

#include <QColor>
#include <QWidget>

namespace KV {

// A colour swatch, over a checkerboard while the colour is translucent.
class KV_EXPORT ColorWidget : public QWidget
{
    Q_OBJECT
public:
    explicit ColorWidget(QWidget* parent = nullptr);

    void setColor(const QRgb& colour);
    QColor color() const { return m_color; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_color;
};

} // namespace KV
