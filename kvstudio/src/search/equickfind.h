#pragma once

#include <QWidget>

class ELineEdit;
class QPushButton;
class QToolButton;

// The main window's one-line find and replace bar. It searches nothing itself: it turns
// the texts and toggles into a pattern and option bits (1 backward, 2 circular, 8 all
// matches, 0x40000000 silent) and emits them for the current editor.
class EQuickFind : public QWidget
{
    Q_OBJECT

public:
    explicit EQuickFind(QWidget* parent);
    // Stores the four toggles in the configuration.

    // Puts a non-empty `text` into the search field and searches once, silently.
    void activate(const QString& text);
    void doSearch(uint options);
    // Emits closed(), then hides the bar.
    void hide();
    void retranslate();
    void iconsChanged();
    // True while the search text or the Find button, where Return in the text leads, has
    // the focus.
    bool hasSearchFocus() const;

signals:
    void closed();
    void doFind(const QString& regExpPattern, bool caseSensitive, uint options);
    void doReplace(const QString& replaceWith, uint options);

public slots:
    void find();
    void replace();
    void replaceAll();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QToolButton* addToggle(const char* option);

    QToolButton* m_regExp;
    QToolButton* m_case;
    QToolButton* m_backward;
    QToolButton* m_circular;
    ELineEdit* m_search;
    QPushButton* m_find;
    ELineEdit* m_replaceText;
    QPushButton* m_replace;
    QPushButton* m_replaceAll;
    QToolButton* m_close;
};
