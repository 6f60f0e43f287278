#include "eadvancedsearch.h"

#include "search/escope.h"
#include "search/htmldelegate.h"
#include "shell/eengine.h"
#include "shell/einterface.h"
#include "shell/names.h"

#include "kv/archive/archive.h"
#include "kv/archive/filesystemarchive.h"
#include "kv/core/regexp.h"
#include "kv/editor/fileeditor.h"
#include "kv/engineapi/engine.h"
#include "kv/project/parentproject.h"
#include "kv/project/project.h"
#include "kv/widgets/filedialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QSpacerItem>
#include <QStackedLayout>
#include <QTreeView>

#include <memory>

namespace {

QFont s_defFont;

QString text(const char* source)
{
    return QCoreApplication::translate("QWidget", source);
}

constexpr unsigned allMatches = 8;

bool passes(const QString& path, const QRegularExpression& file, const QRegularExpression& exclusion)
{
    return file.match(path).hasMatch() && !exclusion.match(path).hasMatch();
}

QRegularExpression patternExpression(const QString& pattern)
{
    return QRegularExpression(EAdvancedSearch::filePatternToRegExp(pattern), QRegularExpression::CaseInsensitiveOption);
}

QString lowerSuffix(const QString& path)
{
    return QLatin1Char('.') + QFileInfo(path).suffix().toLower();
}

// The last engine (name order) whose single-file filters type the suffix, and that type.
EEngine* lastEngineFor(const QString& suffix, int& type)
{
    EEngine* found = nullptr;
    for (EEngine* engine : qAsConst(*EEngine::list())) {
        const int known = EEngine::findFileType(engine->engine(), suffix);
        if (known >= 0) {
            found = engine;
            type = known;
        }
    }
    return found;
}

KV::FileEditor* currentFileEditor()
{
    const KV::Interface* application = KV::Interface::instance();
    return application ? qobject_cast<KV::FileEditor*>(application->currentEditor()) : nullptr;
}

} // namespace

const QFont& EAdvancedSearch::defaultFont()
{
    return s_defFont;
}

EAdvancedSearch::EAdvancedSearch(QWidget* parent) : QWidget(parent), m_delegate(new HTMLDelegate)
{
    m_pages = new QStackedLayout(this);
    m_pages->addWidget(buildForm());
    m_pages->addWidget(buildResults());
    connect(m_searchText, &QLineEdit::returnPressed, m_search, &QPushButton::click);
    connect(m_replaceText, &QLineEdit::returnPressed, m_replace, &QPushButton::click);
    connect(m_search, &QPushButton::clicked, this, &EAdvancedSearch::searchClicked);
    connect(m_searchReplace, &QPushButton::clicked, this, &EAdvancedSearch::replaceClicked);
    connect(m_browse, &QPushButton::clicked, this, &EAdvancedSearch::dirBrowse);
    connect(m_clear, &QPushButton::clicked, this, &EAdvancedSearch::clearClicked);
    connect(m_again, &QPushButton::clicked, this, &EAdvancedSearch::againClicked);
    connect(m_replace, &QPushButton::clicked, this, &EAdvancedSearch::doReplace);
    connect(m_tree, &QTreeView::doubleClicked, this, &EAdvancedSearch::resultDblClicked);
    connect(m_scope, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &EAdvancedSearch::scopeChanged);
    connect(m_type, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &EAdvancedSearch::typeChanged);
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
}

EAdvancedSearch::~EAdvancedSearch()
{
    m_tree->setModel(nullptr);
    m_tree->setItemDelegate(nullptr);
    delete m_delegate;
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

    m_options = new QStackedLayout;
    m_options->addWidget(new QWidget(form));
    auto* folderPage = new QWidget(form);
    auto* folderGrid = new QGridLayout(folderPage);
    folderGrid->setContentsMargins(0, 0, 0, 0);
    m_directory = new QLineEdit(folderPage);
    m_browse = new QPushButton(folderPage);
    m_filePattern = new QComboBox(folderPage);
    m_filePattern->setEditable(true);
    m_exclusion = new QComboBox(folderPage);
    m_exclusion->setEditable(true);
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
    m_tree->setModel(&m_results);
    m_tree->setItemDelegate(m_delegate);
    column->addWidget(m_tree);
    return page;
}

void EAdvancedSearch::retranslate()
{
    const char* const labels[] = {"Scope:", "Search for:", "Type:", "Directory:", "File pattern:",
                                  "Exclusion pattern:"};
    for (int i = 0; i < 6; ++i)
        m_labels[i]->setText(text(labels[i]));
    m_case->setText(text("Case sensitive"));
    m_wholeWords->setText(text("Whole words only"));
    m_regExp->setText(text("Use Regular expression"));
    m_browse->setText(text("Browse..."));
    m_search->setText(text("Search"));
    m_searchReplace->setText(text("Search && Replace"));
    m_clear->setText(text("Clear"));
    m_again->setText(text("Search again"));
    m_replaceLabel->setText(text("Replace with:"));
    m_replace->setText(text("Replace"));
    m_warning->setText(text("This change cannot be\nundone on closed files."));
    const int scope = m_scope->currentIndex();
    m_scope->clear();
    for (const char* entry : {"All projects", "Current project", "Current file", "Opened files",
                              "Files in File system"})
        m_scope->addItem(text(entry));
    m_scope->setCurrentIndex(qMax(scope, 0));
    engineSwitched();
}

void EAdvancedSearch::engineSwitched()
{
    m_type->clear();
    m_type->addItem(text("By string"));
    const EInterface* window = EInterface::instance();
    EEngine* engine = window ? window->currentEEngine() : nullptr;
    if (engine) {
        const KV::Engine::SearchInfo info = engine->engine()->searchInfo();
        m_type->addItems(info.customSearches);
        m_filePattern->clear();
        m_filePattern->addItems(info.filePatterns);
        m_filePattern->addItem(QStringList(engine->engine()->singleFileFilters().values()).join(QLatin1Char(' ')));
        m_filePattern->addItem(QStringLiteral("*"));
        m_exclusion->clear();
        m_exclusion->addItems(info.exclusionPatterns);
        m_filePattern->setCurrentIndex(0);
        m_exclusion->setCurrentIndex(0);
    }
    const KV::Interface* application = KV::Interface::instance();
    s_defFont = QFont(application ? application->option(QLatin1String(KVS::Names::fontName), QVariant()).toString()
                                  : QString(),
                      application ? application->option(QLatin1String(KVS::Names::fontSize), QVariant()).toInt() : -1);
    s_defFont.setStyleHint(QFont::Monospace);
    s_defFont.setFixedPitch(true);
}

QString EAdvancedSearch::filePatternToRegExp(const QString& pattern)
{
    if (pattern.isEmpty())
        return QStringLiteral("^:$");
    // Commas and white space both separate patterns: the engine's single-file filters
    // come joined with spaces.
    static const QRegularExpression separators(QStringLiteral("[,\\s]+"));
    QStringList parts;
    for (const QString& part : pattern.split(separators, Qt::SkipEmptyParts))
        parts << QStringLiteral("(?:") + QRegularExpression::escape(part).replace(QStringLiteral("\\*"), QStringLiteral(".*"))
                     + QLatin1Char(')');
    if (parts.isEmpty())
        return QStringLiteral("^:$");
    return QStringLiteral("^(?:") + parts.join(QLatin1Char('|')) + QStringLiteral(")$");
}

EScope* EAdvancedSearch::currentScope() const
{
    const KV::Interface* application = KV::Interface::instance();
    const int index = m_scope->currentIndex();
    if (index == 0 || index == 1) {
        auto* scope = new EProjectsScope;
        scope->filePattern = patternExpression(m_filePattern->currentText());
        scope->exclusionPattern = patternExpression(m_exclusion->currentText());
        if (index == 1)
            scope->projects << (application ? application->currentProject() : nullptr);
        else
            for (unsigned i = 0; application && i < application->projectCount(); ++i)
                scope->projects << application->projectAt(i);
        return scope;
    }
    if (index == 2 || index == 3) {
        KV::FileEditor* editor = currentFileEditor();
        KV::Project* project = application ? application->currentProject() : nullptr;
        if (!editor)
            return nullptr;
        auto* scope = new EFilesScope;
        if (index == 2)
            scope->files << editor->currentFile();
        else if (project)
            scope->files = project->files();
        return scope;
    }
    if (index == 4) {
        auto* scope = new EFileSystemScope;
        scope->filePattern = patternExpression(m_filePattern->currentText());
        scope->exclusionPattern = patternExpression(m_exclusion->currentText());
        scope->folder = m_directory->text();
        return scope;
    }
    return nullptr;
}

void EAdvancedSearch::doSearch(bool replace)
{
    m_unwritten.clear();
    std::unique_ptr<EScope> scope(currentScope());
    if (!scope)
        return;
    const int type = m_type->currentIndex();
    EEngine* filter = nullptr;
    Action action;
    if (type >= 1) {
        const EInterface* window = EInterface::instance();
        filter = window ? window->currentEEngine() : nullptr;
        if (!filter)
            return;
        const KV::Engine* engine = filter->engine();
        const unsigned kind = unsigned(type - 1);
        if (replace) {
            action = [engine, kind](KV::ProjectFile* file) { engine->customReplace(kind, file); };
        } else {
            action = [this, engine, kind](KV::ProjectFile* file) {
                QList<KV::ProjectFile::SearchResult> found;
                engine->customSearch(kind, file, found);
                if (!found.isEmpty())
                    m_results.addFile(file->fileName(), file, std::move(found));
            };
        }
    } else {
        QString pattern = m_searchText->text();
        if (!m_regExp->isChecked()) {
            pattern = QRegularExpression::escape(pattern);
            if (m_wholeWords->isChecked())
                pattern = QStringLiteral("\\b") + pattern + QStringLiteral("\\b");
        }
        QRegularExpression::PatternOptions options = QRegularExpression::MultilineOption;
        if (!m_case->isChecked())
            options |= QRegularExpression::CaseInsensitiveOption;
        const KV::RegExp expression(pattern, options);
        action = [this, expression](KV::ProjectFile* file) {
            QList<KV::ProjectFile::SearchResult> found = file->search(expression, allMatches);
            if (!found.isEmpty())
                m_results.addFile(file->fileName(), file, std::move(found));
        };
    }
    const bool writeBack = replace && type >= 1;
    if (scope->kind == EScope::Projects) {
        searchProjects(*scope, filter, action, writeBack);
    } else if (scope->kind == EScope::Files) {
        const QList<KV::ProjectFile*>& files = static_cast<EFilesScope&>(*scope).files;
        const KV::ProjectFile* first = files.value(0);
        const KV::Project* owner = first ? first->project() : nullptr;
        if (filter && owner && EEngine::fromEngine(owner->parent()->engine()) != filter)
            return;
        for (KV::ProjectFile* file : files) {
            if (file)
                action(file);
        }
    } else {
        searchFileSystem(*scope, action, writeBack);
    }
}

void EAdvancedSearch::applyToTemporary(const QString& path, KV::Archive& archive, KV::Project* project,
                                       EEngine* engine, const Action& action, bool writeBack)
{
    int type = -1;
    if (engine)
        type = EEngine::findFileType(engine->engine(), lowerSuffix(path));
    else
        engine = lastEngineFor(lowerSuffix(path), type);
    if (!engine || type < 0)
        return;
    KV::ProjectFile* file = engine->engine()->createFile(type, project);
    if (!file)
        return;
    if (file->fromFile(archive, path, 0, nullptr)) {
        action(file);
        // A change to a file no editor holds is lost unless it is written now.
        if (writeBack && file->isModified() && !file->toFile(archive, path, 0, nullptr))
            m_unwritten << path;
    }
    file->release();
}

void EAdvancedSearch::searchProjects(const EScope& scope, EEngine* filter, const Action& action, bool writeBack)
{
    const auto& projects = static_cast<const EProjectsScope&>(scope);
    for (KV::Project* project : projects.projects) {
        if (!project)
            continue;
        EEngine* engine = EEngine::fromEngine(project->parent()->engine());
        if (filter && engine != filter)
            continue;
        QStringList candidates{project->fileName()};
        const QString folder = project->absolutePath();
        for (const KV::Project::FileInfo& member : project->memberFiles())
            candidates << QDir::cleanPath(folder + QLatin1Char('/') + member.name);
        candidates.removeDuplicates();
        for (KV::ProjectFile* file : project->files()) {
            const QString name = file->fileName();
            candidates.removeAll(name);
            if (passes(name, projects.filePattern, projects.exclusionPattern))
                action(file);
        }
        for (const QString& path : qAsConst(candidates)) {
            if (engine && passes(path, projects.filePattern, projects.exclusionPattern))
                applyToTemporary(path, *project->archive(), project, engine, action, writeBack);
        }
    }
}

void EAdvancedSearch::searchFileSystem(const EScope& scope, const Action& action, bool writeBack)
{
    const auto& files = static_cast<const EFileSystemScope&>(scope);
    if (files.folder.isEmpty() || !QFileInfo(files.folder).isDir())
        return;
    QProgressDialog progress(text("Searching..."), text("Cancel"), 0, 0, this);
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(500);
    QStringList paths;
    QDirIterator walk(files.folder, QDir::Files | QDir::NoSymLinks | QDir::Hidden, QDirIterator::Subdirectories);
    while (walk.hasNext() && !progress.wasCanceled()) {
        paths << walk.next();
        if (paths.size() % 64 == 0)
            QCoreApplication::processEvents();
    }
    progress.setMaximum(paths.size());
    for (int i = 0; i < paths.size() && !progress.wasCanceled(); ++i) {
        progress.setValue(i);
        if (passes(paths.at(i), files.filePattern, files.exclusionPattern))
            applyToTemporary(paths.at(i), *KV::FileSystemArchive::instance(), nullptr, nullptr, action, writeBack);
    }
}

void EAdvancedSearch::showResults()
{
    m_textLabel->setText(m_searchText->text());
    m_scopeLabel->setText(m_scope->currentText() + QStringLiteral(": "));
    m_count->setText(m_results.entries().isEmpty() ? text("No matches found.")
                                                   : text("%1 matches found.").arg(matchCount(m_results.entries())));
    m_pages->setCurrentIndex(1);
}

void EAdvancedSearch::runSearch(bool replace)
{
    m_results.clear();
    m_results.setCheckable(replace);
    doSearch(replace);
}

void EAdvancedSearch::searchClicked()
{
    if (m_type->currentIndex() == 0 && m_searchText->text().isEmpty())
        return;
    runSearch(false);
    emit replaceVisible(false);
    showResults();
}

void EAdvancedSearch::replaceClicked()
{
    if (m_type->currentIndex() == 0 && m_searchText->text().isEmpty())
        return;
    runSearch(true);
    if (m_type->currentIndex() != 0) {
        reportUnwritten();
        return;
    }
    emit replaceVisible(true);
    showResults();
    m_replaceText->setFocus();
}

void EAdvancedSearch::againClicked()
{
    if (m_replaceText->isVisible())
        m_searchReplace->click();
    else
        m_search->click();
}

void EAdvancedSearch::clearClicked()
{
    m_results.clear();
    m_pages->setCurrentIndex(0);
    m_searchText->selectAll();
    m_searchText->setFocus();
}

void EAdvancedSearch::doReplace()
{
    QString with = m_replaceText->text();
    with.replace(QStringLiteral("\\n"), QStringLiteral("\n")).replace(QStringLiteral("\\t"), QStringLiteral("\t"));
    const KV::Interface* application = KV::Interface::instance();
    m_unwritten.clear();
    QList<int> kept;
    const QList<EFileResults> entries = m_results.entries();
    for (int i = 0; i < entries.size(); ++i) {
        const EFileResults& entry = entries.at(i);
        const QList<KV::ProjectFile::SearchResult> chosen = entry.checkedResults();
        if (chosen.isEmpty())
            continue;
        KV::ProjectFile* open = nullptr;
        for (unsigned p = 0; application && p < application->projectCount(); ++p) {
            KV::Project* project = application->projectAt(p);
            for (KV::ProjectFile* file : project ? project->files() : QList<KV::ProjectFile*>()) {
                if (file->fileName() == entry.name)
                    open = file;
            }
        }
        if (open) {
            // Left changed and unsaved in its editor.
            open->replace(chosen, with);
            continue;
        }
        const int before = m_unwritten.size();
        applyToTemporary(entry.name, *entry.archive, nullptr, nullptr, [&](KV::ProjectFile* file) {
            file->replace(chosen, with);
            if (!entry.archive->fileExists(entry.name) || !file->toFile(*entry.archive, entry.name, 0, nullptr))
                m_unwritten << entry.name;
        }, false);
        if (m_unwritten.size() > before)
            kept << i;
    }
    reportUnwritten();
    if (kept.isEmpty()) {
        m_clear->click();
        return;
    }
    // What could not be written stays listed.
    m_results.keep(kept);
    showResults();
}

void EAdvancedSearch::reportUnwritten()
{
    if (m_unwritten.isEmpty())
        return;
    QMessageBox::warning(this, text("Replace"),
                         text("These files could not be written:\n%1").arg(m_unwritten.join(QLatin1Char('\n'))));
}

void EAdvancedSearch::resultDblClicked(const QModelIndex& index)
{
    int match = -1;
    const EFileResults* entry = m_results.entryAt(index, &match);
    EInterface* window = EInterface::instance();
    if (entry && match >= 0 && window) {
        const KV::ProjectFile::SearchResult& result = entry->results.at(match);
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
    if (start.isEmpty() && project)
        start = project->absolutePath();
    m_directory->setText(KV::getExistingDirectory(this, text("Directory"), start));
}

void EAdvancedSearch::scopeChanged(int value)
{
    emit browseVisible(value == 4);
    static const int pages[] = {1, 1, 0, 0, 1};
    m_options->setCurrentIndex(value >= 0 && value < 5 ? pages[value] : 0);
}

void EAdvancedSearch::typeChanged(int value)
{
    emit fieldsVisible(value == 0);
    m_searchReplace->setDefault(value != 0);
}

void EAdvancedSearch::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_pages->currentIndex() == 0) {
        m_searchText->selectAll();
        m_searchText->setFocus();
    }
}
