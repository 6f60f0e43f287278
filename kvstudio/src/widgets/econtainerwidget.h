#pragma once

#include <QWidget>

// The content holder of a side panel: as wide as its preferred width, or as the current
// page needs at least; as high as the current page when its layout is a stacked layout.
class EContainerWidget : public QWidget
{
    Q_OBJECT

public:
    explicit EContainerWidget(QWidget* parent = nullptr);

    int preferredWidth() const { return m_preferredWidth; }
    void setPreferredWidth(int width);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

private:
    // The preferred width, or the page's minimum width when that is more.
    int fittingWidth(const QWidget* page) const;

    int m_preferredWidth = 240;
};
