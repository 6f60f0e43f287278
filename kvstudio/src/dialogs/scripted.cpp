/*
 * A dialog for writing Lua scripts, running them and extracting their texts for translation. The
 * engine and category boxes decide which script names are listed and which folder they belong to;
 * picking a name loads that file into the document. A run executes the document's text in a fresh
 * script state whose print and debugOutput lead back to the output pane. They are plain Lua
 * callbacks without access to the dialog, so they reach the pane through the file-wide outDoc,
 * which is set while a dialog is open and null after it closes.
 */
#include "scripted.h"
#include "ui_scripted.h"

#include "shell/eengine.h"
#include "managers/scripting/scriptmanager.h"
#include "shell/names.h"
#include "shell/translation.h"

#include "kv/code/codedocument.h"
#include "kv/codeeditor/codeeditor.h"
#include "kv/engineapi/engine.h"
#include "kv/widgets/filedialogs.h"
#include "kv/archive/filesystemarchive.h"
#include "kv/core/interface.h"
#include "kv/project/simplemessages.h"

#include <QAction>
#include <QBoxLayout>
#include <QComboBox>
#include <QListView>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QStringListModel>
#include <QTextCursor>
#include <QToolBar>

#include <algorithm>
#include <iterator>

// The text being edited: a code document of no engine's file type.
class LuaCodeDocument : public KV::CodeDocument
{
public:
    LuaCodeDocument() : KV::CodeDocument(-1) {}
    void reformatCode(uint, uint, bool) override {}
    void deleteThis() override { delete this; }
};

namespace {

// The script editor's commands serve every editor.
const char* const allowAll[] = {nullptr};

// The output of the open editor; debugOutput writes into it.
QTextDocument* outDoc = nullptr;

// Category folders in the order of the category selector.
const char* const categoryFolders[] = {"common", "project", "snippet", "tool"};
// Positions in categoryFolders and equally in the category box; sRun() compares the box's index
// with them to pick the entry function.
constexpr int snippetCategory = 2;
constexpr int toolCategory = 3;

const QString scriptFilter = QStringLiteral("Lua Script (*.lua)");


// Needs an open editor: outDoc is used unchecked. The cursor is a separate one, so the text goes
// to the end wherever the user has clicked in the pane.
void appendOutput(const QString& text)
{
    QTextCursor cursor(outDoc);
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(text);
}

// The Lua debugOutput(text): strings and numbers are written, anything else nothing.
int luaDebugOutput(lua_State* L)
{
    // lua_tostring gives null for anything but a string or a number, which is what keeps tables,
    // booleans and nil out.
    if (const char* text = lua_tostring(L, 1))
        ScriptEd::debugOutput(text);
    return 0;
}

// The Lua print(...) of editor runs: its arguments as tostring gives them, separated by tabs
// and ended by a line break, in the output pane instead of the program's standard output.
int luaPrint(lua_State* L)
{
    // Counted before the loop, because luaL_tolstring pushes its result on the stack.
    const int count = lua_gettop(L);
    QByteArray line;
    for (int i = 1; i <= count; ++i) {
        size_t size = 0;
        const char* text = luaL_tolstring(L, i, &size);
        if (i > 1)
            line += '\t';
        // Copied before the pop: the text belongs to the Lua value and may be collected once that
        // leaves the stack. print(1, "a", nil) builds "1", tab, "a", tab, "nil".
        line.append(text, int(size));
        lua_pop(L, 1);
    }
    ScriptEd::debugOutput(line.append('\n').constData());
    return 0;
}

// A few lines high: at the views' usual height the dialog would not fit a small screen.
void fixLines(QAbstractScrollArea* view)
{
    // With a line spacing of 15 and a frame of 1 the height is 5 * 15 + 2 * 1 = 77 pixels.
    constexpr int lines = 5;
    view->setFixedHeight(view->fontMetrics().lineSpacing() * lines + 2 * view->frameWidth());
}

// The ampersand is replaced first; done later, it would turn a fresh "&lt;" into "&amp;lt;".
// Quotes stay, since the result is used as element content, not in attributes.
QString xmlText(QString text)
{
    return text.replace(QLatin1Char('&'), QStringLiteral("&amp;"))
        .replace(QLatin1Char('<'), QStringLiteral("&lt;"))
        .replace(QLatin1Char('>'), QStringLiteral("&gt;"));
}

} // namespace

ScriptEd::ScriptEd(KV::Interface* interface, KVS::ProjectOpener* projects)
    : QDialog(interface->mainWindow()), m_ui(new Ui_ScriptEd), m_actionManager(&m_iconManager),
      m_projects(projects), m_resourcePath(interface->resourcePath())
{
    m_ui->setupUi(this);
    auto* toolBar = new QToolBar(this);
    const QFont font(interface->option(QLatin1String(KVS::Names::fontName), QString()).toString(),
                     interface->option(QLatin1String(KVS::Names::fontSize), 10).toInt());

    m_document = new LuaCodeDocument;
    m_document->setDefaultFont(font);
    m_document->setSyntaxHighlight(true);

    m_editor = new KV::CodeEditor(this);
    m_editor->setMinimumSize(550, 300);
    m_editor->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_editor->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_editor->setDocument(m_document);
    m_editor->setSyntaxFormatting(KV::CodeEditor::configuredFormatting(*interface));

    auto* messages = new QListView(this);
    messages->setModel(&KVS::ScriptManager::messages());
    messages->setToolTip(tr("Message output"));
    messages->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    fixLines(messages);
    auto* output = new QPlainTextEdit(this);
    output->setReadOnly(true);
    output->setLineWrapMode(QPlainTextEdit::NoWrap);
    output->setToolTip(tr("Text output (debug)"));
    output->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    fixLines(output);
    // The document belongs to the output widget; from here on debugOutput() has somewhere to
    // write.
    outDoc = output->document();

    m_engineBox = new QComboBox(this);
    m_engineBox->addItem(tr("All engines"));
    const Engines& engines = *EEngine::list();
    // The item's text is the engine's display name, which categChanged() compares; its data is the
    // key that names the engine's resource folder.
    for (auto engine = engines.cbegin(); engine != engines.cend(); ++engine)
        m_engineBox->addItem(engine.value()->engine()->queryString(KV::Engine::EngineName, 0), engine.key());
    const EEngine* current = EEngine::fromEngine(interface->currentEngine());
    // findData gives -1 for an engine that is not in the box, and max turns that into 0, "All
    // engines".
    m_engineBox->setCurrentIndex(current ? std::max(m_engineBox->findData(current->name()), 0) : 0);

    m_categoryBox = new QComboBox(this);
    // The order must follow categoryFolders, because the index chosen here selects the folder
    // there.
    m_categoryBox->addItems({tr("Common"), tr("Project"), tr("Code snippet"), tr("Tool")});

    m_scriptModel = new QStringListModel(this);
    m_scriptList = new QListView(this);
    m_scriptList->setModel(m_scriptModel);
    m_scriptList->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);

    auto* left = new QVBoxLayout;
    left->setSpacing(0);
    left->addWidget(toolBar);
    left->addWidget(m_editor);
    left->addWidget(messages);
    left->addWidget(output);
    auto* right = new QVBoxLayout;
    right->setSpacing(0);
    right->addWidget(m_engineBox);
    right->addWidget(m_categoryBox);
    right->addWidget(m_scriptList);
    auto* columns = new QHBoxLayout(this);
    columns->setSpacing(0);
    columns->addLayout(left, 0);
    columns->addLayout(right, 0);
    adjustSize();

    // One row per tool bar button, in display order: the command's name, the number of its text
    // and the slot it calls.
    const struct
    {
        const char* name;
        unsigned textId;
        const char* slot;
    } commands[] = {
        {"script_new", 99, SLOT(sNew())},          {"script_open", 100, SLOT(sOpen())},
        {"script_save", 101, SLOT(sSave())},       {"script_saveas", 102, SLOT(sSaveAs())},
        {"script_run", 103, SLOT(sRun())},         {"script_translate", 104, SLOT(sTrans())},
    };
    for (const auto& command : commands)
        toolBar->addAction(m_actionManager.add(allowAll, QString::fromLatin1(command.name),
                                               Translation::Unit::instance(), command.textId, false, this,
                                               command.slot, nullptr));
    m_iconManager.apply(&m_actionManager);
    m_actionManager.retranslate();

    // Connected after the engine box got its start value, so the list is first filled when both
    // engine and category are set.
    connect(m_engineBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &ScriptEd::engChanged);
    connect(m_categoryBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &ScriptEd::categChanged);
    connect(m_scriptList->selectionModel(), &QItemSelectionModel::currentChanged, this, &ScriptEd::currChanged);
    m_categoryBox->setCurrentIndex(toolCategory);
    categChanged(toolCategory);
    setWindowIcon(interface->icon(QLatin1String(KVS::Names::toolsScriptEditor)));
}

ScriptEd::~ScriptEd()
{
    // Done first, so that output arriving during the teardown is dropped instead of reaching a
    // dying document.
    outDoc = nullptr;
    // The actions belong to the main window.
    m_actionManager.reset();
    // The editor shows the document until it goes with the dialog.
    m_editor->setDocument(nullptr);
    // Gives up the dialog's hold on the document, after the editor has let go of it.
    m_document->release();
    delete m_ui;
}

// Takes UTF-8 text; without an open editor the text is dropped.
void ScriptEd::debugOutput(const char* text)
{
    if (outDoc)
        appendOutput(QString::fromUtf8(text));
}

void ScriptEd::load(const QString& path)
{
    m_document->fromFile(*KV::FileSystemArchive::instance(), path, 0u, nullptr);
}

void ScriptEd::save(const QString& path)
{
    m_document->toFile(*KV::FileSystemArchive::instance(), path, 0u, nullptr);
}

void ScriptEd::sNew()
{
    m_document->reset();
}

void ScriptEd::sOpen()
{
    const QString path = KV::getOpenFileName(this, tr("Open script"), QString(), scriptFilter);
    if (!path.isEmpty())
        load(path);
}

// A document without an existing file has no place to go yet and is sent through the file dialog.
void ScriptEd::sSave()
{
    if (!m_document->fileExists())
        sSaveAs();
    else
        save(m_document->fileName());
}

void ScriptEd::sSaveAs()
{
    // Starts in the folder of the listed scripts, which is empty when the chosen engine and
    // category have none.
    const QString path = KV::getSaveFileName(this, tr("Save script"), m_scriptFolder, scriptFilter);
    if (path.isEmpty())
        return;
    save(path);
    // The manager is updated before the list is read from it again, so that a newly saved script
    // can show up. Refilling leaves the editor's text alone, since currChanged() ignores an
    // invalid index.
    KVS::ScriptManager::instance()->update();
    categChanged(m_categoryBox->currentIndex());
}

void ScriptEd::sRun()
{
    // The state lives for this one run, so globals set by a script do not carry over to the next.
    // Both functions are set before the code is executed because its top level may already print.
    KVS::Script script(KVS::Script::QtBindings | KVS::Script::CoreBindings, nullptr, m_projects);
    script.state().globals().setFunction("debugOutput", &luaDebugOutput);
    script.state().globals().setFunction("print", &luaPrint);
    outDoc->clear();
    KVS::ScriptManager::clearMessages();
    KV::LuaResult run;
    // The error box shows the error; the pane keeps it, with its line, beside the output.
    if (!script.fromString(m_document->toPlainText(), &run))
        appendOutput(run.error + QLatin1Char('\n'));
    // Errors of the entry functions are the script's own business: nothing is shown.
    const int category = m_categoryBox->currentIndex();
    // A snippet's first return value is appended unless it is a boolean: returning "abc" shows
    // abc, returning false or nothing shows nothing. value(0) gives an invalid variant for an
    // empty result. Common and project scripts have just their top level run.
    if (category == snippetCategory) {
        const KV::LuaResult result = script.state().call("codeSnippet");
        const QVariant first = result.values.value(0);
        if (result.valid && first.isValid() && first.type() != QVariant::Bool)
            appendOutput(first.toString());
    } else if (category == toolCategory) {
        script.state().call("main");
    }
}

void ScriptEd::sTrans()
{
    // The entries are labelled with the script's path, so a file must exist; the texts themselves
    // come from the editor, unsaved changes included.
    if (!m_document->fileExists()) {
        QMessageBox::critical(this, tr("Error!"), tr("You must save the script before use this function."),
                              QMessageBox::Ok);
        return;
    }
    const QString target = KV::getSaveFileName(this, tr("Save for translation"), QString(),
                                               QStringLiteral("Qt translation sources (*.ts)"));
    if (!target.isEmpty())
        writeTranslationSource(target, m_document->fileName(), m_document->toPlainText());
}

// Writes one message for the script's name, one for its subfolder if it has exactly one, and one
// for each distinct text passed to translate(). False when the target cannot be opened, fully
// written or closed.
bool ScriptEd::writeTranslationSource(const QString& target, const QString& scriptFile, const QString& code)
{
    // The name relative to the scripts folder, without ".lua": "tool/sub/x".
    QString name = scriptFile;
    const QString scripts = QStringLiteral("scripts/");
    const int at = name.indexOf(scripts);
    // In "/r/scripts/tool/sub/x.lua" the match is at 3, so 3 + 8 characters go and
    // "tool/sub/x.lua" remains; the chop then takes the last four. A path without "scripts/" keeps
    // its folders.
    if (at >= 0)
        name.remove(0, at + scripts.size());
    name.chop(4);

    // Pairs of source text and comment. For "tool/sub/x" these start with ("x", "tool/sub/x") and
    // ("sub", "tool"), the same form in which ProjDlg asks trText() for its item and tab names.
    QList<QPair<QString, QString>> entries;
    entries.append({name.section(QLatin1Char('/'), -1).section(QLatin1Char('.'), 0, 0), name});
    const QStringList folder = name.section(QLatin1Char('/'), 0, -2).split(QLatin1Char('/'));
    // "tool/x" has the single folder "tool" and so adds no subfolder entry; deeper nesting adds
    // none either.
    if (folder.size() == 2)
        entries.append({folder.at(1), folder.at(0)});
    // Captures a double-quoted literal that directly follows the bracket. The escaped quote is
    // tried first, so it does not end the text; an empty literal does not match.
    static const QRegularExpression translated(QStringLiteral(R"re(translate\("((?:\\"|[^"])+))re"));
    QStringList texts;
    for (auto match = translated.globalMatch(code); match.hasNext();) {
        const QString text = match.next().captured(1);
        // A text used several times in the script gets one message.
        if (!texts.contains(text)) {
            texts << text;
            entries.append({text, name});
        }
    }

    QString source = QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!DOCTYPE TS>\n<TS version=\"2.0\">\n"
                                    "<context>\n\t<name>QScriptManager</name>\n");
    // The two-argument arg() fills both places in one pass, so a "%2" inside a script's text stays
    // as it is.
    for (const auto& entry : qAsConst(entries))
        source += QStringLiteral("\t<message>\n\t\t<source>%1</source>\n"
                                 "\t\t<translation type=\"unfinished\"></translation>\n"
                                 "\t\t<comment>%2</comment>\n\t</message>\n")
                      .arg(xmlText(entry.first), xmlText(entry.second));
    source += QStringLiteral("</context>\n</TS>");

    KV::FileSystemArchive* archive = KV::FileSystemArchive::instance();
    QIODevice* device = archive->openFile(target, QIODevice::WriteOnly | QIODevice::Truncate);
    if (!device)
        return false;
    const QByteArray bytes = source.toUtf8();
    // A short write counts as failure, and the file is discarded instead of being closed as
    // complete.
    if (device->write(bytes) != bytes.size()) {
        archive->discardFile(device);
        return false;
    }
    // Closing can fail too, so its result decides the outcome.
    return archive->closeFile(device);
}

void ScriptEd::engChanged(int)
{
    categChanged(m_categoryBox->currentIndex());
}

// Fills the list for the chosen engine and category. Both list and folder are cleared first, so an
// unknown category or an engine without a match leaves them empty.
void ScriptEd::categChanged(int index)
{
    m_scriptModel->setStringList({});
    m_scriptFolder.clear();
    const QString category =
        index >= 0 && index < int(std::size(categoryFolders)) ? QLatin1String(categoryFolders[index]) : QString();
    const QMap<KV::Engine*, QStringList> lists = KVS::ScriptManager::instance()->scriptList(category);
    for (auto list = lists.cbegin(); list != lists.cend(); ++list) {
        KV::Engine* engine = list.key();
        // The null key holds the program's own scripts, and these are what "All engines" shows;
        // scripts of the single engines are not merged in.
        const bool matches = engine ? engine->queryString(KV::Engine::EngineName, 0) == m_engineBox->currentText()
                                    : m_engineBox->currentIndex() == 0;
        if (!matches)
            continue;
        // An origin without scripts of the category leaves the list and its folder empty.
        if (list.value().isEmpty())
            return;
        // For the category "tool" this gives "/scripts/tool" below the resource path, or
        // "/engines/x/scripts/tool" for engine "x". It is set before the names because
        // currChanged() joins the two.
        m_scriptFolder = m_resourcePath
                         + (engine ? QStringLiteral("/engines/") + m_engineBox->currentData().toString() : QString())
                         + QStringLiteral("/scripts/") + category;
        m_scriptModel->setStringList(list.value());
        return;
    }
}

void ScriptEd::currChanged(const QModelIndex& current, const QModelIndex&)
{
    // Refilling the list can leave no current row, and then nothing is loaded. The name "sub/x"
    // becomes the folder followed by "/sub/x.lua".
    if (current.isValid())
        load(m_scriptFolder + QLatin1Char('/') + current.data(Qt::DisplayRole).toString() + QStringLiteral(".lua"));
}
