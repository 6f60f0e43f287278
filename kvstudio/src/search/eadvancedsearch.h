#pragma once

#include "search/searchrun.h"

#include <QFont>
#include <QWidget>

class HTMLDelegate;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedLayout;
class QTreeView;

namespace KV {
class Interface;
} // namespace KV

// The form of the advanced search (SearchRun) and its results, listed by file; the
// checked matches of a search for replacement are replaced on request.
class EAdvancedSearch : public QWidget
{
    Q_OBJECT

public:
    EAdvancedSearch(const KV::Interface& application, QWidget* parent);
    ~EAdvancedSearch() override;

    void retranslate();
    // Refills the search types and pattern lists for the current engine.
    void engineSwitched();
    // The font the results are laid out in.
    static const QFont& defaultFont();

    EResults& results() { return m_run.results(); }
    // The form's fields, made first if the form has not been shown.
    QComboBox* scopeList();
    QLineEdit* searchText();
    QLineEdit* directory();
    QComboBox* filePatterns();
    QLabel* countLabel();

signals:
    void fieldsVisible(bool visible);
    void replaceVisible(bool visible);
    void browseVisible(bool visible);

public slots:
    // Also before the first show: the form is made first.
    void searchClicked();
    void replaceClicked();
    void clearClicked();

protected:
    void showEvent(QShowEvent* event) override;

private slots:
    // From the form's own fields and buttons.
    void doReplace();
    void dirBrowse();
    void resultDblClicked(const QModelIndex& index);
    void againClicked();
    void scopeChanged(int value);
    void typeChanged(int value);

private:
    void build();
    QWidget* buildForm();
    QWidget* buildResults();
    // The results' font, from the options.
    void updateFont();
    // What the form asks for.
    SearchRun::Options options() const;
    // Searches with the form's options, a folder search with a progress dialog; false
    // when there is nothing to search for.
    bool runSearch(bool replace);
    void showResults();

    QStackedLayout* m_pages = nullptr;
    // Scope, search for, type, directory, file pattern, exclusion pattern.
    QLabel* m_labels[6] = {};
    QComboBox* m_scope = nullptr;
    QComboBox* m_type = nullptr;
    QLineEdit* m_searchText = nullptr;
    QCheckBox* m_case = nullptr;
    QCheckBox* m_wholeWords = nullptr;
    QCheckBox* m_regExp = nullptr;
    QStackedLayout* m_options = nullptr;
    QLineEdit* m_directory = nullptr;
    QPushButton* m_browse = nullptr;
    QComboBox* m_filePattern = nullptr;
    QComboBox* m_exclusion = nullptr;
    QPushButton* m_search = nullptr;
    QPushButton* m_searchReplace = nullptr;
    QLabel* m_scopeLabel = nullptr;
    QLabel* m_textLabel = nullptr;
    QPushButton* m_clear = nullptr;
    QPushButton* m_again = nullptr;
    QLabel* m_replaceLabel = nullptr;
    QLineEdit* m_replaceText = nullptr;
    QPushButton* m_replace = nullptr;
    QLabel* m_warning = nullptr;
    QLabel* m_count = nullptr;
    QTreeView* m_tree = nullptr;
    HTMLDelegate* m_delegate = nullptr;
    SearchRun m_run;
};
