#include "codeeditors/mcontrollerswidget.h"
#include "codeeditors/sctrleditdialog.h"
#include "document/mcodedocument.h"
#include "support/messageboxcloser.h"
#include "support/workspaceinterface.h"

#include "kv/codeeditor/codeeditor.h"
#include "kv/code/textcodecs.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Published while it lives, with a resource folder of the test's choice.
class ResourceInterface : public WorkspaceInterface
{
public:
    explicit ResourceInterface(const QString& folder) : m_folder(folder) { setGlobalInterface(this); }
    ~ResourceInterface() override { setGlobalInterface(nullptr); }
    QString resourcePath() const override { return m_folder; }

private:
    QString m_folder;
};

// Edits the next template dialog that opens modally and accepts it.
class DialogAnswer
{
public:
    explicit DialogAnswer(const QString& text)
    {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this, text] {
            auto* dialog = qobject_cast<SCtrlEditDialog*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            seen = dialog->text();
            dialog->editor()->document()->setPlainText(text);
            dialog->accept();
        });
        m_timer.start();
    }
    QString seen;

private:
    QTimer m_timer;
};

class ControllersWidgetTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { KV::TextCodecs::initialize(); }
    void SetUp() override
    {
        ASSERT_TRUE(resources.isValid() && data.isValid());
        qputenv("XDG_DATA_HOME", QFile::encodeName(data.path()));
        ASSERT_TRUE(SCtrlManager::userFolder().startsWith(data.path()));
        ASSERT_TRUE(QDir().mkpath(shipped()) && QDir().mkpath(SCtrlManager::userFolder()));
        write(shipped() + "/a.sctrl", "[State 0, a]\ntype = Null\n");
        write(shipped() + "/b.sctrl", "shipped b");
        write(SCtrlManager::userFolder() + "/b.sctrl", "user b");
        write(SCtrlManager::userFolder() + "/c.sctrl", "user c");
        document.setPlainText(QStringLiteral("[Statedef 0]\n"));
        editor.setDocument(&document);
        widget = std::make_unique<MControllersWidget>(&editor);
    }
    void TearDown() override
    {
        widget.reset();
        editor.setDocument(nullptr);
        qunsetenv("XDG_DATA_HOME");
    }
    QString shipped() const { return resources.path() + QStringLiteral("/engines/mugen/sctrls"); }
    static void write(const QString& path, const QByteArray& content)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    static QByteArray read(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    QStringList names() const
    {
        QStringList list;
        for (int row = 0; row < widget->model().rowCount(); ++row)
            list << widget->model().index(row).data().toString();
        return list;
    }
    void click(const QString& name) { widget->selectSCtrl(widget->model().index(widget->model().row(name))); }

    QTemporaryDir resources;
    QTemporaryDir data;
    ResourceInterface iface{resources.path()};
    MCodeDocument document{MCodeFile::StateFile};
    KV::CodeEditor editor;
    std::unique_ptr<MControllersWidget> widget;
};

TEST_F(ControllersWidgetTest, UserTemplatesComeFirstAndHideShippedOnes)
{
    EXPECT_EQ(names(), (QStringList{"a", "b", "c"}));
    EXPECT_EQ(widget->model().text(widget->model().index(1), -1), QStringLiteral("user b"));
    EXPECT_EQ(widget->model().filePath(0), shipped() + QStringLiteral("/a.sctrl"));
    EXPECT_EQ(widget->width(), 125);
}

TEST_F(ControllersWidgetTest, DoubleClickInsertsAtTheCursorUnlessReadOnly)
{
    QTextCursor end(&document);
    end.movePosition(QTextCursor::End);
    editor.setTextCursor(end);
    widget->insertSCtrl(widget->model().index(2));
    EXPECT_EQ(document.toPlainText(), QStringLiteral("[Statedef 0]\nuser c"));
    editor.setReadOnly(true);
    widget->insertSCtrl(widget->model().index(0));
    widget->insertSCtrl(QModelIndex());
    EXPECT_EQ(document.toPlainText(), QStringLiteral("[Statedef 0]\nuser c"));
}

// The remembered template is found by name: a rescan that moves its row does not redirect
// Edit to another file.
TEST_F(ControllersWidgetTest, EditWritesTheClickedTemplateAfterARescan)
{
    click(QStringLiteral("b"));
    write(SCtrlManager::userFolder() + "/aa.sctrl", "user aa");
    widget->model().update();
    ASSERT_EQ(names(), (QStringList{"a", "aa", "b", "c"}));
    DialogAnswer answer(QStringLiteral("[State 0, edited]\ntype = Null"));
    widget->sCtrlEdit();
    EXPECT_EQ(answer.seen, QStringLiteral("user b"));
    EXPECT_EQ(read(SCtrlManager::userFolder() + "/b.sctrl"), QByteArray("[State 0, edited]\ntype = Null"));
    EXPECT_EQ(read(SCtrlManager::userFolder() + "/aa.sctrl"), QByteArray("user aa"));
    EXPECT_EQ(read(shipped() + "/b.sctrl"), QByteArray("shipped b"));
}

// Editing a shipped template writes the user's copy; the resource folder stays untouched.
TEST_F(ControllersWidgetTest, EditingAShippedTemplateWritesTheUsersCopy)
{
    click(QStringLiteral("a"));
    DialogAnswer answer(QStringLiteral("mine"));
    widget->sCtrlEdit();
    EXPECT_EQ(read(SCtrlManager::userFolder() + "/a.sctrl"), QByteArray("mine"));
    EXPECT_EQ(read(shipped() + "/a.sctrl"), QByteArray("[State 0, a]\ntype = Null\n"));
    EXPECT_EQ(widget->model().text(widget->model().index(0), -1), QStringLiteral("mine"));
}

TEST_F(ControllersWidgetTest, DeleteAsksAndRemovesOnlyTheUsersFile)
{
    // Nothing clicked: nothing asked.
    {
        MessageBoxCloser closer(QMessageBox::Yes);
        widget->sCtrlDel();
        EXPECT_TRUE(closer.titles.isEmpty());
    }
    click(QStringLiteral("c"));
    {
        MessageBoxCloser closer(QMessageBox::No);
        widget->sCtrlDel();
        EXPECT_EQ(closer.texts, QStringList{"Do you really want to delete the state controller?"});
    }
    EXPECT_EQ(names(), (QStringList{"a", "b", "c"}));
    {
        MessageBoxCloser closer(QMessageBox::Yes);
        widget->sCtrlDel();
    }
    EXPECT_EQ(names(), (QStringList{"a", "b"}));
    // Gone from the list: Delete and Edit do nothing until another click.
    {
        MessageBoxCloser closer(QMessageBox::Yes);
        widget->sCtrlDel();
        widget->sCtrlEdit();
        EXPECT_TRUE(closer.titles.isEmpty());
    }
    // Deleting the user's b brings the shipped one back; the shipped one stays.
    click(QStringLiteral("b"));
    for (int round = 0; round < 2; ++round) {
        MessageBoxCloser closer(QMessageBox::Yes);
        widget->sCtrlDel();
    }
    EXPECT_EQ(names(), (QStringList{"a", "b"}));
    EXPECT_EQ(read(shipped() + "/b.sctrl"), QByteArray("shipped b"));
    EXPECT_FALSE(QFile::exists(SCtrlManager::userFolder() + "/b.sctrl"));
}

TEST_F(ControllersWidgetTest, NewTemplateStartsWithAHeaderAndType)
{
    MessageBoxCloser closer;
    widget->sCtrlNew();
    // The dialog was cancelled: nothing is written.
    EXPECT_EQ(closer.titles, QStringList{"State controller"});
    EXPECT_EQ(names(), (QStringList{"a", "b", "c"}));
    SCtrlEditDialog dialog(QStringLiteral("[State ]\ntype = "), nullptr);
    EXPECT_EQ(dialog.text(), QStringLiteral("[State ]\ntype = "));
    EXPECT_EQ(dialog.size(), QSize(393, 342));
}

} // namespace
