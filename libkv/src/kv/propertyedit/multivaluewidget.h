#pragma once

#include "kv/kvglobal.h"

#include <QVector>
#include <QWidget>

class QLabel;

namespace KV {

// Up to four coloured, labelled boxes, one per component of a compound value, side by
// side when folded and one per line when not. Starts folded.
class KV_EXPORT MultiValueWidget : public QWidget
{
public:
    struct Item
    {
        QWidget* container;
        QLabel* label;
    };

    MultiValueWidget(unsigned count, QWidget* parent = nullptr);

    unsigned count() const { return unsigned(m_items.size()); }
    bool isFolded() const { return m_folded; }
    // Re-reads the component names when the building editor gave a translator, so the
    // labels switch between short and full names.
    void setFolded(bool folded);
    // Puts a value widget into the box of component `index`.
    void setItemWidget(unsigned index, QWidget* widget);
    // Null when the box has none or `index` is out of range.
    QWidget* itemWidget(unsigned index) const;
    QLabel* itemLabel(unsigned index) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // A spin box component is as wide as a short number with its style's frame, not as its
    // whole range: a compound value of four then fits a side panel.
    static void fitComponent(QWidget* component);

    QVector<Item> m_items;
    bool m_folded = false;
};

} // namespace KV
