/*
 * Drives the main window through its commands and checks what a user would then see: retranslated
 * panes, the file tabs, the find bar, a refreshed editor, the debug action, the guide and the
 * welcome page. Most tests open the ryuu project first, and two put a TestEditor in place of a
 * real one to see which file the window gives it and how often it is activated. Dialogs are
 * answered by a ModalAnswers object that has to exist before the command that opens them.
 */
#include "kvstudioglobal.h"

#include "window/modalanswers.h"
#include "window/testeditor.h"
#include "window/windowtest.h"

#include "managers/configmanager.h"
#include "managers/languagemanager.h"
#include "search/equickfind.h"
#include "shell/eengine.h"
#include "shell/names.h"
#include "widgets/epanelwidget.h"

#include "kv/codeeditor/codeeditor.h"
#include "kv/editor/extraeditor.h"
#include "kv/editor/codeworkspace.h"
#include "kv/graphics/exaxisdlg.h"
#include "kv/project/project.h"
#include "kv/project/projectfile.h"
#include "support/kvtest.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTabBar>
#include <QTest>
#include <QTextCursor>
#include <QTranslator>
#include <QUrl>

namespace {

QTabBar* fileTabBar(EInterface& window)
{
    return window.findChild<QTabBar*>(QStringLiteral("file_tabs"));
}

KV::CodeWorkspace* codeWorkspaceOf(EInterface& window)
{
    return qobject_cast<KV::CodeWorkspace*>(window.defaultWorkspace(KV::Interface::WorkspaceCode));
}

// The side panel without tabs, where the extra editors show.
EPanelWidget* rightPanel(EInterface& window)
{
    // Panels are told apart by their tab count alone, so a second panel without tabs would make
    // the result depend on the order of the children.
    for (EPanelWidget* panel : window.findChildren<EPanelWidget*>())
        if (panel->tabBar()->count() == 0)
            return panel;
    return nullptr;
}

// A language in which every text reads "~" and its English source.
class MarkingTranslator : public QTranslator
{
public:
    // A QTranslator that has loaded nothing counts as empty, and Qt announces no language change
    // when an empty one is installed.
    bool isEmpty() const override { return false; }
    QString translate(const char*, const char* source, const char*, int) const override
    {
        // "Issues" becomes "~Issues". An empty source gives a null string, which Qt takes as no
        // translation, so empty texts don't turn into a lone "~".
        return source && *source ? QStringLiteral("~") + QString::fromUtf8(source) : QString();
    }
};

bool marked(const QString& text)
{
    return text.startsWith(QLatin1Char('~'));
}

TEST_F(WindowTest, ALanguageSwitchRetranslatesEveryPane)
{
    window->setOption(QLatin1String(KVS::Names::showOrganizer), true);
    window->resize(1400, 900);
    window->show();
    KV::Project* project = openRyuu();
    ASSERT_TRUE(project);
    // Opening the animation file is what brings up an extra editor, whose title the side panel is
    // checked for below.
    ASSERT_TRUE(window->navigateTo(content(QStringLiteral("chars/ryuu/ryuu.air")), 0u, 0u, false));
    ASSERT_TRUE(window->currentExtraEditor()) << "the organizer beside the animations";
    MarkingTranslator language;
    QApplication::installTranslator(&language);
    // Emitted by hand, because the translator was installed directly and not through the manager.
    emit KVS::LanguageManager::instance()->langChanged();

    EXPECT_TRUE(marked(window->menuBar()->actions().value(0)->text())) << "menus";
    auto* bottom = window->findChild<QTabBar*>(QStringLiteral("bottom_tabs"));
    ASSERT_TRUE(bottom);
    EXPECT_EQ(bottom->tabText(0), QStringLiteral("~Issues"));
    auto* bar = window->findChild<EQuickFind*>();
    ASSERT_TRUE(bar);
    QStringList findTexts;
    for (const QPushButton* button : bar->findChildren<QPushButton*>())
        findTexts << button->text();
    EXPECT_TRUE(findTexts.contains(QStringLiteral("~Find"))) << qPrintable(findTexts.join(QLatin1Char(',')));
    // The code, graphics and sound workspaces and the side editors.
    QStringList codeTexts;
    for (const QLabel* label : codeWorkspaceOf(*window)->widget()->findChildren<QLabel*>())
        codeTexts << label->text();
    EXPECT_TRUE(codeTexts.contains(QStringLiteral("~No document.")));
    auto* axis = window->findChild<ExAxisDlg*>();
    ASSERT_TRUE(axis);
    EXPECT_TRUE(marked(axis->windowTitle())) << qPrintable(axis->windowTitle());
    for (EPanelWidget* panel : window->findChildren<EPanelWidget*>())
        EXPECT_TRUE(marked(panel->title())) << qPrintable(panel->title());
    ASSERT_TRUE(rightPanel(*window));
    // The panel keeps a title of its own, which has to follow the editor's translated name.
    EXPECT_EQ(rightPanel(*window)->title(), window->currentExtraEditor()->displayName());
    EXPECT_TRUE(marked(rightPanel(*window)->title()));
    QApplication::processEvents();
    window->grab().save(KVTest::outputPath(QStringLiteral("language_marked.png")));

    QApplication::removeTranslator(&language);
    // The way back: with the translator gone before the signal, the panes have to take their texts
    // from the English source again and drop the mark.
    emit KVS::LanguageManager::instance()->langChanged();
    EXPECT_EQ(bottom->tabText(0), QStringLiteral("Issues"));
    EXPECT_FALSE(marked(axis->windowTitle()));
}

// A project's state files in four tabs: whichever tab closes, the file shown is the one the
// project selects and the tab bar marks, also at the next edit.
TEST_F(WindowTest, ClosingAFileTabKeepsTheShownFileSelected)
{
    KV::Project* project = openRyuu();
    ASSERT_TRUE(project);
    TestEditor* states = addEditor("states", 4);
    for (const char* name : {"chars/ryuu/more1.cns", "chars/ryuu/more2.cns"}) {
        const QString path = content(QLatin1String(name));
        // Two copies beside the project's own state files make up the four tabs asserted below.
        ASSERT_TRUE(QFile::copy(content(QStringLiteral("chars/ryuu/common1.cns")), path));
        ASSERT_TRUE(window->navigateTo(path, 4, 0u, 0u, false));
    }
    window->switchEditor(states);
    QTabBar* tabs = fileTabBar(*window);
    // A reference to the project's own list, so it shrinks as tabs close and its indexes keep
    // matching the tabs.
    const QList<KV::ProjectFile*>& files = project->filesByType(4);
    ASSERT_EQ(files.size(), 4);
    ASSERT_EQ(tabs->count(), 4);
    // The third of four tabs has neighbours on both sides, as the first two cases need.
    tabs->setCurrentIndex(2);

    const struct
    {
        const char* name;
        int closed;
        // Each case starts from what the last one left. With files 0 to 3 and file 2 shown,
        // closing tab 0 leaves 1, 2, 3 with the shown file at index 1; closing tab 2 leaves 1, 2
        // and index 1; closing tab 1, the shown file itself, leaves file 1 at index 0.
        int current;
    } cases[] = {
        {"left of the current tab", 0, 1},
        {"right of the current tab", 2, 1},
        {"the current tab", 1, 0},
    };
    for (const auto& c : cases) {
        // Both pointers are taken before the tab closes. Afterwards the closed one is only
        // compared, not followed, as its file may be gone.
        KV::ProjectFile* shown = states->currentFile();
        KV::ProjectFile* closed = files.at(c.closed);
        // The edits below leave files to discard.
        ModalAnswers answers;
        answers.button(QMessageBox::Yes);
        // The slot is called by its name, so renaming it or changing its parameter would still
        // compile and show only when the test runs.
        QMetaObject::invokeMethod(window.get(), "fileTabClosed", Q_ARG(int, c.closed));
        EXPECT_FALSE(files.contains(closed)) << c.name;
        ASSERT_EQ(tabs->count(), files.size()) << c.name;
        EXPECT_EQ(tabs->currentIndex(), c.current) << c.name;
        EXPECT_EQ(project->selectedFile(4), unsigned(c.current)) << c.name;
        EXPECT_EQ(states->currentFile(), project->file(4)) << c.name;
        // When the shown file is the one closed there is nothing to keep, and the check against
        // the project's selected file above has to do.
        if (closed != shown)
            EXPECT_EQ(states->currentFile(), shown) << c.name;
        for (int tab = 0; tab < tabs->count(); ++tab)
            EXPECT_EQ(tabs->tabToolTip(tab), files.at(tab)->fileName()) << c.name;
        // An edit keeps the editor on its file.
        KV::ProjectFile* before = states->currentFile();
        edit(before);
        EXPECT_EQ(window->currentEditor(), states) << c.name;
        EXPECT_EQ(states->currentFile(), before) << c.name;
    }
    ASSERT_EQ(files.size(), 1);
    ModalAnswers answers;
    answers.button(QMessageBox::Yes);
    QMetaObject::invokeMethod(window.get(), "fileTabClosed", Q_ARG(int, 0));
    EXPECT_TRUE(files.isEmpty()) << "the last tab";
    // With no file of its type left, the editor may not stay current.
    EXPECT_NE(window->currentEditor(), states);
}

TEST_F(WindowTest, EditFindSeedsTheBarWithTheSelectionAndSearchesTheText)
{
    window->resize(1200, 800);
    window->show();
    ASSERT_TRUE(openRyuu());
    window->switchEditor(mugen()->editor(QStringLiteral("commands")));
    KV::CodeWorkspace* code = codeWorkspaceOf(*window);
    ASSERT_EQ(window->currentWorkspace(), code);
    KV::CodeEditor* editor = code->editor();
    const int at = editor->toPlainText().indexOf(QStringLiteral("name"));
    ASSERT_GE(at, 0);
    QTextCursor cursor = editor->textCursor();
    cursor.setPosition(at);
    // The anchor stays at the start while the position moves on by the four letters of "name",
    // which selects the word.
    cursor.setPosition(at + 4, QTextCursor::KeepAnchor);
    editor->setTextCursor(cursor);

    // Text that is no whole item name is found: the code workspace shows text.
    ModalAnswers answers;
    window->action(KVS::Names::editFindReplace)->trigger();
    auto* bar = window->findChild<EQuickFind*>();
    ASSERT_TRUE(bar && bar->isVisible());
    // The check below takes the first line edit under the bar to be the one for the text to find.
    const QList<QLineEdit*> fields = bar->findChildren<QLineEdit*>();
    ASSERT_FALSE(fields.isEmpty());
    EXPECT_EQ(fields.first()->text(), QStringLiteral("name"));
    bar->doSearch(0);
    EXPECT_TRUE(answers.texts.isEmpty()) << qPrintable(answers.texts.join(QLatin1Char('\n')));
    // Compared in lower case, since the search may move on to an occurrence that is spelled
    // differently.
    EXPECT_EQ(editor->textCursor().selectedText().toLower(), QStringLiteral("name"));

    // The bar lies in the centre column, between the editor and the bottom tabs.
    QApplication::processEvents();
    auto* bottom = window->findChild<QTabBar*>(QStringLiteral("bottom_tabs"));
    ASSERT_TRUE(bottom);
    // Both rectangles are mapped into window coordinates, as positions relative to different
    // parents could not be compared.
    const QRect barRect(bar->mapTo(window.get(), QPoint()), bar->size());
    const QRect editorRect(code->widget()->mapTo(window.get(), QPoint()), code->widget()->size());
    // QRect::bottom() is top + height - 1, so an editor from 0 with height 500 ends at 499 and a
    // bar directly below it starts at 500.
    EXPECT_GE(barRect.top(), editorRect.bottom());
    EXPECT_LE(barRect.bottom(), bottom->mapTo(window.get(), QPoint()).y());
    EXPECT_EQ(barRect.left(), editorRect.left()) << "beside the left panel, not under it";
    window->grab().save(KVTest::outputPath(QStringLiteral("quickfind_selection.png")));
}

TEST_F(WindowTest, ARefreshKeepsTheCurrentEditorAndItsFile)
{
    KV::Project* project = openRyuu();
    ASSERT_TRUE(project);
    TestEditor* states = addEditor("test_states", 4);
    window->switchEditor(states);
    // The second tab, so that a refresh which fell back to the first file would be noticed.
    fileTabBar(*window)->setCurrentIndex(1);
    KV::ProjectFile* shown = states->currentFile();
    ASSERT_EQ(shown, project->filesByType(4).at(1));
    // Read just before the refresh, because switching to the editor has its own effect on the
    // count.
    const int activations = states->activations;
    window->refreshCurrentEditor();
    EXPECT_EQ(window->currentEditor(), states);
    EXPECT_EQ(states->activations, activations + 1);
    EXPECT_EQ(states->currentFile(), shown);
    EXPECT_TRUE(states->isActive());
}

// Without a project nothing can be debugged: the window that empties says so.
TEST_F(WindowTest, TheEmptiedWindowOffersNoDebugRun)
{
    ASSERT_TRUE(openRyuu());
    QAction* start = window->action(KVS::Names::debugStartEmul);
    ASSERT_TRUE(start);
    // Checked while a project is open, so the disabled state at the end is a change and not how
    // the action began.
    EXPECT_TRUE(start->isEnabled());
    window->fileCloseAll();
    ASSERT_EQ(window->projectCount(), 0u);
    EXPECT_FALSE(start->isEnabled());
}

// Keeps the local files the program asks the desktop to open.
class FileOpener : public QObject
{
    Q_OBJECT
public:
    // While the handler is set, Qt passes file addresses to the slot named here and no desktop
    // program starts.
    FileOpener() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "open"); }
    // Handlers apply to the whole process, so this one has to go with its object, or later tests
    // would still be routed to it.
    ~FileOpener() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }

    QList<QUrl> opened;

public slots:
    void open(const QUrl& url) { opened << url; }
};

TEST_F(WindowTest, HelpOpensTheGuideInTheLanguageOrInEnglish)
{
    for (const char* language : {"en-us", "xx-none"}) {
        window->setOption(QLatin1String(KVS::Names::language), QLatin1String(language));
        // A new opener for each language, so the count of one holds for each pass.
        FileOpener desktop;
        window->helpRefDocs();
        ASSERT_EQ(desktop.opened.size(), 1) << language;
        const QString page = desktop.opened.first().toLocalFile();
        // Both passes expect the English page: "xx-none" stands for a language that has no guide.
        EXPECT_TRUE(page.endsWith(QStringLiteral("/docs/en-us/index.html"))) << qPrintable(page);
        const QByteArray text = KVTest::readFile(page);
        EXPECT_TRUE(text.contains("<title>Korvane")) << qPrintable(page);
        // Every part the contents name is there.
        for (const char* part : {"#start", "#window", "#projects", "#code", "#sprites", "#animations", "#sounds",
                                 "#stages", "#search", "#run", "#debug", "#tools", "#options", "#files"})
            EXPECT_TRUE(text.contains(QByteArray("id=\"") + (part + 1) + '"')) << part;
    }
    // The welcome page's button leads there too.
    FileOpener desktop;
    for (QPushButton* button : window->findChildren<QPushButton*>())
        if (button->text() == QStringLiteral("GET STARTED NOW"))
            button->click();
    // Exactly one also fails when no button bears that text, or when two of them do.
    EXPECT_EQ(desktop.opened.size(), 1);
}

// The support box of the welcome page shows a QR code of the address its button opens.
TEST_F(WindowTest, TheWelcomePageShowsTheDonationCode)
{
    window->resize(1200, 800);
    window->show();
    QApplication::processEvents();
    QLabel* code = nullptr;
    // The last label with a picture wins; the size check below tells whether it is the expected
    // one.
    for (QLabel* label : window->findChildren<QLabel*>())
        if (label->pixmap() && !label->pixmap()->isNull())
            code = label;
    ASSERT_TRUE(code);
    EXPECT_TRUE(code->isVisible());
    EXPECT_EQ(code->pixmap()->size(), QSize(150, 150));
    const QImage picture(QStringLiteral(":/icons/icons/qrcode.png"));
    EXPECT_EQ(picture.size(), QSize(150, 150));
    EXPECT_TRUE(picture.hasAlphaChannel());
    window->grab().save(KVTest::outputPath(QStringLiteral("welcome_qrcode.png")));
    const QString shown = KVTest::outputPath(QStringLiteral("welcome_qrcode_label.png"));
    // The label is grabbed as drawn, so the reader judges the code against its real background and
    // not the bare resource.
    ASSERT_TRUE(code->grab().save(shown));
    const QString reader = QStandardPaths::findExecutable(QStringLiteral("zbarimg"));
    if (reader.isEmpty())
        KVTest::machineLacks("zbarimg (Debian package zbar-tools)");
    QProcess decode;
    decode.start(reader, {QStringLiteral("--quiet"), QStringLiteral("--raw"), shown});
    // Waits at most 30 seconds, and also gives false when the reader cannot be started.
    ASSERT_TRUE(decode.waitForFinished(30000));
    // The reader ends its output with a line break, which trimmed() takes off before the
    // comparison.
    EXPECT_EQ(QString::fromUtf8(decode.readAllStandardOutput()).trimmed(), QStringLiteral(KVS_DONATION_URL));
}

} // namespace

#include "windowcommands_test.moc"
