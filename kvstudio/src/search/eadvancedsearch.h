#pragma once

#include "search/eresults.h"

#include <QFont>
#include <QWidget>

#include <functional>

class EEngine;
class EScope;
class HTMLDelegate;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedLayout;
class QTreeView;

namespace KV {
class Archive;
class Engine;
} // namespace KV

// Search and replace over many files: the open projects, the current project, the current
// file, the current project's files or a folder on disk, by text or by one of the current
// engine's own search types. Matches are listed by file; checked matches are replaced in
// open files through their documents and in closed files by writing them back.
class EAdvancedSearch : public QWidget
{
    Q_OBJECT

public:
    explicit EAdvancedSearch(QWidget* parent);
    ~EAdvancedSearch() override;

    void retranslate();
    // Refills the search types and pattern lists for the current engine.
    void engineSwitched();
    // A new scope for the chosen scope, or null when none can be formed.
    EScope* currentScope() const;
    void doSearch(bool replace);
    static QString filePatternToRegExp(const QString& pattern);
    // The font the results are laid out in.
    static const QFont& defaultFont();

    EResults& results() { return m_results; }
    QComboBox* scopeList() const { return m_scope; }
    QComboBox* typeList() const { return m_type; }
    QLineEdit* searchText() const { return m_searchText; }
    QLineEdit* replaceText() const { return m_replaceText; }
    QLineEdit* directory() const { return m_directory; }
    QComboBox* filePatterns() const { return m_filePattern; }
    QComboBox* exclusionPatterns() const { return m_exclusion; }
    QCheckBox* caseSensitive() const { return m_case; }
    QCheckBox* wholeWords() const { return m_wholeWords; }
    QCheckBox* regularExpression() const { return m_regExp; }
    QLabel* countLabel() const { return m_count; }
    QTreeView* resultsView() const { return m_tree; }
    // The files whose changes the last replacement could not write.
    const QStringList& unwritten() const { return m_unwritten; }

signals:
    void fieldsVisible(bool visible);
    void replaceVisible(bool visible);
    void browseVisible(bool visible);

public slots:
    void doReplace();
    void dirBrowse();
    void resultDblClicked(const QModelIndex& index);
    void againClicked();
    void clearClicked();
    void scopeChanged(int value);
    void typeChanged(int value);
    void searchClicked();
    void replaceClicked();

protected:
    void showEvent(QShowEvent* event) override;

private:
    using Action = std::function<void(KV::ProjectFile*)>;

    QWidget* buildForm();
    QWidget* buildResults();
    void runSearch(bool replace);
    void showResults();
    // Reads a file that no project holds with the last engine (name order) that types its
    // suffix, applies the action and, after an engine replacement, writes it back.
    void applyToTemporary(const QString& path, KV::Archive& archive, KV::Project* project, EEngine* engine,
                          const Action& action, bool writeBack);
    void searchProjects(const EScope& scope, EEngine* filter, const Action& action, bool writeBack);
    void searchFileSystem(const EScope& scope, const Action& action, bool writeBack);
    void reportUnwritten();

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
    EResults m_results;
    QStringList m_unwritten;
};
