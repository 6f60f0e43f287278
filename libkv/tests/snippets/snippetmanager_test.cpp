/*
 * Checks how SnippetManager lists a folder of snippets, turns snippet XML into code and produces a
 * translation source. update() fills the list, and snippet() then takes either a row of it or XML
 * text. When the snippet has usable fields, snippet() opens a modal dialog and puts the values
 * entered into the code. The manager is one shared instance, so its list outlives a test; the
 * tests that pass XML text do not depend on it.
 */
#include "snippets/snippettest.h"
#include "support/messageboxcloser.h"
#include "support/nullinterface.h"

#include "kv/snippets/snippetmanager.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

using SnippetTest::writeFile;
using TextInterface = SnippetTest::ErrorTexts;

// Runs `fill` on the field dialog once it is shown, then accepts it.
void acceptDialog(const std::function<void(QDialog*)>& fill)
{
    // Must be called before snippet(), which blocks until the dialog closes; the timer fires
    // inside that dialog's loop. The function is captured by copy because acceptDialog has
    // returned by then. Whatever it refers to must still exist when the dialog opens.
    QTimer::singleShot(0, [fill] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(nullptr, dialog);
        fill(dialog);
        dialog->accept();
    });
}

class SnippetManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        folder = dir.filePath(QStringLiteral("engines/testengine/snippets"));
        QDir().mkpath(folder);
    }

    // Reads the names through operator[] in row order, so a comparison checks the sorting as well
    // as the content.
    QStringList names() const
    {
        QStringList out;
        SnippetManager& m = *SnippetManager::instance();
        for (int i = 0; i < m.rowCount(); ++i)
            out << m[i];
        return out;
    }

    QTemporaryDir dir;
    QString folder;
    TextInterface iface;
};

TEST_F(SnippetManagerTest, ListsFilesByCharacterCode)
{
    // Upper case sorts before lower case, so Zed comes first, and the dot puts a.b before alpha.
    // Just the last extension is cut off. The hidden file and the folder named sub.xml must not
    // appear.
    for (const char* name : {"alpha.xml", "Zed.xml", "notes.txt", "a.b.xml", ".hidden.xml"})
        writeFile(folder + QLatin1Char('/') + QLatin1String(name), "<snippet><code>x</code></snippet>");
    QDir(folder).mkdir(QStringLiteral("sub.xml"));
    SnippetManager& m = *SnippetManager::instance();
    m.update(folder);
    EXPECT_EQ(QStringList({QStringLiteral("Zed"), QStringLiteral("a.b"), QStringLiteral("alpha"),
                           QStringLiteral("notes")}),
              names());
    EXPECT_EQ(QStringLiteral("Zed"), m.data(m.index(0), Qt::DisplayRole).toString());
    EXPECT_FALSE(m.data(m.index(0), Qt::EditRole).isValid());
    // notes.txt is listed, but its snippet is the missing notes.xml.
    EXPECT_TRUE(m.snippet(iface, 3u).isNull());
    // Row 2 is alpha. The line feed is added by the manager, since the code element holds a bare
    // x.
    EXPECT_EQ(QStringLiteral("x\n"), m.snippet(iface, 2u));
    EXPECT_EQ(folder + QStringLiteral("/alpha.xml"), m.filePath(2));
    // A row beyond the list gives a null text, the same answer as for a file that is missing.
    EXPECT_TRUE(m.snippet(iface, 99u).isNull());
    // Updating to a folder that does not exist empties the list instead of keeping the old rows.
    m.update(dir.filePath(QStringLiteral("missing/snippets")));
    EXPECT_EQ(0, m.rowCount());
}

TEST_F(SnippetManagerTest, CodeLinesLoseOneBlankLineAtEachEndAndTheirIndentation)
{
    // The first code text splits at its line feeds into eight pieces, five of them blank before
    // trimming at the front and back of the two real lines or between them. One blank piece goes
    // at each end, which leaves six lines. Spaces and tabs around a line are removed too, and the
    // blank line in the middle stays. The code inside the nested element is appended, not ignored.
    const QString xml = QStringLiteral("<snippet><code>\n\n  [State a]\n\n\ttype = Null  \n\n\n</code>"
                                       "<other><code>second</code></other></snippet>");
    EXPECT_EQ(QStringLiteral("\n[State a]\n\ntype = Null\n\n\nsecond\n"),
              SnippetManager::instance()->snippet(iface, xml, QStringLiteral("s")));
}

TEST_F(SnippetManagerTest, FieldsReplaceInDocumentOrder)
{
    // The field bad has two values but one title, so it gets no input and its placeholder stays in
    // the code. The field far asks for column 12 and ends up in grid column 9.
    const QString xml = QStringLiteral(
        "<snippet>"
        "<field name=\"a\" title=\"A\" type=\"string\"/>"
        "<field name=\"ab\" title=\"AB\"/>"
        "<field name=\"n\" title=\"N\" type=\"int\"/>"
        "<field name=\"bad\" title=\"Bad\" type=\"items\" value=\"1,2\" value_title=\"one\"/>"
        "<field name=\"c\" title=\"C\" type=\"string\" column=\"3\"/>"
        "<field name=\"far\" title=\"Far\" type=\"string\" column=\"12\"/>"
        "<code>@a|@ab|@n|@bad|@c|@far</code></snippet>");
    // The values of -1 cannot pass the checks below, so a dialog that never opened would be
    // noticed.
    int labelRow = -1, inputRow = -1, farColumn = -1;
    acceptDialog([&](QDialog* dialog) {
        // The inputs carry the field names as object names, which is how they are found here. The
        // fields ab, n and far are left as they are.
        dialog->findChild<QLineEdit*>(QStringLiteral("a"))->setText(QStringLiteral("X@c"));
        dialog->findChild<QLineEdit*>(QStringLiteral("c"))->setText(QStringLiteral("C"));
        auto* grid = dialog->findChild<QGridLayout*>();
        int row, column, rs, cs;
        const int c = grid->indexOf(dialog->findChild<QLineEdit*>(QStringLiteral("c")));
        grid->getItemPosition(c, &inputRow, &column, &rs, &cs);
        // The label is taken to be in the row above its input. c is the first field in column 3
        // and sits in row 1 although three usable fields come before it, so fields in another
        // column do not push it down.
        labelRow = inputRow - 1;
        EXPECT_EQ(3, column);
        grid->getItemPosition(grid->indexOf(dialog->findChild<QLineEdit*>(QStringLiteral("far"))), &row, &farColumn,
                              &rs, &cs);
        EXPECT_EQ(nullptr, dialog->findChild<QWidget*>(QStringLiteral("bad")));
    });
    // Step by step: a turns the start into X@c|X@cb, which leaves no @ab to replace. The untouched
    // int field n gives 0, c turns both X@c into XC, and the empty far removes its placeholder.
    const QString code = SnippetManager::instance()->snippet(iface, xml, QStringLiteral("s"));
    // "@ab" is "@a" and "b"; "X@c" is replaced again by the later field c.
    EXPECT_EQ(QStringLiteral("XC|XCb|0|@bad|C|\n"), code);
    EXPECT_EQ(0, labelRow);
    EXPECT_EQ(1, inputRow);
    EXPECT_EQ(9, farColumn);
}

TEST_F(SnippetManagerTest, CancelGivesAnEmptyTextAndNoFieldsNoDialog)
{
    MessageBoxCloser closer;
    const QString withField =
        QStringLiteral("<snippet><field name=\"a\" title=\"A\"/><code>@a</code></snippet>");
    const QString cancelled = SnippetManager::instance()->snippet(iface, withField, QStringLiteral("s"));
    EXPECT_TRUE(cancelled.isEmpty());
    // Empty but not null: a cancelled dialog can be told apart from a snippet that could not be
    // read, which gives a null text.
    EXPECT_FALSE(cancelled.isNull());
    // A snippet without fields returns its code directly. The root element is named s here, and
    // the code is still found.
    EXPECT_EQ(QStringLiteral("plain\n"), SnippetManager::instance()->snippet(
                                             iface, QStringLiteral("<s><code>plain</code></s>"), QStringLiteral("s")));
}

TEST_F(SnippetManagerTest, MalformedXmlShowsTheBoxAndKeepsWhatWasRead)
{
    // The element inside the second code causes the error. The first code was complete by then and
    // is kept, while the x read before the error is dropped.
    MessageBoxCloser closer(QMessageBox::Ok);
    const QString xml = QStringLiteral("<snippet><code>kept</code><code>x<b/></code></snippet>");
    EXPECT_EQ(QStringLiteral("kept\n"), SnippetManager::instance()->snippet(iface, xml, QStringLiteral("s")));
    ASSERT_EQ(1, closer.titles.size());
    EXPECT_EQ(QStringLiteral("Error!"), closer.titles.first());
    // The start of the message comes from ErrorTexts, so this shows that the text with id 1 or
    // above was used for the body and id 0 for the title.
    EXPECT_TRUE(closer.texts.first().startsWith(QStringLiteral("XML error '"))) << closer.texts.first().toStdString();
}

TEST_F(SnippetManagerTest, TranslationSourceEscapesAndEndsWithoutLineFeed)
{
    const QString xml = QStringLiteral("<snippet><field name=\"p\" title=\"Power &lt; 5 &amp; more\"/>"
                                       "<field name=\"i\" title=\"Kind\" type=\"items\" value=\"1,2\" "
                                       "value_title=\"One,Two\"/></snippet>");
    const QString ts = SnippetManager::instance()->genTS(iface, xml, QStringLiteral("Hit"));
    auto message = [](const char* source) {
        return QStringLiteral("\t<message>\n\t\t<source>%1</source>\n\t\t<comment>Hit</comment>\n"
                              "\t\t<translation type=\"unfinished\"></translation>\n\t</message>\n")
            .arg(QLatin1String(source));
    };
    // The order matters: the snippet name, then the field titles, with the item titles One and Two
    // ahead of Kind, the title of their own field. The item values 1 and 2 are not translated. The
    // title is decoded when read, so it has to be escaped again here.
    const QString expected = QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!DOCTYPE TS>\n"
                                            "<TS version=\"2.0\">\n<context>\n\t<name>SnippetManager</name>\n")
        + message("Hit") + message("Power &lt; 5 &amp; more") + message("One") + message("Two") + message("Kind")
        + QStringLiteral("</context>\n</TS>");
    EXPECT_EQ(expected, ts);
}

} // namespace
