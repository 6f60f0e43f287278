/*
 * Puts one editor widget, a toolbar and a "no document" label on a single page and swaps documents
 * through it. The private constructor registers the commands with the interface and hangs the Code
 * and Encoding menus into the main window's menus; the commands then arrive at slots of
 * CodeWorkspacePrivate. Code that needs the shown document asks document() each time, so
 * setDocument() is the one place where it changes. Font changes, whether from the configuration or
 * from zooming, end in applyFont(). Activation and deactivation switch the menus and the toolbar
 * action on and off, while the page itself lives as long as the workspace.
 */
#include "codeworkspace.h"

#include "kv/editor/codeworkspace_p.h"
#include "kv/editor/codefileeditor.h"
#include "kv/codeeditor/codeeditor.h"
#include "kv/codeeditor/encdlg.h"
#include "kv/code/codedocument.h"
#include "kv/code/textcodecs.h"
#include "kv/core/interface.h"
#include "kv/core/ktranslator.h"
#include "kv/core/names.h"
#include "kv/engineapi/engine.h"
#include "kv/project/messages.h"
#include "kv/snippets/snippetmanager.h"
#include "kv/widgets/control.h"
#include "kv/widgets/menu.h"
#include "kv/widgets/staleselections.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTextBlock>
#include <QToolBar>
#include <QVBoxLayout>

namespace KV {

namespace {

// Both lists end in null because they are passed without a length. The string "code" is also what
// CodeWorkspace::name() returns.
const char* const s_all[] = {"all", nullptr};
const char* const s_code[] = {"code", nullptr};

// One row of a command table. The slot is a SLOT() string looked up at run time, so renaming a
// slot of CodeWorkspacePrivate without changing its row still compiles but leaves the command
// unconnected.
struct CommandAction
{
    const char* name;
    unsigned textId;
    const char* slot;
};

// The Code menu in its order; null names are separators.
const CommandAction s_codeActions[] = {
    {"code_goto", 95, SLOT(goToLine())},
    {"code_prev_error", 96, SLOT(prevError())},
    {"code_next_error", 97, SLOT(nextError())},
    {"code_prev_deprecation", 98, SLOT(prevDepr())},
    {"code_next_deprecation", 99, SLOT(nextDepr())},
    {nullptr, 0, nullptr},
    {"code_comment", 100, SLOT(comment())},
    {"code_fold_all", 101, SLOT(foldAll())},
    {"code_unfold_all", 102, SLOT(unfoldAll())},
    {nullptr, 0, nullptr},
    {"code_auto_indent", 103, SLOT(autoIndent())},
    {"code_auto_format", 104, SLOT(autoFormat())},
};

// Actions that are also offered as button controls. They are looked up by name, so each name must
// match one registered earlier in the constructor.
const char* const s_controls[] = {"view_code_bar", "code_goto", "code_next_error", "code_prev_error",
                                  "code_next_deprecation", "code_prev_deprecation", "code_comment"};

// Stands in whenever there are no messages to show, since a combo box does not accept a null
// model. The model has no parent, so a combo box that switches to another model does not delete
// it. It is not a Messages object, which is how errorActivated() recognises that there is nothing
// to jump to.
QAbstractItemModel* emptyMessages()
{
    static QStandardItemModel model;
    return &model;
}

} // namespace

// The order matters: the actions must exist before the control loop near the end looks them up,
// and the page must exist before the widgets that take it as parent. The interface may return null
// for an action or a menu, so each result is tested before use.
CodeWorkspacePrivate::CodeWorkspacePrivate(Interface& iface)
    : iface(iface), page(new QWidget), codeMenu(new Menu), encodingMenu(new Menu), encodings(this)
{
    const Translator* texts = KTranslator::instance();
    viewCodeBar = iface.action(s_all, QStringLiteral("view_code_bar"), nullptr, 0, true, this,
                               SLOT(showTextBar(bool)), nullptr, true);

    toolBar = new QToolBar(page);
    snippetBox = new QComboBox(page);
    toolBar->addWidget(snippetBox);
    const CommandAction snippetActions[] = {{"code_snippet_insert", 91, SLOT(snipInsert())},
                                            {"code_snippet_new", 92, SLOT(snipNew())},
                                            {"code_snippet_edit", 93, SLOT(snipEdit())}};
    for (const CommandAction& a : snippetActions) {
        if (QAction* action = iface.action(s_all, QLatin1String(a.name), texts, a.textId, false, this, a.slot,
                                           nullptr, false))
            toolBar->addAction(action);
    }
    messageBox = new QComboBox(page);
    toolBar->addWidget(messageBox);
    snippetBox->setMinimumWidth(200);
    snippetBox->setModel(SnippetManager::instance());
    connect(snippetBox, QOverload<int>::of(&QComboBox::activated), this, &CodeWorkspacePrivate::snipActivated);
    messageBox->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    messageBox->setModel(emptyMessages());
    connect(messageBox, QOverload<int>::of(&QComboBox::activated), this, &CodeWorkspacePrivate::errorActivated);

    // The editor and the label share one column and take turns: setDocument() shows one and hides
    // the other.
    editor = new CodeEditor(page);
    editor->setLineWrapMode(QPlainTextEdit::NoWrap);
    editor->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(editor, &QWidget::customContextMenuRequested, this, &CodeWorkspacePrivate::showContextMenu);
    noDocLabel = new QLabel(page);
    QFont labelFont = noDocLabel->font();
    labelFont.setPointSize(12);
    noDocLabel->setFont(labelFont);
    noDocLabel->setAlignment(Qt::AlignCenter);
    pageLayout = new QHBoxLayout(page);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    pageLayout->setSpacing(0);
    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(toolBar);
    column->addWidget(editor);
    column->addWidget(noDocLabel);
    pageLayout->addLayout(column);

    for (const CommandAction& a : s_codeActions) {
        if (!a.name) {
            codeMenu->addSeparator();
            continue;
        }
        if (QAction* action = iface.action(s_code, QLatin1String(a.name), texts, a.textId, false, this, a.slot,
                                           nullptr, false))
            codeMenu->addAction(action);
    }
    // Filling waits for the first opening of the menu, so a session that never opens it creates no
    // encoding actions.
    connect(encodingMenu, &QMenu::aboutToShow, this, &CodeWorkspacePrivate::fillEncodings);
    connect(&encodings, &QActionGroup::triggered, this, &CodeWorkspacePrivate::encTriggered);

    if (Menu* edit = iface.menu("edit")) {
        edit->addSeparator();
        edit->addMenu(codeMenu);
        edit->addMenu(encodingMenu);
    }
    if (Menu* view = iface.menu("view")) {
        view->addSeparator();
        if (viewCodeBar)
            view->addAction(viewCodeBar);
    }
    for (const char* name : s_controls) {
        if (QAction* action = iface.action(name))
            iface.control(QLatin1String(name), Control::actionButton(action));
    }
    // Commands start disabled and the editor hidden; activate() enables the former and
    // setDocument() shows the latter.
    if (viewCodeBar)
        viewCodeBar->setEnabled(false);
    codeMenu->setEnabled(false);
    encodingMenu->setEnabled(false);
    editor->hide();
}

// Adding a menu to another menu does not transfer ownership, so both menus are deleted here.
// Deleting the page takes the toolbar, combo boxes, editor and label with it. The bar's action is
// only hidden, not deleted.
CodeWorkspacePrivate::~CodeWorkspacePrivate()
{
    if (viewCodeBar)
        viewCodeBar->setVisible(false);
    delete codeMenu;
    delete encodingMenu;
    delete page;
}

// The cast gives null when the editor holds a plain QTextDocument, so callers must be ready for
// null even though the editor itself has a document.
CodeDocument* CodeWorkspacePrivate::document() const
{
    return qobject_cast<CodeDocument*>(editor->document());
}

bool CodeWorkspacePrivate::canEdit() const
{
    return document() && !editor->isReadOnly();
}

// The encodings list is built on first use: the menu is filled when it first opens.
void CodeWorkspacePrivate::fillEncodings()
{
    if (!encodings.actions().isEmpty())
        return;
    for (int i = 0; i < TextCodecs::count(); ++i) {
        QAction* action = encodings.addAction(TextCodecs::displayName(i) + QLatin1Char('\t') + TextCodecs::aliases(i));
        action->setToolTip(TextCodecs::languages(i));
        // The object name carries the codec index, which encTriggered() converts back to a number.
        // Actions are added in index order, so checkEncoding() can also use a codec index as a
        // position in the list.
        action->setObjectName(QString::number(i));
        action->setCheckable(true);
    }
    encodingMenu->addActions(encodings.actions());
    checkEncoding();
}

// Before the menu has been filled the list is empty and the range test fails, so calling this
// early does nothing; fillEncodings() calls it again once the actions exist. The group is
// exclusive, so checking one action unchecks the previous one.
void CodeWorkspacePrivate::checkEncoding()
{
    CodeDocument* doc = document();
    const QList<QAction*> actions = encodings.actions();
    const int id = doc ? doc->codecId() : -1;
    if (id >= 0 && id < actions.size())
        actions.at(id)->setChecked(true);
}

void CodeWorkspacePrivate::updateEncoding()
{
    CodeDocument* doc = document();
    if (!doc)
        return;
    checkEncoding();
    iface.setStatusText(2, KTranslator::instance()->trText(105) + QStringLiteral(": %1").arg(doc->codecName()));
}

void CodeWorkspacePrivate::applyFont(const QFont& font)
{
    editor->setFont(font);
    // The document keeps a default font of its own, so it has to follow the widget's font.
    if (CodeDocument* doc = document())
        doc->setDefaultFont(font);
    if (auto* current = qobject_cast<CodeFileEditor*>(iface.currentEditor()))
        current->workspaceFontChanged(font);
}

void CodeWorkspacePrivate::applyPointSize(QFont font, int size)
{
    // No font has a size of 0 or less: the font stays as it is.
    if (size <= 0)
        return;
    font.setPointSize(size);
    applyFont(font);
}

CodeWorkspace::CodeWorkspace(Interface& iface) : d(new CodeWorkspacePrivate(iface)) {}

CodeWorkspace::~CodeWorkspace() = default;

const char* CodeWorkspace::name() const
{
    return "code";
}

QWidget* CodeWorkspace::widget() const
{
    return d->page;
}

CodeEditor* CodeWorkspace::editor() const
{
    return d->editor;
}

Interface& CodeWorkspace::interfaceObject() const
{
    return d->iface;
}

void CodeWorkspace::release() {}

// Completions and snippets belong to the engine, so they are reloaded from its resource folder.
// Without a current engine the previous ones stay loaded.
void CodeWorkspace::engineSwitched(bool current)
{
    Engine* engine = d->iface.currentEngine();
    if (!current || !engine)
        return;
    const QString folder = engine->resourcePath();
    d->editor->completerFromFile(folder + QStringLiteral("/completer.xml"));
    SnippetManager::instance()->update(folder + QStringLiteral("/snippets"));
}

void CodeWorkspace::activate()
{
    Workspace::activate();
    if (QAction* bar = d->viewCodeBar) {
        d->toolBar->setVisible(bar->isChecked());
        // This is the option that showTextBar() writes; the bar counts as shown when it was never
        // stored.
        bar->setChecked(d->iface.option(QLatin1String(Names::showCodeBar), true).toBool());
        bar->setEnabled(true);
    }
    d->codeMenu->setEnabled(true);
    d->encodingMenu->setEnabled(true);
}

void CodeWorkspace::deactivate()
{
    Workspace::deactivate();
    if (d->viewCodeBar)
        d->viewCodeBar->setEnabled(false);
    d->codeMenu->setEnabled(false);
    d->encodingMenu->setEnabled(false);
}

void CodeWorkspace::reconfig()
{
    Interface& iface = d->iface;
    d->toolBar->setIconSize(QSize(16, 16));
    d->editor->setSyntaxFormatting(CodeEditor::configuredFormatting(iface));
    d->editor->setStyleSheet(QStringLiteral("QPlainTextEdit { background-color: %1; color: %2; }")
                                 .arg(iface.color(QStringLiteral("background")).name(),
                                      iface.color(QStringLiteral("foreground")).name()));
    // Reapplying the configured font also ends any zoom in effect.
    zoomActual();
}

void CodeWorkspace::retranslate()
{
    const KTranslator& texts = *KTranslator::instance();
    trMenu(d->codeMenu, texts, 94);
    trMenu(d->encodingMenu, texts, 105);
    d->snippetBox->setToolTip(texts.trText(90));
    d->noDocLabel->setText(texts.trText(78));
    if (d->viewCodeBar)
        d->viewCodeBar->setText(texts.trText(81));
}

void CodeWorkspace::statusClicked()
{
    CodeDocument* doc = d->document();
    if (!doc)
        return;
    auto* dialog = new EncDlg(d->iface.mainWindow(), doc->codecId());
    // The dialog is a child of the main window and could be destroyed while exec() runs its event
    // loop. The guard then turns null, the result is not read, and the delete below does nothing.
    QPointer<EncDlg> guard(dialog);
    if (dialog->exec() == QDialog::Accepted && guard)
        d->applyCodec(dialog->index());
    d->updateEncoding();
    delete guard.data();
}

void CodeWorkspace::zoomActual()
{
    const Interface& iface = d->iface;
    QFont font(iface.option(QStringLiteral("font_name"), QStringLiteral("Courier")).toString(),
               iface.option(QStringLiteral("font_size"), 10).toInt());
    font.setFixedPitch(true);
    font.setStyleHint(QFont::Monospace);
    const QTextCharFormat foreground = iface.textFormat(QStringLiteral("foreground"));
    // A format without a weight property gets Normal explicitly instead of whatever the format
    // reports for an unset weight.
    font.setWeight(foreground.hasProperty(QTextFormat::FontWeight) ? foreground.fontWeight() : QFont::Normal);
    font.setItalic(foreground.fontItalic());
    d->applyFont(font);
}

// Scales the font so that the line with the most characters fills the editor's width less 50
// pixels. With a 10 point font, an editor 850 pixels wide and a line of 400 pixels, the size
// becomes 10 * 800 / 400 = 20. The division drops fractions, and in a very narrow editor the
// result can be 0 or negative, which applyPointSize() ignores.
void CodeWorkspace::zoomFit()
{
    CodeDocument* doc = d->document();
    if (!doc)
        return;
    QTextBlock longest = doc->begin();
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
        if (b.length() > longest.length())
            longest = b;
    }
    const QFont current = d->editor->font();
    const int w = QFontMetrics(current).horizontalAdvance(longest.text());
    // An empty document has no text to measure, and its zero width must not reach the division.
    if (w == 0)
        return;
    const int size = current.pointSize() * (d->editor->width() - 50) / w;
    d->applyPointSize(QFont(d->iface.option(QStringLiteral("font_name"), QStringLiteral("Courier")).toString()),
                      size);
}

void CodeWorkspace::zoomIn()
{
    d->applyPointSize(d->editor->font(), d->editor->font().pointSize() + 2);
}

// At 2 points or less the new size would not be positive, so applyPointSize() leaves the font
// alone and zooming out stops there.
void CodeWorkspace::zoomOut()
{
    d->applyPointSize(d->editor->font(), d->editor->font().pointSize() - 2);
}

void CodeWorkspace::setDocument(CodeDocument* doc)
{
    // The model is replaced even for a null document, so messages of the previous one do not stay
    // in the box.
    d->messageBox->setModel(doc && doc->fileMessages() ? static_cast<QAbstractItemModel*>(doc->fileMessages())
                                                       : emptyMessages());
    KV::dropStaleSelections(d->messageBox->view());
    if (CodeDocument* shown = d->document()) {
        const CodeEditor::LinePos pos = d->editor->currentLine();
        // The position is kept in the document's object name as "line,column,scroll", for example
        // "41,8,30". It has to be read before the editor gets the new document, because afterwards
        // currentLine() would describe that one. Other code must not use the object name of a code
        // document for its own purposes.
        shown->setObjectName(QStringLiteral("%1,%2,%3").arg(pos.line).arg(pos.column).arg(pos.scroll));
    }
    d->editor->setDocument(doc);
    if (doc) {
        const QString name = doc->objectName().isEmpty() ? QStringLiteral("0,0,0") : doc->objectName();
        const QStringList parts = name.split(QLatin1Char(','));
        // A name without exactly three parts is not a saved position, and the editor's position is
        // then left as setDocument() made it. A document with no name starts at 0,0,0.
        if (parts.size() == 3) {
            CodeEditor::LinePos pos;
            pos.line = parts.at(0).toInt();
            pos.column = parts.at(1).toInt();
            pos.scroll = parts.at(2).toInt();
            d->editor->setCurrentLine(pos);
        }
        d->editor->setFocus();
        d->updateEncoding();
    }
    d->editor->setVisible(doc != nullptr);
    d->noDocLabel->setVisible(doc == nullptr);
}

void CodeWorkspace::addWidget(QWidget* w)
{
    d->pageLayout->addWidget(w);
}

} // namespace KV
