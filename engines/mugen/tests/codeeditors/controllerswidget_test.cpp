/*
 * Runs the state controller template panel against a temporary resource folder and checks listing,
 * inserting, editing, creating and deleting templates. SetUp() writes three template files before
 * the widget is made, so they are there for its first scan. The widget's commands open modal
 * windows and return only when these close, so each test prepares its answer before the call. Edit
 * and Delete act on the template clicked last, which click() selects by name.
 */
#include "codeeditors/mcontrollerswidget.h"
#include "codeeditors/sctrleditdialog.h"
#include "document/mcodedocument.h"
#include "support/modalscript.h"

#include "support/messageboxcloser.h"
#include "support/workspaceinterface.h"

#include "kv/codeeditor/codeeditor.h"
#include "kv/code/textcodecs.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Published while it lives, with a resource folder of the test's choice.
class ResourceInterface : public WorkspaceInterface
{
public:
    // Installed as the global interface on construction and removed again on destruction, so one
    // test's folder does not leak into the next.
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
        // The command under test blocks in the dialog's own event loop, where this timer still
        // fires. Ticks without an open template dialog do nothing.
        QObject::connect(&m_timer, &QTimer::timeout, [this, text] {
            auto* dialog = qobject_cast<SCtrlEditDialog*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            // Taken before the text is replaced, so a test can check what the dialog offered at
            // first.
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
        ASSERT_TRUE(resources.isValid());
        ASSERT_TRUE(QDir().mkpath(folder()));
        write(folder() + "/a.sctrl", "[State 0, a]\ntype = Null\n");
        write(folder() + "/b.sctrl", "template b");
        write(folder() + "/c.sctrl", "template c");
        document.setPlainText(QStringLiteral("[Statedef 0]\n"));
        editor.setDocument(&document);
        widget = std::make_unique<MControllersWidget>(&editor);
    }
    void TearDown() override
    {
        // The widget was built on the editor and goes first; the editor then lets go of the
        // document.
        widget.reset();
        editor.setDocument(nullptr);
    }
    // Where the templates lie below the resource path that the interface reports.
    QString folder() const { return resources.path() + QStringLiteral("/engines/mugen/sctrls"); }
    static void write(const QString& path, const QByteArray& content)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    static QByteArray read(const QString& path)
    {
        QFile file(path);
        // A file that cannot be opened reads as empty, which then fails the comparison with the
        // expected content.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    QStringList names() const
    {
        // Names in row order, so comparisons check the sorting as well.
        QStringList list;
        for (int row = 0; row < widget->model().rowCount(); ++row)
            list << widget->model().index(row).data().toString();
        return list;
    }
    void click(const QString& name) { widget->selectSCtrl(widget->model().index(widget->model().row(name))); }

    QTemporaryDir resources;
    // Initialised from resources and therefore declared after it.
    ResourceInterface iface{resources.path()};
    MCodeDocument document{MCodeFile::StateFile};
    KV::CodeEditor editor;
    std::unique_ptr<MControllersWidget> widget;
};

TEST_F(ControllersWidgetTest, ListsTheTemplatesOfTheResourceFolder)
{
    EXPECT_EQ(names(), (QStringList{"a", "b", "c"}));
    EXPECT_EQ(widget->model().text(widget->model().index(1), -1), QStringLiteral("template b"));
    EXPECT_EQ(widget->model().filePath(QStringLiteral("a")), folder() + QStringLiteral("/a.sctrl"));
    EXPECT_EQ(widget->width(), 125);
}

TEST_F(ControllersWidgetTest, DoubleClickInsertsAtTheCursorUnlessReadOnly)
{
    QTextCursor end(&document);
    end.movePosition(QTextCursor::End);
    editor.setTextCursor(end);
    // Row 2 is template c. The document ends in a line break, so the text lands on a line of its
    // own.
    widget->insertSCtrl(widget->model().index(2));
    EXPECT_EQ(document.toPlainText(), QStringLiteral("[Statedef 0]\ntemplate c"));
    // With the editor read-only neither a valid row nor an invalid index may change the text.
    editor.setReadOnly(true);
    widget->insertSCtrl(widget->model().index(0));
    widget->insertSCtrl(QModelIndex());
    EXPECT_EQ(document.toPlainText(), QStringLiteral("[Statedef 0]\ntemplate c"));
}

// The remembered template is found by name: a rescan that moves its row does not redirect
// Edit to another file. Editing writes the file in place and lists nothing anew.
TEST_F(ControllersWidgetTest, EditWritesTheClickedTemplateAfterARescan)
{
    // b is in row 1 when clicked. The rescan puts aa there and moves b to row 2, so a remembered
    // row would now edit aa.
    click(QStringLiteral("b"));
    write(folder() + "/aa.sctrl", "template aa");
    widget->model().update();
    ASSERT_EQ(names(), (QStringList{"a", "aa", "b", "c"}));
    DialogAnswer answer(QStringLiteral("[State 0, edited]\ntype = Null"));
    // Created after the update above, so it counts only rows that the edit itself would insert.
    QSignalSpy rescans(&widget->model(), &QAbstractItemModel::rowsInserted);
    widget->sCtrlEdit();
    EXPECT_EQ(answer.seen, QStringLiteral("template b"));
    EXPECT_EQ(read(folder() + "/b.sctrl"), QByteArray("[State 0, edited]\ntype = Null"));
    EXPECT_EQ(read(folder() + "/aa.sctrl"), QByteArray("template aa"));
    EXPECT_EQ(rescans.size(), 0);
}

// A new template is written where the save dialog says, in the templates folder at first.
TEST_F(ControllersWidgetTest, NewWritesATemplateStartingWithAHeaderAndType)
{
    QString shown;
    MugenTest::ModalScript script;
    // Two windows are expected in this order: the template dialog, then the file choice, which
    // gets the path of d.
    script
        .then([&shown](QWidget* window) {
            auto* dialog = qobject_cast<SCtrlEditDialog*>(window);
            ASSERT_TRUE(dialog);
            shown = dialog->text();
            dialog->editor()->document()->setPlainText(QStringLiteral("[State 0, new]\ntype = Null"));
            dialog->accept();
        })
        .pick({folder() + QStringLiteral("/d.sctrl")});
    widget->sCtrlNew();
    EXPECT_TRUE(script.done()) << script.unexpected.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(shown, QStringLiteral("[State ]\ntype = "));
    EXPECT_EQ(read(folder() + "/d.sctrl"), QByteArray("[State 0, new]\ntype = Null"));
    // The new file shows up in the list without an explicit update from the test.
    EXPECT_EQ(names(), (QStringList{"a", "b", "c", "d"}));
    SCtrlEditDialog dialog(QStringLiteral("[State ]\ntype = "), nullptr);
    EXPECT_EQ(dialog.size(), QSize(393, 342));
}

// "confirm_delete" unset deletes without asking; set, it asks first.
TEST_F(ControllersWidgetTest, DeleteAsksOnlyWhenConfirmationIsOn)
{
    // Nothing clicked: nothing asked or deleted.
    {
        MessageBoxCloser closer(QMessageBox::Yes);
        widget->sCtrlDel();
        EXPECT_TRUE(closer.titles.isEmpty());
    }
    click(QStringLiteral("c"));
    {
        // The No would stop the deletion if a question came up. No title is recorded and the file
        // is gone, so nothing was asked.
        MessageBoxCloser closer(QMessageBox::No);
        widget->sCtrlDel();
        EXPECT_TRUE(closer.titles.isEmpty());
    }
    EXPECT_EQ(names(), (QStringList{"a", "b"}));
    EXPECT_FALSE(QFile::exists(folder() + "/c.sctrl"));
    iface.options.insert(QStringLiteral("confirm_delete"), true);
    click(QStringLiteral("b"));
    {
        // Refusing keeps both the file and its row.
        MessageBoxCloser closer(QMessageBox::No);
        widget->sCtrlDel();
        EXPECT_EQ(closer.texts, QStringList{"Do you really want to delete the state controller?"});
    }
    EXPECT_EQ(names(), (QStringList{"a", "b"}));
    {
        // There is no new click here: the refused deletion left b selected, so a second call asks
        // about it again.
        MessageBoxCloser closer(QMessageBox::Yes);
        widget->sCtrlDel();
    }
    EXPECT_EQ(names(), QStringList{"a"});
    EXPECT_FALSE(QFile::exists(folder() + "/b.sctrl"));
    // Gone from the list: Delete and Edit do nothing until another click.
    {
        MessageBoxCloser closer(QMessageBox::Yes);
        widget->sCtrlDel();
        widget->sCtrlEdit();
        EXPECT_TRUE(closer.titles.isEmpty());
    }
}

} // namespace
