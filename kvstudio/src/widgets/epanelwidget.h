#pragma once

#include <QWidget>

class EContainerWidget;
class EVerticalScrollArea;
class QLayout;
class QTabBar;

// A side panel of the main window: a painted title strip, a scrollable content area of
// fixed width and a tab bar below it that shows only while it has tabs. Style sheets set
// the margins through the write-only margin properties.
class EPanelWidget : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(int leftMargin READ zeroMargin WRITE setLeftMargin)
    Q_PROPERTY(int topMargin READ zeroMargin WRITE setTopMargin)
    Q_PROPERTY(int rightMargin READ zeroMargin WRITE setRightMargin)
    Q_PROPERTY(int bottomMargin READ zeroMargin WRITE setBottomMargin)

public:
    explicit EPanelWidget(QWidget* parent);

    // The height of the title strip above the content.
    int titleHeight() const;
    const QString& title() const { return m_title; }
    void addTab(const QString& text);
    void removeTab(int index);
    QTabBar* tabBar() const { return m_tabs; }
    // The layout of the content holder, not of the panel.
    void setLayout(QLayout* layout);
    // The content's width, at least 240.
    int width() const;
    // 0 stands for the default of 240.
    void setWidth(int width);
    // The user widens the panel by dragging its margin on `edge` (the side that faces the
    // editor area); no edge keeps its width fixed.
    void setResizeEdge(Qt::Edges edge);

    void setLeftMargin(int margin);
    // The title strip comes on top of `margin`.
    void setTopMargin(int margin);
    void setRightMargin(int margin);
    void setBottomMargin(int margin);

public slots:
    void setTitle(const QString& title);

signals:
    void titleClicked();
    // The user dragged the panel to this width.
    void widthDragged(int width);
    void currentTabChanged(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    int zeroMargin() const { return 0; }
    void changeMargin(void (QMargins::*side)(int), int margin);
    // Fixes the panel's width to hold the content, its margins and a vertical scroll bar.
    void fitWidth();
    // Over the margin that widens the panel.
    bool onGrip(const QPoint& point) const;

    QString m_title;
    EContainerWidget* m_content;
    EVerticalScrollArea* m_scrollArea;
    QTabBar* m_tabs;
    Qt::Edges m_resizeEdge;
    // While a drag widens the panel: where it began and the width then; -1 otherwise.
    int m_dragX = -1;
    int m_dragWidth = 0;
};
