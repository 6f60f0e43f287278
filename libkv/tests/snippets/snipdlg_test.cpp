/*
 * Checks the snippet editor dialog through real files in a temporary folder, and the model of its
 * fields directly. A dialog opened on a path loads that file. toString() gives the text a save
 * writes, so the tests compare it with fixed text or with the bytes on disk. Saving can open a
 * modal file chooser or message box that blocks the caller, so whatever answers it has to be set
 * up before the button is clicked.
 */
#include "snippets/snippettest.h"
#include "support/kvtest.h"
#include "support/messageboxcloser.h"
#include "support/nullinterface.h"

#include "kv/snippets/snipdlg.h"
#include "kv/snippets/snipfield.h"
#include "kv/snippets/snippetmanager.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

using SnippetTest::ErrorTexts;
const auto writeSnippet = SnippetTest::writeFile;

// Finds the button by its object name, which must be that of a QPushButton inside the dialog,
// because the result is used at once.
void click(SnipDlg& dialog, const char* button)
{
    dialog.findChild<QPushButton*>(QLatin1String(button))->click();
}

class SnipDlgTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs with an
        // unusable folder.
        ASSERT_TRUE(dir.isValid());
        // Just the path is built here; writeSnippet makes the folders when a test writes its file.
        installed = dir.filePath(QStringLiteral("engines/e/snippets"));
    }

    QTemporaryDir dir;
    QString installed;
    // The dialogs get the address of this member. They are locals of the test bodies, so they are
    // gone before the fixture is.
    ErrorTexts iface;
};

TEST_F(SnipDlgTest, WritesTheLayoutByteForByte)
{
    const QString path = writeSnippet(
        installed + QStringLiteral("/hit.xml"),
        "<snippet><field name=\"p\" title=\"Power\" column=\"3\"/>"
        "<field name=\"k\" title=\"Kind\" type=\"items\" value=\"1,2\" value_title=\"One,Two\"/>"
        "<field name=\"u\" title=\"Odd\" type=\"colour\"/>"
        "<code>first</code><code>\n  [State 0]\n\n  type = Null\n</code></snippet>");
    SnipDlg dialog(&iface, path);
    // The input differs from the layout on purpose. A field without a type is written as string
    // and its column is dropped, the items field ends without a space before the slash, and an
    // unknown type is kept. The last code element replaces the first; its blank lines go and its
    // two-space indentation becomes two tabs. The XML declaration ends in a bare line feed, the
    // other lines in CR LF.
    const QString expected = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<snippet>\r\n\r\n"
        "\t<field name=\"p\" title=\"Power\" type=\"string\" />\r\n"
        "\t<field name=\"k\" title=\"Kind\" type=\"items\" value=\"1,2\" value_title=\"One,Two\"/>\r\n"
        "\t<field name=\"u\" title=\"Odd\" type=\"colour\" />\r\n"
        "\r\n\t<code>\r\n\t\t[State 0]\r\n\t\ttype = Null\r\n\t</code>\r\n\r\n</snippet>");
    EXPECT_EQ(expected, dialog.toString());
    // Loading does not count as a change, even though the text to be saved differs from the text
    // in the file.
    EXPECT_FALSE(dialog.isModified());
}

TEST_F(SnipDlgTest, ReservedCharactersRoundTripThroughTheSnippetsFile)
{
    const QString path = writeSnippet(
        installed + QStringLiteral("/cmp.xml"),
        "<snippet><field name=\"a\" title=\"a &lt; b &amp; &quot;c&quot;\"/>"
        "<code>trigger1 = var(1) &lt; 2 &amp;&amp; command = \"x\"</code></snippet>");
    SnipDlg dialog(&iface, path);
    const QString written = dialog.toString();
    EXPECT_TRUE(written.contains(QStringLiteral("title=\"a &lt; b &amp; &quot;c&quot;\"")));
    // Quotes in the code need no reference and stay as they are.
    EXPECT_TRUE(written.contains(QStringLiteral("\t\ttrigger1 = var(1) &lt; 2 &amp;&amp; command = \"x\"\r\n")));
    // The snippet is saved back to the file it came from, and reads back the same.
    click(dialog, "saveBut");
    // Comparing bytes also shows that the CR LF pairs reach the disk unchanged.
    EXPECT_EQ(written.toUtf8(), KVTest::readFile(path));
    // The listing proves that the save left no second file in the folder.
    EXPECT_EQ(QStringList{QStringLiteral("cmp.xml")}, QDir(installed).entryList(QDir::Files));
    SnipDlg again(&iface, path);
    EXPECT_EQ(written, again.toString());
}

TEST_F(SnipDlgTest, ANewSnippetAsksForItsFileAtEverySave)
{
    // The argument is snippet text here, not a path, so the dialog has no file to save back to.
    SnipDlg dialog(&iface, QStringLiteral("[State 0]"));
    QStringList asked;
    for (const char* name : {"first.xml", "second.xml"}) {
        const QString target = dir.filePath(QLatin1String(name));
        // The click blocks in the chooser's own event loop. The timer is therefore started first
        // and fires inside that loop.
        QTimer::singleShot(0, [&asked, target] {
            auto* chooser = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(nullptr, chooser);
            asked << chooser->windowTitle();
            chooser->selectFile(target);
            // accept() is protected in QFileDialog but public in QDialog. The call is virtual, so
            // the chooser's own version still runs.
            static_cast<QDialog*>(chooser)->accept();
        });
        click(dialog, "saveBut");
        EXPECT_TRUE(KVTest::readFile(target).contains("\t\t[State 0]\r\n")) << name;
    }
    // Two titles for two saves: the file chosen the first time is not remembered as the target of
    // the second.
    EXPECT_EQ(QStringList({QStringLiteral("Save code snippet"), QStringLiteral("Save code snippet")}), asked);
}

TEST_F(SnipDlgTest, FailedSaveIsShownAndKeepsTheChanges)
{
    const QString path = writeSnippet(installed + QStringLiteral("/s.xml"), "<snippet><code>x</code></snippet>");
    SnipDlg dialog(&iface, path);
    dialog.findChild<QPlainTextEdit*>(QStringLiteral("snipEdit"))->appendPlainText(QStringLiteral("y"));
    EXPECT_TRUE(dialog.isModified());
    // A folder where the file was cannot be replaced by it.
    QFile::remove(path);
    QDir().mkpath(path);
    {
        MessageBoxCloser closer(QMessageBox::Ok);
        click(dialog, "saveBut");
        ASSERT_EQ(1, closer.texts.size());
        // The message must name the file that could not be written.
        EXPECT_TRUE(closer.texts.first().contains(path));
    }
    EXPECT_TRUE(dialog.isModified());
    // Closing asks; Cancel keeps the editor open, Discard closes it.
    dialog.show();
    {
        MessageBoxCloser closer(QMessageBox::Cancel);
        dialog.reject();
        EXPECT_EQ(1, closer.texts.size());
        EXPECT_TRUE(dialog.isVisible());
    }
    {
        MessageBoxCloser closer(QMessageBox::Discard);
        dialog.reject();
        EXPECT_FALSE(dialog.isVisible());
    }
}

TEST_F(SnipDlgTest, MalformedFileShowsTheXmlErrorAndKeepsWhatWasRead)
{
    const QString path = writeSnippet(installed + QStringLiteral("/bad.xml"),
                                      "<snippet><field name=\"a\" title=\"A\"/><code>x<b/></code>");
    // The closer comes before the dialog because the constructor reads the file and shows the
    // error box itself.
    MessageBoxCloser closer(QMessageBox::Ok);
    SnipDlg dialog(&iface, path);
    ASSERT_EQ(1, closer.titles.size());
    EXPECT_EQ(QStringLiteral("Error!"), closer.titles.first());
    EXPECT_TRUE(dialog.toString().contains(QStringLiteral("<field name=\"a\"")));
}

TEST(SnipFieldsModel, AddMoveRemove)
{
    SnipFieldsModel model;
    for (const char* name : {"a", "b", "c"})
        model.add(new RegularSnipField(QLatin1String(name), QString::fromLatin1(name).toUpper(), QStringLiteral("int")));
    // The second argument is the row where the field ends up: a b c becomes b c a, and move(2, 1)
    // then gives b a c.
    model.move(0, 2);
    EXPECT_EQ(QStringLiteral("b"), model.at(0)->name);
    EXPECT_EQ(QStringLiteral("a"), model.at(2)->name);
    model.move(2, 1);
    EXPECT_EQ(QStringLiteral("a"), model.at(1)->name);
    EXPECT_EQ(QStringLiteral("A"), model.data(model.index(1), Qt::DisplayRole).toString());
    // A row out of range is ignored. Removing row 0 then drops b, which leaves a and c, and at(5)
    // gives a null pointer.
    model.remove(7);
    model.remove(0);
    EXPECT_EQ(2, model.rowCount());
    EXPECT_EQ(nullptr, model.at(5));
}

} // namespace
