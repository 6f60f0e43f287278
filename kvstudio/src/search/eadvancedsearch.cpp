/*
 * The search panel: a stacked layout with the form on page 0 and the results on page 1. The
 * widgets are made by build() on the first show or the first call that needs them. A search
 * gathers the form's values in options(), hands them to m_run with a progress reporter and shows
 * the model that m_run fills. Replacing a text takes two steps: replaceClicked() finds the
 * matches, then doReplace() passes the new text to m_run. retranslate() refills the texts and
 * engineSwitched() the lists that depend on the engine.
 */
#include "eadvancedsearch.h"

#include "search/htmldelegate.h"
#include "shell/eengine.h"
#include "shell/einterface.h"
#include "shell/names.h"

#include "kv/core/jobstats.h"
#include "kv/engineapi/engine.h"
#include "kv/project/project.h"
#include "kv/widgets/filedialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QSpacerItem>
#include <QStackedLayout>
#include <QTreeView>

#include <memory>

namespace {

QFont s_defFont;

// The strings are looked up in the context "QWidget", so their translations have to be filed
// there; one without a translation comes back unchanged.
QString text(const char* source)
{
    return QCoreApplication::translate("QWidget", source);
}

// The window-modal progress of a folder search, shown once the search has run a while;
// made when the search first reports.
class FolderProgress : public KV::JobStats
{
public:
    explicit FolderProgress(QWidget* parent) : m_parent(parent) {}

    void error(const QString&) override {}
    void setMaximum(unsigned maximum) override { dialog().setMaximum(int(maximum)); }
    void setValue(unsigned value) override { dialog().setValue(int(value)); }
    void incrementValue() override { dialog().setValue(dialog().value() + 1); }
    // Asks without making the dialog: a search that has reported nothing can't have been
    // cancelled.
    bool wasCancelled() const override { return m_dialog && m_dialog->wasCanceled(); }

private:
    QProgressDialog& dialog()
    {
        if (!m_dialog) {
            m_dialog = std::make_unique<QProgressDialog>(text("Searching..."), text("Cancel"), 0, 0, m_parent);
            // With a modal dialog, setValue() also processes events, which lets a click on Cancel
            // through while the search is running.
            m_dialog->setWindowModality(Qt::WindowModal);
            m_dialog->setMinimumDuration(500);
        }
        return *m_dialog;
    }

    QWidget* m_parent;
    // The dialog has m_parent as its parent too, but goes with this object at the end of
    // runSearch(); deleting it takes it off the parent's list, so it isn't deleted twice.
    std::unique_ptr<QProgressDialog> m_dialog;
};

} // namespace

const QFont& EAdvancedSearch::defaultFont()
{
    return s_defFont;
}

EAdvancedSearch::EAdvancedSearch(const KV::Interface& application, QWidget* parent)
    : QWidget(parent), m_delegate(new HTMLDelegate), m_run(application)
{
    m_pages = new QStackedLayout(this);
}

// Made on the first show: a form made hidden at start is styled twice before the window maps.
void EAdvancedSearch::build()
{
    // m_scope doubles as the mark that the widgets exist, here and in retranslate() and
    // engineSwitched().
    if (m_scope)
        return;
    QWidget* form = buildForm();
    QWidget* results = buildResults();
    connect(m_searchText, &QLineEdit::returnPressed, m_search, &QPushButton::click);
    connect(m_replaceText, &QLineEdit::returnPressed, m_replace, &QPushButton::click);
    connect(m_search, &QPushButton::clicked, this, &EAdvancedSearch::searchClicked);
    connect(m_searchReplace, &QPushButton::clicked, this, &EAdvancedSearch::replaceClicked);
    connect(m_browse, &QPushButton::clicked, this, &EAdvancedSearch::dirBrowse);
    connect(m_clear, &QPushButton::clicked, this, &EAdvancedSearch::clearClicked);
    connect(m_again, &QPushButton::clicked, this, &EAdvancedSearch::againClicked);
    connect(m_replace, &QPushButton::clicked, this, &EAdvancedSearch::doReplace);
    connect(m_tree, &QTreeView::doubleClicked, this, &EAdvancedSearch::resultDblClicked);
    // Connected before retranslate() fills the lists: the first entry added to an empty list emits
    // index 0, and scopeChanged() and typeChanged() set the starting visibility from that.
    connect(m_scope, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &EAdvancedSearch::scopeChanged);
    connect(m_type, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &EAdvancedSearch::typeChanged);
    // The groups are shown and hidden by signals, so typeChanged(), scopeChanged() and the click
    // handlers need not know their members. The casts give each list one element type.
    for (QWidget* field : {static_cast<QWidget*>(m_labels[1]), static_cast<QWidget*>(m_searchText),
                           static_cast<QWidget*>(m_case), static_cast<QWidget*>(m_wholeWords),
                           static_cast<QWidget*>(m_regExp)})
        connect(this, &EAdvancedSearch::fieldsVisible, field, &QWidget::setVisible);
    for (QWidget* field : {static_cast<QWidget*>(m_replaceLabel), static_cast<QWidget*>(m_replaceText),
                           static_cast<QWidget*>(m_replace), static_cast<QWidget*>(m_warning)})
        connect(this, &EAdvancedSearch::replaceVisible, field, &QWidget::setVisible);
    for (QWidget* field : {static_cast<QWidget*>(m_labels[3]), static_cast<QWidget*>(m_directory),
                           static_cast<QWidget*>(m_browse)})
        connect(this, &EAdvancedSearch::browseVisible, field, &QWidget::setVisible);
    // Filled before the lists first show: they take their width from their entries then.
    retranslate();
    // The order sets the page numbers used elsewhere: 0 is the form, 1 the results.
    m_pages->addWidget(form);
    m_pages->addWidget(results);
}

EAdvancedSearch::~EAdvancedSearch()
{
    // The tree is deleted later, by the base destructor, when m_run's model and the delegate are
    // gone, so it lets go of both here. It is null if the panel was never built.
    if (m_tree) {
        m_tree->setModel(nullptr);
        m_tree->setItemDelegate(nullptr);
    }
    delete m_delegate;
}

// This and the other widget getters build first, so they also return real widgets before the panel
// has been shown.
QComboBox* EAdvancedSearch::scopeList()
{
    build();
    return m_scope;
}

QLineEdit* EAdvancedSearch::searchText()
{
    build();
    return m_searchText;
}

QLineEdit* EAdvancedSearch::directory()
{
    build();
    return m_directory;
}

QComboBox* EAdvancedSearch::filePatterns()
{
    build();
    return m_filePattern;
}

QLabel* EAdvancedSearch::countLabel()
{
    build();
    return m_count;
}

QWidget* EAdvancedSearch::buildForm()
{
    auto* form = new QWidget(this);
    auto* grid = new QGridLayout(form);
    grid->setContentsMargins(8, 8, 8, 8);
    grid->setSpacing(8);
    for (QLabel*& label : m_labels) {
        label = new QLabel(form);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    m_scope = new QComboBox(form);
    m_type = new QComboBox(form);
    m_searchText = new QLineEdit(form);
    m_case = new QCheckBox(form);
    m_wholeWords = new QCheckBox(form);
    m_regExp = new QCheckBox(form);
    grid->addWidget(m_labels[0], 0, 0);
    grid->addWidget(m_scope, 0, 1);
    grid->addWidget(m_labels[2], 0, 2);
    grid->addWidget(m_type, 0, 3);
    grid->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 5);
    grid->addWidget(m_labels[1], 1, 0);
    grid->addWidget(m_searchText, 1, 1, 1, 3);
    grid->addWidget(m_case, 2, 1);
    grid->addWidget(m_wholeWords, 2, 2);
    grid->addWidget(m_regExp, 2, 3);

    // Page 0 is empty and page 1 holds the folder fields; scopeChanged() chooses between them.
    m_options = new QStackedLayout;
    m_options->addWidget(new QWidget(form));
    auto* folderPage = new QWidget(form);
    auto* folderGrid = new QGridLayout(folderPage);
    folderGrid->setContentsMargins(0, 0, 0, 0);
    m_directory = new QLineEdit(folderPage);
    m_browse = new QPushButton(folderPage);
    m_filePattern = new QComboBox(folderPage);
    // Editable, so a pattern need not be on the list; options() reads the text and not the index
    // for that reason.
    m_filePattern->setEditable(true);
    m_exclusion = new QComboBox(folderPage);
    m_exclusion->setEditable(true);
    // These labels were made on the form; on the folder page they show and hide with its fields.
    for (int i = 3; i < 6; ++i)
        m_labels[i]->setParent(folderPage);
    folderGrid->addWidget(m_labels[3], 0, 0);
    folderGrid->addWidget(m_directory, 0, 1);
    folderGrid->addWidget(m_browse, 0, 2);
    folderGrid->addWidget(m_labels[4], 1, 0);
    folderGrid->addWidget(m_filePattern, 1, 1, 1, 2);
    folderGrid->addWidget(m_labels[5], 2, 0);
    folderGrid->addWidget(m_exclusion, 2, 1, 1, 2);
    m_options->addWidget(folderPage);
    grid->addLayout(m_options, 3, 0, 1, 4);
    grid->addItem(new QSpacerItem(40, 20, QSizePolicy::Minimum, QSizePolicy::Expanding), 4, 0);
    m_search = new QPushButton(form);
    m_searchReplace = new QPushButton(form);
    grid->addWidget(m_search, 5, 2);
    grid->addWidget(m_searchReplace, 5, 3);
    return form;
}

QWidget* EAdvancedSearch::buildResults()
{
    auto* page = new QWidget(this);
    auto* column = new QVBoxLayout(page);
    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(0, 0, 0, 0);
    bar->setSpacing(8);
    m_scopeLabel = new QLabel(page);
    m_textLabel = new QLabel(page);
    m_clear = new QPushButton(page);
    m_again = new QPushButton(page);
    m_replaceLabel = new QLabel(page);
    m_replaceText = new QLineEdit(page);
    m_replace = new QPushButton(page);
    m_warning = new QLabel(page);
    m_count = new QLabel(page);
    for (QWidget* item : {static_cast<QWidget*>(m_scopeLabel), static_cast<QWidget*>(m_textLabel),
                          static_cast<QWidget*>(m_clear), static_cast<QWidget*>(m_again),
                          static_cast<QWidget*>(m_replaceLabel), static_cast<QWidget*>(m_replaceText),
                          static_cast<QWidget*>(m_replace), static_cast<QWidget*>(m_warning)})
        bar->addWidget(item);
    bar->addStretch();
    bar->addWidget(m_count);
    column->addLayout(bar);
    m_tree = new QTreeView(page);
    m_tree->setHeaderHidden(true);
    // The tree shows m_run's own model, so a search or a clear needs no copying. Neither this call
    // nor the next passes ownership to the tree.
    m_tree->setModel(&m_run.results());
    m_tree->setItemDelegate(m_delegate);
    column->addWidget(m_tree);
    return page;
}

void EAdvancedSearch::retranslate()
{
    // Before build() there is no text to set; engineSwitched() then only refreshes the font.
    if (!m_scope) {
        engineSwitched();
        return;
    }
    // In the order of m_labels, which buildForm() places by number: 3 is the directory, 4 the file
    // pattern, 5 the exclusion.
    const char* const labels[] = {"Scope:", "Search for:", "Type:", "Directory:", "File pattern:",
                                  "Exclusion pattern:"};
    for (int i = 0; i < 6; ++i)
        m_labels[i]->setText(text(labels[i]));
    m_case->setText(text("Case sensitive"));
    m_wholeWords->setText(text("Whole words only"));
    m_regExp->setText(text("Use Regular expression"));
    m_browse->setText(text("Browse..."));
    m_search->setText(text("Search"));
    // A doubled ampersand shows as one; a single one would mark a shortcut key.
    m_searchReplace->setText(text("Search && Replace"));
    m_clear->setText(text("Clear"));
    m_again->setText(text("Search again"));
    m_replaceLabel->setText(text("Replace with:"));
    m_replace->setText(text("Replace"));
    m_warning->setText(text("This change cannot be\nundone on closed files."));
    // clear() loses the choice, so it is kept and set again. On the first fill it is -1, which
    // qMax turns into the first entry.
    const int scope = m_scope->currentIndex();
    m_scope->clear();
    // The order is fixed: options() casts the index to SearchRun::Scope, and scopeChanged() treats
    // 4 as the file system.
    for (const char* entry : {"All projects", "Current project", "Current file", "Opened files",
                              "Files in File system"})
        m_scope->addItem(text(entry));
    m_scope->setCurrentIndex(qMax(scope, 0));
    engineSwitched();
}

void EAdvancedSearch::engineSwitched()
{
    updateFont();
    if (!m_scope)
        return;
    // Rebuilding puts the choice back to entry 0, the text search, which must stay first:
    // replaceClicked() and typeChanged() test for 0. The engine's own searches follow from 1.
    m_type->clear();
    m_type->addItem(text("By string"));
    const EInterface* window = EInterface::instance();
    EEngine* engine = window ? window->currentEEngine() : nullptr;
    if (engine) {
        const KV::Engine::SearchInfo info = engine->engine()->searchInfo();
        m_type->addItems(info.customSearches);
        m_filePattern->clear();
        m_filePattern->addItems(info.filePatterns);
        // All single-file filters as one entry: "*.a" and "*.b" become "*.a *.b".
        m_filePattern->addItem(QStringList(engine->engine()->singleFileFilters().values()).join(QLatin1Char(' ')));
        m_filePattern->addItem(QStringLiteral("*"));
        m_exclusion->clear();
        m_exclusion->addItems(info.exclusionPatterns);
        m_filePattern->setCurrentIndex(0);
        m_exclusion->setCurrentIndex(0);
    }
}

void EAdvancedSearch::updateFont()
{
    const KV::Interface* application = KV::Interface::instance();
    // Without an application the empty family and size -1 leave the choice to Qt's default font.
    s_defFont = QFont(application ? application->option(QLatin1String(KVS::Names::fontName), QVariant()).toString()
                                  : QString(),
                      application ? application->option(QLatin1String(KVS::Names::fontSize), QVariant()).toInt() : -1);
    s_defFont.setStyleHint(QFont::Monospace);
    s_defFont.setFixedPitch(true);
}

void EAdvancedSearch::showResults()
{
    m_textLabel->setText(m_searchText->text());
    m_scopeLabel->setText(m_scope->currentText() + QStringLiteral(": "));
    const QList<EFileResults>& entries = m_run.results().entries();
    m_count->setText(entries.isEmpty() ? text("No matches found.")
                                       : text("%1 matches found.").arg(matchCount(entries)));
    m_pages->setCurrentIndex(1);
}

SearchRun::Options EAdvancedSearch::options() const
{
    SearchRun::Options chosen;
    chosen.scope = SearchRun::Scope(m_scope->currentIndex());
    chosen.type = m_type->currentIndex();
    chosen.text = m_searchText->text();
    chosen.caseSensitive = m_case->isChecked();
    chosen.wholeWords = m_wholeWords->isChecked();
    chosen.regularExpression = m_regExp->isChecked();
    chosen.folder = m_directory->text();
    chosen.filePattern = m_filePattern->currentText();
    chosen.exclusionPattern = m_exclusion->currentText();
    return chosen;
}

bool EAdvancedSearch::runSearch(bool replace)
{
    FolderProgress progress(this);
    return m_run.search(options(), replace, &progress);
}

void EAdvancedSearch::searchClicked()
{
    build();
    if (!runSearch(false))
        return;
    emit replaceVisible(false);
    showResults();
}

void EAdvancedSearch::replaceClicked()
{
    build();
    // An engine's fixes are made at once: there is nothing to choose.
    if (!runSearch(true) || m_type->currentIndex() != 0)
        return;
    emit replaceVisible(true);
    showResults();
    m_replaceText->setFocus();
}

void EAdvancedSearch::againClicked()
{
    // The replace field is visible on the results page only after a replace search, so it tells
    // which button to repeat. The click reads the form anew.
    if (m_replaceText->isVisible())
        m_searchReplace->click();
    else
        m_search->click();
}

void EAdvancedSearch::clearClicked()
{
    build();
    m_run.results().clear();
    m_pages->setCurrentIndex(0);
    m_searchText->selectAll();
    m_searchText->setFocus();
}

void EAdvancedSearch::doReplace()
{
    m_run.replace(m_replaceText->text());
    // With no matches left, the clear button brings the form back; otherwise the count is
    // refreshed.
    if (m_run.results().entries().isEmpty())
        m_clear->click();
    else
        showResults();
}

void EAdvancedSearch::resultDblClicked(const QModelIndex& index)
{
    int match = -1;
    const EFileResults* entry = m_run.results().entryAt(index, &match);
    EInterface* window = EInterface::instance();
    // Only a row that stands for a match leads anywhere; match below 0 means it doesn't.
    if (entry && match >= 0 && window) {
        const KV::ProjectFile::SearchResult& result = entry->results.at(match);
        // A named entry is opened by its name, one without a name through its file object.
        if (!entry->name.isEmpty())
            window->navigateTo(entry->name, result.line, unsigned(result.start), false);
        else if (entry->file)
            window->navigateTo(entry->file, result.line, unsigned(result.start));
    }
    if (m_pages->currentIndex() == 1) {
        m_replaceText->selectAll();
        m_replaceText->setFocus();
    }
}

void EAdvancedSearch::dirBrowse()
{
    QString start = m_directory->text();
    const KV::Interface* application = KV::Interface::instance();
    const KV::Project* project = application ? application->currentProject() : nullptr;
    // An empty field starts the dialog in the current project's folder, if there is a project.
    if (start.isEmpty() && project)
        start = project->absolutePath();
    m_directory->setText(KV::getExistingDirectory(this, text("Directory"), start));
}

void EAdvancedSearch::scopeChanged(int value)
{
    emit browseVisible(value == 4);
    // Scopes 0, 1 and 4 show the file patterns, 2 and 3 don't. For scope 1 the folder page shows,
    // but browseVisible(false) has hidden its directory row. The list emits -1 when cleared, which
    // the range test sends to the empty page.
    static const int pages[] = {1, 1, 0, 0, 1};
    m_options->setCurrentIndex(value >= 0 && value < 5 ? pages[value] : 0);
}

void EAdvancedSearch::typeChanged(int value)
{
    // Only the text search, type 0, shows the text and its options. A cleared list gives -1, which
    // hides them until the first entry is added.
    emit fieldsVisible(value == 0);
    m_searchReplace->setDefault(value != 0);
}

void EAdvancedSearch::showEvent(QShowEvent* event)
{
    build();
    QWidget::showEvent(event);
    // On the results page the focus is left alone when the panel is shown again.
    if (m_pages->currentIndex() == 0) {
        m_searchText->selectAll();
        m_searchText->setFocus();
    }
}
