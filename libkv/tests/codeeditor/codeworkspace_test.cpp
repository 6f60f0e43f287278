#include "codeeditor/editortestdocument.h"
#include "support/nullinterface.h"

#include "kv/codeeditor/codeeditor.h"
#include "kv/code/codeblockdata.h"
#include "kv/code/textcodecs.h"
#include "kv/editor/codeworkspace.h"
#include "kv/snippets/snippetmanager.h"
#include "kv/widgets/menu.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QMap>
#include <QScrollBar>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// An interface with the registry parts the workspace uses: actions, menus, options,
// status fields, controls and questions.
class WorkspaceInterface : public KVTest::NullInterface
{
public:
    ~WorkspaceInterface() override
    {
        qDeleteAll(menus);
        qDeleteAll(actions);
    }
    QAction* action(const char* name) override { return actions.value(QLatin1String(name)); }
    QAction* action(const char* const*, const QString& name, const KV::Translator*, unsigned, bool checkable,
                    QObject* receiver, const char* slot, const char*, bool) override
    {
        auto* a = new QAction(name);
        a->setCheckable(checkable);
        if (receiver && slot)
            QObject::connect(a, checkable ? SIGNAL(toggled(bool)) : SIGNAL(triggered()), receiver, slot);
        actions.insert(name, a);
        return a;
    }
    KV::Menu* menu(const char* name) override
    {
        KV::Menu*& m = menus[QLatin1String(name)];
        if (!m)
            m = new KV::Menu;
        return m;
    }
    QWidget* control(const QString& name, const KV::Control&) override
    {
        controls << name;
        return nullptr;
    }
    QVariant option(const QString& key, const QVariant& defaultValue) const override
    {
        return options.value(key, defaultValue);
    }
    void setOption(const QString& key, const QVariant& value) override { options.insert(key, value); }
    void setStatusText(unsigned field, const QString& text) override { status.insert(field, text); }
    Button ask(Severity, const QString& title, const QString& text, unsigned, Button) override
    {
        questions << title + QLatin1Char('|') + text;
        return answer;
    }

    QMap<QString, QAction*> actions;
    QMap<QString, KV::Menu*> menus;
    QStringList controls;
    QVariantMap options;
    QMap<unsigned, QString> status;
    QStringList questions;
    Button answer = No;
};

QString lines(int count)
{
    QStringList out;
    for (int i = 0; i < count; ++i)
        out << QStringLiteral("k%1 = %1").arg(i);
    return out.join(QLatin1Char('\n'));
}

class CodeWorkspaceTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { KV::TextCodecs::initialize(); }
    void SetUp() override
    {
        workspace = new KV::CodeWorkspace(iface);
        workspace->retranslate();
        workspace->widget()->resize(500, 300);
        workspace->widget()->show();
        a = new EditorTestDocument;
        b = new EditorTestDocument;
        a->fromString(lines(200));
        b->fromString(lines(50));
    }
    void TearDown() override
    {
        delete workspace;
        a->release();
        b->release();
    }
    KV::CodeEditor* editor() const { return workspace->editor(); }
    void trigger(const char* name) { iface.actions.value(QLatin1String(name))->trigger(); }

    WorkspaceInterface iface;
    KV::CodeWorkspace* workspace = nullptr;
    EditorTestDocument* a = nullptr;
    EditorTestDocument* b = nullptr;
};

TEST_F(CodeWorkspaceTest, RegistersActionsMenusAndControlsInOrder)
{
    QStringList codeMenu;
    for (QAction* action : iface.menus.value(QStringLiteral("edit"))->actions().at(1)->menu()->actions())
        codeMenu << (action->isSeparator() ? QStringLiteral("-") : action->text());
    EXPECT_EQ(QStringList({QStringLiteral("code_goto"), QStringLiteral("code_prev_error"),
                           QStringLiteral("code_next_error"), QStringLiteral("code_prev_deprecation"),
                           QStringLiteral("code_next_deprecation"), QStringLiteral("-"), QStringLiteral("code_comment"),
                           QStringLiteral("code_fold_all"), QStringLiteral("code_unfold_all"), QStringLiteral("-"),
                           QStringLiteral("code_auto_indent"), QStringLiteral("code_auto_format")}),
              codeMenu);
    EXPECT_EQ(QStringList({QStringLiteral("view_code_bar"), QStringLiteral("code_goto"),
                           QStringLiteral("code_next_error"), QStringLiteral("code_prev_error"),
                           QStringLiteral("code_next_deprecation"), QStringLiteral("code_prev_deprecation"),
                           QStringLiteral("code_comment")}),
              iface.controls);
    EXPECT_FALSE(iface.actions.value(QStringLiteral("view_code_bar"))->isEnabled());
    workspace->activate();
    EXPECT_TRUE(iface.actions.value(QStringLiteral("view_code_bar"))->isEnabled());
    EXPECT_TRUE(iface.actions.value(QStringLiteral("view_code_bar"))->isChecked());
    EXPECT_STREQ("code", workspace->name());
}

TEST_F(CodeWorkspaceTest, SwitchingDocumentsRestoresTheirPositions)
{
    auto* label = workspace->widget()->findChild<QLabel*>();
    EXPECT_EQ(QStringLiteral("No document."), label->text());
    EXPECT_FALSE(label->isHidden());
    workspace->setDocument(a);
    EXPECT_TRUE(label->isHidden());
    KV::CodeEditor::LinePos pos;
    pos.line = 120;
    pos.column = 2;
    pos.scroll = 100;
    editor()->setCurrentLine(pos);
    workspace->setDocument(b);
    EXPECT_EQ(0, editor()->currentLine().line);
    EXPECT_EQ(0, editor()->currentLine().scroll);
    workspace->setDocument(a);
    EXPECT_EQ(120, editor()->currentLine().line);
    EXPECT_EQ(2, editor()->currentLine().column);
    EXPECT_EQ(100, editor()->currentLine().scroll);
    EXPECT_EQ(QStringLiteral("Encoding: %1").arg(a->codecName()), iface.status.value(2));
    workspace->setDocument(nullptr);
    EXPECT_FALSE(label->isHidden());
    EXPECT_TRUE(editor()->isHidden());
}

TEST_F(CodeWorkspaceTest, SnippetMarkerPlacesTheCursor)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("engines/wstest/snippets"));
    QDir().mkpath(folder);
    QFile file(folder + QStringLiteral("/pair.xml"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("<snippet><code>ab CURSOR cd CURSOR</code></snippet>");
    file.close();
    SnippetManager::instance()->update(folder);
    b->fromString(QString());
    workspace->setDocument(b);
    trigger("code_snippet_insert");
    EXPECT_EQ(QStringLiteral("ab  cd \n"), b->toPlainText());
    EXPECT_EQ(3, editor()->textCursor().position());
    SnippetManager::instance()->update(dir.filePath(QStringLiteral("none")));
}

TEST_F(CodeWorkspaceTest, CommentTogglesTheLinesOfTheSelection)
{
    struct Case
    {
        const char* text;
        int start;
        int end;
        const char* expected;
    };
    const Case cases[] = {
        {"a = 1\nb = 2", 0, 0, "a = 1\nb = 2"},         // column 0, no selection: nothing
        {"a = 1\nb = 2", 1, 1, ";a = 1\nb = 2"},        // column 1 toggles its line
        {"a = 1\nb = 2", 0, 7, ";a = 1\n;b = 2"},       // both lines
        {";a = 1\nb = 2\n;c", 0, 14, "a = 1\nb = 2\nc"}, // first commented: uncomment
    };
    for (const Case& c : cases) {
        b->fromString(QString::fromLatin1(c.text));
        workspace->setDocument(b);
        QTextCursor cursor(b);
        cursor.setPosition(c.start);
        cursor.setPosition(c.end, QTextCursor::KeepAnchor);
        editor()->setTextCursor(cursor);
        trigger("code_comment");
        EXPECT_EQ(QString::fromLatin1(c.expected), b->toPlainText()) << c.text << " " << c.start;
        workspace->setDocument(nullptr);
        b->setObjectName(QString());
    }
}

// Accepts the go-to-line dialog with `value` once it shows.
void acceptGoTo(int value)
{
    QTimer::singleShot(0, [value] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(nullptr, dialog);
        dialog->findChild<QSpinBox*>()->setValue(value);
        dialog->accept();
    });
}

TEST_F(CodeWorkspaceTest, GoToLinePastTheEndAsks)
{
    workspace->setDocument(b);
    acceptGoTo(50);
    trigger("code_goto");
    EXPECT_TRUE(iface.questions.isEmpty());
    EXPECT_EQ(49, editor()->textCursor().blockNumber());
    acceptGoTo(51);
    iface.answer = KV::Interface::Yes;
    editor()->setTextCursor(QTextCursor(b));
    trigger("code_goto");
    ASSERT_EQ(1, iface.questions.size());
    EXPECT_TRUE(iface.questions.first().endsWith(QStringLiteral("|Invalid line! Do you want go to the last line?")));
    EXPECT_EQ(49, editor()->textCursor().blockNumber());
}

TEST_F(CodeWorkspaceTest, MessageNavigationVisitsErrorsAndDeprecations)
{
    // The test parser reports every line it cannot read as an error.
    b->fromString(QStringLiteral("a = 1\nbad\nb = 2\nworse\n"));
    workspace->setDocument(b);
    trigger("code_next_error");
    EXPECT_EQ(1, editor()->textCursor().blockNumber());
    trigger("code_next_error");
    EXPECT_EQ(3, editor()->textCursor().blockNumber());
    trigger("code_next_error");
    EXPECT_EQ(3, editor()->textCursor().blockNumber());
    trigger("code_prev_error");
    EXPECT_EQ(1, editor()->textCursor().blockNumber());
    // No deprecation anywhere: the cursor stays.
    trigger("code_next_deprecation");
    EXPECT_EQ(1, editor()->textCursor().blockNumber());
}

TEST_F(CodeWorkspaceTest, FoldAllThenUnfoldAllShowsEveryLine)
{
    b->fromString(QStringLiteral("[A]\na = 1\nb = 2\n[B]\nc = 3\n[C]\nd = 4\ne = 5"));
    workspace->setDocument(b);
    const QString before = b->toPlainText();
    trigger("code_fold_all");
    EXPECT_FALSE(b->findBlockByNumber(1).isVisible());
    EXPECT_FALSE(b->findBlockByNumber(4).isVisible());
    EXPECT_FALSE(b->findBlockByNumber(6).isVisible());
    EXPECT_TRUE(b->lastBlock().isVisible());
    trigger("code_unfold_all");
    for (QTextBlock block = b->begin(); block.isValid(); block = block.next())
        EXPECT_TRUE(block.isVisible()) << block.blockNumber();
    EXPECT_EQ(before, b->toPlainText());
}

TEST_F(CodeWorkspaceTest, ZoomStaysWithinItsRange)
{
    workspace->reconfig();
    EXPECT_EQ(10, editor()->font().pointSize());
    for (int i = 0; i < 20; ++i)
        workspace->zoomOut();
    EXPECT_GE(editor()->font().pointSize(), 1);
    const int smallest = editor()->font().pointSize();
    workspace->zoomOut();
    EXPECT_EQ(smallest, editor()->font().pointSize());
    workspace->zoomIn();
    EXPECT_EQ(smallest + 2, editor()->font().pointSize());
    // A view narrower than its margin fits to the smallest size, never 0 or less.
    workspace->setDocument(b);
    editor()->resize(30, 100);
    workspace->zoomFit();
    EXPECT_EQ(smallest, editor()->font().pointSize());
    b->fromString(QStringLiteral("\n\n"));
    workspace->zoomActual();
    const int actual = editor()->font().pointSize();
    workspace->zoomFit();
    EXPECT_EQ(actual, editor()->font().pointSize());
}

} // namespace
