/*
 * Exercises a code document from text to node tree and from bytes on disk back to bytes on disk.
 * The base fixture loads a short sample into a new document before a test runs; edits go in
 * through text cursors, and the resulting nodes are compared with those of a second document that
 * parses the same text from scratch. A derived fixture adds a temporary folder and a load-and-save
 * helper, which leaves its text loaded so that a test can go on to edit and save it. An
 * asynchronous save has to be waited for, or the event loop run, before its outcome is checked.
 */
#include "support/kvtest.h"
#include "support/ordinaryuser.h"
#include "support/testparser.h"

#include "kv/code/codeblockdata.h"
#include "kv/code/codemark.h"
#include "kv/archive/filesystemarchive.h"
#include "kv/core/names.h"
#include "kv/project/messages.h"
#include "kv/core/regexp.h"
#include "kv/code/textcodecs.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QIcon>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextBlock>

#include <gtest/gtest.h>

namespace {

const char* const s_text =
    "; header comment\n"
    "[Info]\n"
    "name = one\n"
    "author = two\n"
    "\n"
    "[Files]\n"
    "sprite = a.sff\n"
    "sound = a.snd\n"
    "; trailing\n"
    "anim = a.air\n";

// Each test works on its own document, so undo steps, marks and messages of one test cannot reach
// the next. The document is given up with release(), not with delete.
class CodeDocumentTest : public ::testing::Test
{
protected:
    // Runs once per suite, before its first document is made. The file tests derive from this
    // fixture and get the same set-up.
    static void SetUpTestSuite() { KV::TextCodecs::initialize(); }

    void SetUp() override
    {
        doc = new TestDocument;
        doc->fromString(QString::fromLatin1(s_text));
    }
    void TearDown() override { doc->release(); }

    // The document's nodes must be those of a fresh parse of its text.
    void expectFreshParse()
    {
        // Two separate things are checked for both documents: the listing that describeNodes
        // returns, and what it reports through its second argument. Equal listings alone would not
        // show a problem that both trees share.
        QString problems;
        const QString edited = describeNodes(*doc, &problems);
        TestDocument fresh;
        fresh.fromString(doc->toPlainText());
        QString freshProblems;
        EXPECT_EQ(edited, describeNodes(fresh, &freshProblems));
        EXPECT_TRUE(problems.isEmpty()) << problems.toStdString();
        EXPECT_TRUE(freshProblems.isEmpty()) << freshProblems.toStdString();
    }

    // Replaces a number of characters, from a column of a line on, with the text. Selecting first
    // and then inserting makes the removal and the insertion one undo step. The count may run past
    // the end of the line, where each line break takes one position; an empty text only deletes.
    void edit(int line, int column, int removed, const QString& text)
    {
        QTextCursor c(doc->findBlockByNumber(line));
        c.setPosition(c.position() + column);
        c.setPosition(c.position() + removed, QTextCursor::KeepAnchor);
        c.insertText(text);
    }

    TestDocument* doc = nullptr;
};

TEST_F(CodeDocumentTest, BuildsTheTreeOfTheText)
{
    QString problems;
    EXPECT_EQ(describeNodes(*doc, &problems),
              QStringLiteral("1 type 2 Info parent root row 0\n"
                             "2 type 4 name parent 1 row 0\n"
                             "3 type 4 author parent 1 row 1\n"
                             "5 type 2 Files parent root row 1\n"
                             "6 type 4 sprite parent 5 row 0\n"
                             "7 type 4 sound parent 5 row 1\n"
                             "9 type 4 anim parent 5 row 2\n"));
    EXPECT_TRUE(problems.isEmpty());
    EXPECT_EQ(doc->model()->rowCount(), 2);
    EXPECT_EQ(doc->indexInLine(3).internalPointer(), doc->nodeInBlock(doc->findBlockByNumber(3)));
    EXPECT_EQ(doc->indexInLine(4).internalPointer(), doc->nodeInBlock(doc->findBlockByNumber(1)));
}

// Each edit, and undoing it, leaves the nodes as a fresh parse of the same text.
TEST_F(CodeDocumentTest, TreeFollowsEditsAndUndo)
{
    struct Edit
    {
        int line, column, removed;
        const char* text;
    };
    struct Case
    {
        const char* what;
        QVector<Edit> edits;
    };
    const Case cases[] = {
        {"header typed inside a block", {{3, 0, 0, "[New]\n"}}},
        {"header line deleted", {{5, 0, 8, ""}}},
        {"header turned into a comment", {{5, 0, 0, ";"}}},
        {"header turned into an entry", {{5, 0, 7, "x = 1"}}},
        {"lines across two blocks deleted", {{2, 3, 42, ""}}},
        {"value changed", {{2, 7, 3, "three"}}},
        {"block pasted at the start", {{0, 0, 0, "[A]\nk = v\n"}}},
        {"everything deleted", {{0, 0, int(strlen(s_text)), ""}}},
        {"keystrokes", {{2, 7, 0, "x"}, {2, 8, 0, "y"}, {2, 8, 1, ""}}},
        {"syntax error line", {{4, 0, 0, "garbage"}}},
    };
    const QString original = doc->toPlainText();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The edits of a case build on each other, so a position refers to the text the previous
        // edit left: the keystrokes type x at column 7 and y at column 8, then delete that y.
        for (const Edit& e : c.edits)
            edit(e.line, e.column, e.removed, QString::fromLatin1(e.text));
        expectFreshParse();
        // Undoing until nothing is left works because fromString leaves no step of its own;
        // otherwise the sample would be undone too. It also avoids counting steps, since typed
        // characters may be merged into one. The cases share the document, so this is what gives
        // the next one its starting text.
        while (doc->isUndoAvailable())
            doc->undo();
        EXPECT_EQ(doc->toPlainText(), original);
        EXPECT_FALSE(doc->isModified());
        expectFreshParse();
    }
}

TEST_F(CodeDocumentTest, NestedChangesAreOneUndoStep)
{
    const QString original = doc->toPlainText();
    // Two changes are opened, one inside the other, with insertions on both levels. Ending the
    // inner one must leave the outer one open, since the undo step closes only with the last
    // endChange.
    doc->beginChange();
    doc->insertAfter(doc->nodeInBlock(doc->findBlockByNumber(1)), QStringLiteral("x = 1"), false);
    doc->beginChange();
    doc->insert(QStringLiteral("\n[Tail]"));
    doc->insertBefore(doc->nodeInBlock(doc->findBlockByNumber(1)), QStringLiteral("; first"), true);
    EXPECT_TRUE(doc->isCodeBeingChanged());
    doc->endChange();
    EXPECT_TRUE(doc->isCodeBeingChanged());
    // Inside the change the inserted lines are already parsed.
    EXPECT_NE(doc->nodeInBlock(doc->lastBlock()), nullptr);
    doc->endChange();
    EXPECT_FALSE(doc->isCodeBeingChanged());
    EXPECT_EQ(doc->findBlockByNumber(6).text(), QStringLiteral("x = 1"));
    expectFreshParse();
    doc->undo();
    EXPECT_EQ(doc->toPlainText(), original);
    // A single undo took back all three insertions and left no further step.
    EXPECT_FALSE(doc->isUndoAvailable());
    expectFreshParse();
}

TEST_F(CodeDocumentTest, KeystrokeParsesOneLine)
{
    // Loading the sample has already counted lines, so the counter is reset before each edit that
    // is measured.
    doc->parser.parsedLines = 0;
    edit(7, 3, 0, QStringLiteral("x"));
    EXPECT_EQ(doc->parser.parsedLines, 1);
    // A new header changes the parse context of the lines below it.
    doc->parser.parsedLines = 0;
    edit(4, 0, 0, QStringLiteral("[X]"));
    EXPECT_GT(doc->parser.parsedLines, 1);
}

// Asks for a new pass from the first line of every pass, as a parser whose document
// setting flips back and forth would.
class RestlessParser : public TestParser
{
public:
    // The new pass is requested while the current one is still running, and only from block 0, so
    // passes counts how often the parser was started from the top. The line itself is then parsed
    // as usual.
    KV::CodeNode* parseLine(const QString& text, const QTextBlock& block, KV::CodeNode* oldNode,
                            KV::CodeNode* preceding, KV::RootCode& root, KV::CodeParserSyntax* syntax) override
    {
        if (block.blockNumber() == 0) {
            ++passes;
            document->rehighlight();
        }
        return TestParser::parseLine(text, block, oldNode, preceding, root, syntax);
    }
    KV::CodeDocument* document = nullptr;
    int passes = 0;
};

TEST_F(CodeDocumentTest, PassesAParserKeepsAskingForEnd)
{
    RestlessParser restless;
    restless.document = doc;
    doc->setParser(&restless);
    // Setting the parser may already cause passes, so the count restarts here and covers
    // fromString alone. The lower bound shows that a request made during a pass is followed; the
    // upper one only that the document stops, not after how many passes.
    restless.passes = 0;
    doc->fromString(QStringLiteral("[A]\nx = 1\n"));
    EXPECT_GT(restless.passes, 1);
    EXPECT_LT(restless.passes, 50);
    // The restless parser is a local and is gone before TearDown releases the document, so the
    // document must get its own parser back first.
    doc->setParser(&doc->parser);
}

TEST_F(CodeDocumentTest, SyntaxMessagesAndCounts)
{
    edit(4, 0, 0, QStringLiteral("bad line"));
    auto* messages = doc->fileMessages();
    EXPECT_EQ(messages->count(KV::Message::Error), 1);
    EXPECT_EQ(messages->rowCount(), 1);
    // Messages carry the block number counted from 0, unlike marks, whose lines count from 1.
    EXPECT_EQ(messages->at(0, KV::Message::All).line, 4u);
    edit(4, 0, 8, QString());
    EXPECT_EQ(messages->count(KV::Message::All), 0);
    // Asking for a row that does not exist is allowed: the result is a message of type All, which
    // here serves as the mark of no message.
    EXPECT_EQ(messages->at(0, KV::Message::All).type, KV::Message::All);
}

// The rows a view is told of follow the messages: a mirror kept from the insert and remove
// signals alone ends up as the list itself, through edits all over a long document.
TEST_F(CodeDocumentTest, MessageRowsFollowTheirLines)
{
    QString text;
    for (int i = 0; i < 300; ++i)
        text += i % 3 ? QStringLiteral("k%1 = 1\n").arg(i) : QStringLiteral("bad %1\n").arg(i);
    doc->fromString(text);
    KV::Messages* messages = doc->fileMessages();
    // Finds the text through the message's current line number. A message whose number had not
    // been moved along with its line would show the text of another line.
    auto lineText = [&](int row) {
        return doc->findBlockByNumber(int(messages->at(unsigned(row), KV::Message::All).line)).text();
    };
    auto listed = [&] {
        QStringList out;
        for (int row = 0; row < messages->count(KV::Message::All); ++row)
            out << lineText(row);
        return out;
    };
    QStringList mirror = listed();
    ASSERT_EQ(mirror.size(), 100);
    // The text is read at the moment of the signal, so the new messages must already be in the
    // list with their right lines. The edits below add or delete whole lines only, so a text taken
    // here stays valid as long as its row exists.
    const QMetaObject::Connection inserted =
        QObject::connect(messages, &QAbstractItemModel::rowsInserted, [&](const QModelIndex&, int first, int last) {
        for (int row = first; row <= last; ++row) {
            ASSERT_LE(row, mirror.size());
            mirror.insert(row, lineText(row));
        }
    });
    // The signal comes before the rows go, and last is included in the range, hence the + 1 for
    // the end iterator.
    const QMetaObject::Connection removed = QObject::connect(messages, &QAbstractItemModel::rowsAboutToBeRemoved,
                     [&](const QModelIndex&, int first, int last) {
                         ASSERT_LT(last, mirror.size());
                         mirror.erase(mirror.begin() + first, mirror.begin() + last + 1);
                     });
    // The fixed seed gives the same edits on each run, so a failure can be repeated.
    QRandomGenerator random(7);
    for (int step = 0; step < 300; ++step) {
        // The last block is never chosen. Removing length() characters takes the line break with
        // the line, and the last block has no break after it that could be removed.
        const int line = int(random.bounded(doc->blockCount() - 1));
        switch (random.bounded(3)) {
        case 0:
            edit(line, 0, 0, QStringLiteral("bad x%1\n").arg(step));
            break;
        case 1:
            edit(line, 0, 0, QStringLiteral("k = %1\n").arg(step));
            break;
        default:
            edit(line, 0, doc->findBlockByNumber(line).length(), QString());
            break;
        }
    }
    EXPECT_EQ(mirror, listed());
    // Both lambdas hold references to locals of this test, while the message list lives on until
    // TearDown. They must be disconnected before the test returns.
    QObject::disconnect(inserted);
    QObject::disconnect(removed);
}

// Counts the calls by which the document reports that a mark's line has been deleted.
class TestMark : public KV::CodeMark
{
public:
    QIcon icon() const override { return QIcon(); }
    void removedFromEditor() override { ++removed; }
    int removed = 0;
};

TEST_F(CodeDocumentTest, MarksFollowTheirLinesAndReportDeletion)
{
    TestMark bookmark;
    TestMark breakpoint;
    EXPECT_FALSE(doc->addMark(&bookmark, 0));
    EXPECT_FALSE(doc->addMark(&bookmark, doc->blockCount() + 1));
    ASSERT_TRUE(doc->addMark(&bookmark, 8));
    ASSERT_TRUE(doc->addMark(&breakpoint, 3));
    EXPECT_EQ(bookmark.lineNumber(), 8);

    // Two lines at the top move the bookmark from 8 to 10 and the breakpoint from 3 to 5, which is
    // block 4. Deleting that block brings the bookmark back to 9.
    edit(0, 0, 0, QStringLiteral("; one more\n; and another\n"));
    EXPECT_EQ(doc->marksAt(10), QList<KV::CodeMark*>{&bookmark});
    EXPECT_TRUE(doc->marksAt(8).isEmpty());

    // Deleting the breakpoint's line (now line 5) tells it; the bookmark stays.
    const QTextBlock line = doc->findBlockByNumber(4);
    QTextCursor c(line);
    // length() includes the line break, so the block itself goes and not just its text.
    c.setPosition(line.position() + line.length(), QTextCursor::KeepAnchor);
    c.removeSelectedText();
    EXPECT_EQ(breakpoint.removed, 1);
    EXPECT_FALSE(doc->hasMark(&breakpoint));
    EXPECT_TRUE(doc->hasMark(&bookmark));
    EXPECT_EQ(doc->marksAt(9), QList<KV::CodeMark*>{&bookmark});
    // Only a deletion of the line is reported to the mark. A caller that takes the mark away
    // itself gets no call, so the count stays 0.
    doc->removeMark(&bookmark);
    EXPECT_FALSE(doc->hasMark(&bookmark));
    EXPECT_EQ(bookmark.removed, 0);
}

TEST_F(CodeDocumentTest, SearchAndReplaceInOnePass)
{
    const KV::RegExp exp(QStringLiteral("(\\w+) = (\\w+)"));
    QList<KV::ProjectFile::SearchResult> all = doc->search(exp, 8);
    // The sample has five entries. The captures leave out the whole match, and since \w stops at a
    // dot, "sprite = a.sff" matches only up to the a.
    ASSERT_EQ(all.size(), 5);
    EXPECT_EQ(all.at(0).line, 2u);
    EXPECT_EQ(all.at(0).captures, (QStringList{"name", "one"}));
    // A capture holding a placeholder is not substituted again.
    doc->replace({all.at(0)}, QStringLiteral("%2 = %1"));
    EXPECT_EQ(doc->findBlockByNumber(2).text(), QStringLiteral("one = name"));
    all = doc->search(KV::RegExp(QStringLiteral("(t\\w+)")), 8);
    // Only the first match is kept, "thor" in author. The expression has no second group, so %2
    // stays in the text as it is, while %1 becomes "thor".
    all.erase(all.begin() + 1, all.end());
    doc->replace(all, QStringLiteral("%2-%1"));
    EXPECT_EQ(doc->findBlockByNumber(3).text(), QStringLiteral("au%2-thor = two"));

    QTextCursor at(doc->findBlockByNumber(8));
    doc->setCursor(at);
    EXPECT_EQ(doc->search(KV::RegExp(QStringLiteral("name")), 2).value(0).line, 2u);
    EXPECT_TRUE(doc->search(KV::RegExp(QStringLiteral("name")), 2 | 4).value(0).line == 2u);
    EXPECT_TRUE(doc->search(KV::RegExp(QStringLiteral("sprite")), 0).isEmpty());
    EXPECT_EQ(doc->search(KV::RegExp(QStringLiteral("s\\w+")), 1).value(0).line, 7u);
}

TEST_F(CodeDocumentTest, AReplaceLeavesARangeThatNoLongerHoldsItsMatch)
{
    const QList<KV::ProjectFile::SearchResult> found = doc->search(KV::RegExp(QStringLiteral("= \\w+")), 8);
    ASSERT_GE(found.size(), 2);
    // Typed after the search: the first match's range now starts one character early.
    edit(int(found.at(0).line), found.at(0).start, 0, QStringLiteral("x"));
    const QString before = doc->toPlainText();
    doc->replace({found.at(0)}, QStringLiteral("= other"));
    EXPECT_EQ(doc->toPlainText(), before);
    doc->replace({found.at(1)}, QStringLiteral("= other"));
    EXPECT_TRUE(doc->findBlockByNumber(int(found.at(1).line)).text().endsWith(QStringLiteral("= other")))
        << "a range that still holds its match is replaced";
}

TEST_F(CodeDocumentTest, DestroyingTheDocumentDoesNotReportMarks)
{
    TestMark mark;
    auto* other = new TestDocument;
    other->fromString(QStringLiteral("[A]\nk = v\n"));
    other->addMark(&mark, 2);
    // The mark is still set when the document goes. A report at that point would be wrong, because
    // the line was not deleted by an edit.
    other->release();
    EXPECT_EQ(mark.removed, 0);
}

// ---- files ----

class CodeDocumentFileTest : public CodeDocumentTest
{
protected:
    void SetUp() override
    {
        CodeDocumentTest::SetUp();
        // A failed write is not retried.
        previousQuestion = KV::FileSystemArchive::setQuestion([](const QString&, const QString&) { return false; });
    }
    void TearDown() override
    {
        KV::FileSystemArchive::setQuestion(previousQuestion);
        CodeDocumentTest::TearDown();
    }

    // The file is closed when the function returns, so the bytes are on disk before the path is
    // used. The checks in the helpers are EXPECT because ASSERT cannot be used in a function that
    // returns a value.
    QString write(const QString& name, const QByteArray& bytes)
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }

    // Loads the bytes and saves them over the same file without an edit. Waiting is needed for an
    // asynchronous save, whose file may not be complete when toFile returns. The document keeps
    // the text and the file name, on which several tests build their next edit.
    QByteArray roundTrip(const QByteArray& bytes, unsigned flags)
    {
        const QString path = write(QStringLiteral("file.def"), bytes);
        KV::Archive& fs = *KV::FileSystemArchive::instance();
        EXPECT_TRUE(doc->fromFile(fs, path, 0, nullptr));
        EXPECT_TRUE(doc->toFile(fs, path, flags, nullptr));
        doc->waitForSave();
        EXPECT_TRUE(doc->lastSaveSucceeded());
        EXPECT_FALSE(doc->isModified());
        return KVTest::readFile(path);
    }

    static QByteArray crlf(QByteArray bytes)
    {
        // Existing pairs are first reduced to line feeds; otherwise "\r\n" would become "\r\r\n".
        return bytes.replace("\r\n", "\n").replace("\n", "\r\n");
    }

    QTemporaryDir dir;
    KV::FileSystemArchive::Question previousQuestion;
};

TEST_F(CodeDocumentFileTest, UneditedFilesComeBackByteIdentical)
{
    struct Case
    {
        const char* what;
        QByteArray bytes;
    };
    // A literal is split where a letter that is also a hex digit follows a hex escape, as in
    // "\xad" "a"; the escape would otherwise take the letter in.
    const Case cases[] = {
        {"UTF-8 with byte-order mark", KVTest::readFile(KVTest::fixturePath("font/TIMER.def"))},
        {"UTF-8 without byte-order mark", crlf("[Info]\r\nname = \"Jos\xc3\xa9 Mar\xc3\xad" "a\"\r\n")},
        {"Windows-1252 text", crlf(KVTest::readFile(KVTest::fixturePath("chars/ryuu/ryuu.cns")))},
        {"Windows-1252 names", crlf("[Info]\nname = \"Fran\xe7ois \xc9lo\xef" "se M\xfcller\"\nauthor = \"Se\xf1or\xa0Pe\xf1" "a\"\n")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // An empty fixture would come back equal and prove nothing.
        ASSERT_FALSE(c.bytes.isEmpty());
        EXPECT_EQ(roundTrip(c.bytes, 0), c.bytes);
        EXPECT_EQ(roundTrip(c.bytes, KV::ProjectFile::AsyncFlag), c.bytes);
    }
}

TEST_F(CodeDocumentFileTest, LineBreaksAreKeptAsRead)
{
    struct Case
    {
        const char* what;
        QByteArray bytes;
        // What the file is saved as after a line is added at the top.
        QByteArray edited;
    };
    // An unedited save keeps mixed breaks line by line, but an edited one writes a single kind:
    // with two line feeds against one CRLF, the CRLF becomes a line feed too. A last line without
    // a break stays without one.
    const Case cases[] = {
        {"line feeds", "[A]\nk = v\n\nx = 1", "; e\n[A]\nk = v\n\nx = 1"},
        {"CRLF", "[A]\r\nk = v\r\n", "; e\r\n[A]\r\nk = v\r\n"},
        {"carriage returns", "[A]\rk = v\r", "; e\r[A]\rk = v\r"},
        {"mixed, the most frequent after an edit", "[A]\nk = v\r\nx = 1\n", "; e\n[A]\nk = v\nx = 1\n"},
        {"no break: CRLF", "[A]", "; e\r\n[A]"},
    };
    KV::Archive& fs = *KV::FileSystemArchive::instance();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(roundTrip(c.bytes, 0), c.bytes);
        EXPECT_EQ(roundTrip(c.bytes, KV::ProjectFile::AsyncFlag), c.bytes);
        // Edits the text that the last roundTrip left loaded, so the order of these calls matters.
        edit(0, 0, 0, QStringLiteral("; e\n"));
        ASSERT_TRUE(doc->toFile(fs, doc->fileName(), 0, nullptr));
        EXPECT_EQ(KVTest::readFile(doc->fileName()), c.edited);
    }
    // New text is saved with CRLF.
    doc->fromString(QStringLiteral("[A]\nk = v"));
    const QString path = dir.filePath(QStringLiteral("new.def"));
    ASSERT_TRUE(doc->toFile(fs, path, 0, nullptr));
    EXPECT_EQ(KVTest::readFile(path), QByteArray("[A]\r\nk = v"));
}

// Bytes that form no character in the detected code page, and lines in another code page,
// come back unchanged; edited text in a code page is still saved in it.
TEST_F(CodeDocumentFileTest, BytesOutsideTheCodePageAreKept)
{
    const QByteArray gbk = "; \xd0\xc2\xb5\xc4\xd7\xb4\xcc\xac \xb9\xa5\xbb\xf7\xb7\xbd\xca\xbd\xb6\xa8\xd2\xe5\n"
                           "[State 200, \xb9\xa5\xbb\xf7]\ntype = ChangeState\n";
    struct Case
    {
        const char* what;
        QByteArray bytes;
    };
    // The last case passes a length because its bytes hold a NUL, at which a plain string would
    // end.
    const Case cases[] = {
        {"stray byte in UTF-8", "[Info]\nname = \"Jos\xc3\xa9\"\n; \xff\x80 end\n"},
        {"Latin-1 line in UTF-8", "; \xe6\x96\xb0\xe3\x81\x97\xe3\x81\x84\n[BG Tent\xe1" "culo1]\n"},
        {"UTF-8 mark and a stray byte", "\xef\xbb\xbf[A]\n; \xc3\n"},
        {"GBK with a lone lead byte", gbk + "; \xd0\n"},
        {"GBK with a Shift-JIS line", gbk + "; \x89\xb9\x82\xf0\x96\xc2\x82\xe7\x82\xb7\n"},
        {"GBK cut in a character", gbk + "; \xb9"},
        {"NUL and control bytes", QByteArray("[A]\nk = \x00\x1a\x7f\n", 13)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(roundTrip(c.bytes, 0), c.bytes);
        EXPECT_EQ(roundTrip(c.bytes, KV::ProjectFile::AsyncFlag), c.bytes);
    }

    // Called only to load the text. The character inserted next is saved as two bytes of the code
    // page, \xd0\xc2, while the lone \xd0 on the last line must still come out as one.
    roundTrip(gbk + "; \xd0\n", 0);
    edit(2, 0, 0, QStringLiteral("; \u65b0\n"));
    ASSERT_TRUE(doc->toFile(*KV::FileSystemArchive::instance(), doc->fileName(), 0, nullptr));
    EXPECT_EQ(KVTest::readFile(doc->fileName()), gbk.left(gbk.indexOf("type")) + "; \xd0\xc2\ntype = ChangeState\n; \xd0\n");
}

TEST_F(CodeDocumentFileTest, EditedAndUndoneIsCleanAndExact)
{
    const QByteArray bytes = crlf(KVTest::readFile(KVTest::fixturePath("chars/raptor/raptor.cmd")));
    const QString path = write(QStringLiteral("raptor.cmd"), bytes);
    ASSERT_TRUE(doc->fromFile(*KV::FileSystemArchive::instance(), path, 0, nullptr));
    const QString loaded = doc->toPlainText();
    edit(10, 0, 0, QStringLiteral("[Added]\nkey = 1\n"));
    edit(3, 2, 30, QString());
    EXPECT_TRUE(doc->isModified());
    while (doc->isUndoAvailable())
        doc->undo();
    EXPECT_EQ(doc->toPlainText(), loaded);
    EXPECT_FALSE(doc->isModified());
    expectFreshParse();
}

TEST_F(CodeDocumentFileTest, BadInputLoadsWithoutLoss)
{
    // The length of 21 carries the bytes past the NUL: 5 for the first line, 8 for the second and
    // 8 for the third. The three breaks give four blocks, so the NUL does not cut the text short.
    const QByteArray bytes("[A]\r\nk = \x00v\r\nj = \xff\xfe\r\n", 21);
    const QString path = write(QStringLiteral("bad.def"), bytes);
    ASSERT_TRUE(doc->fromFile(*KV::FileSystemArchive::instance(), path, 0, nullptr));
    EXPECT_EQ(doc->blockCount(), 4);
    EXPECT_TRUE(KV::TextCodecs::isValid(doc->codecId()));
    ASSERT_TRUE(doc->toFile(*KV::FileSystemArchive::instance(), path, 0, nullptr));
    EXPECT_EQ(KVTest::readFile(path), bytes);
    EXPECT_FALSE(doc->fromFile(*KV::FileSystemArchive::instance(), dir.filePath("missing.def"), 0, nullptr));
    // A failed load leaves the document with the file it had.
    EXPECT_EQ(doc->fileName(), path);
}

TEST_F(CodeDocumentFileTest, FolderThatVanishesDuringASaveKeepsTheDocumentModified)
{
    QDir(dir.path()).mkdir(QStringLiteral("sub"));
    const QString path = write(QStringLiteral("sub/file.def"), "[A]\r\n");
    KV::Archive& fs = *KV::FileSystemArchive::instance();
    ASSERT_TRUE(doc->fromFile(fs, path, 0, nullptr));
    edit(0, 0, 0, QStringLiteral("; edited\n"));
    // True means here only that the save has begun. Whether it worked is known after waitForSave,
    // from lastSaveSucceeded().
    ASSERT_TRUE(doc->toFile(fs, path, KV::ProjectFile::AsyncFlag, nullptr));
    EXPECT_TRUE(doc->title().isEmpty());
    ASSERT_TRUE(QDir(dir.filePath(QStringLiteral("sub"))).removeRecursively());
    doc->waitForSave();
    EXPECT_FALSE(doc->lastSaveSucceeded());
    EXPECT_TRUE(doc->isModified());
    EXPECT_EQ(doc->fileName(), path);
    EXPECT_TRUE(doc->toPlainText().startsWith(QStringLiteral("; edited\n[A]")));
    // The queued completion that arrives later changes nothing.
    QCoreApplication::processEvents();
    EXPECT_TRUE(doc->isModified());
}

TEST_F(CodeDocumentFileTest, AsyncSaveCompletesFromTheEventLoop)
{
    const QString path = write(QStringLiteral("a.def"), "[A]\r\n");
    KV::Archive& fs = *KV::FileSystemArchive::instance();
    ASSERT_TRUE(doc->fromFile(fs, path, 0, nullptr));
    edit(0, 0, 0, QStringLiteral("; x\n"));
    const int utf16 = KV::TextCodecs::index("UTF-16LE");
    ASSERT_TRUE(doc->toFile(fs, path, KV::ProjectFile::AsyncFlag, nullptr));
    // A codec change waits for the save, which was written in the old encoding.
    doc->setCodecId(utf16);
    EXPECT_EQ(doc->codecId(), utf16);
    // Completion arrives through the event loop, so events have to be processed. The limit of 100
    // rounds makes a save that never completes fail the test instead of hanging it.
    for (int i = 0; i < 100 && doc->isModified(); ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_FALSE(doc->isModified());
    EXPECT_EQ(doc->title(), QStringLiteral("a.def"));
    // One byte per character shows that the codec set after toFile had no effect on this save.
    EXPECT_EQ(KVTest::readFile(path), QByteArray("; x\r\n[A]\r\n"));
}

// The save writes the text of when it began: what is typed before it completes is not in
// the file, so it stays unsaved, with the bar of an unsaved change.
TEST_F(CodeDocumentFileTest, AnEditDuringAnAsyncSaveStaysUnsaved)
{
    const QString path = write(QStringLiteral("a.def"), "[A]\r\nk = v\r\n");
    KV::Archive& fs = *KV::FileSystemArchive::instance();
    ASSERT_TRUE(doc->fromFile(fs, path, 0, nullptr));
    edit(0, 0, 0, QStringLiteral("; x\n"));
    ASSERT_TRUE(doc->toFile(fs, path, KV::ProjectFile::AsyncFlag, nullptr));
    edit(2, 0, 0, QStringLiteral("; later\n"));
    doc->waitForSave();
    EXPECT_EQ(KVTest::readFile(path), QByteArray("; x\r\n[A]\r\nk = v\r\n"));
    EXPECT_TRUE(doc->isModified());
    const int saved = doc->savedRevision();
    // A block's revision tells the two kinds of change apart: negative for a line whose change is
    // in the file, above savedRevision() for one changed after the save began.
    EXPECT_LT(doc->findBlockByNumber(0).revision(), 0) << "saved change";
    EXPECT_GT(doc->findBlockByNumber(2).revision(), saved) << "unsaved change";
}

TEST_F(CodeDocumentFileTest, ReadOnlyTargetChangesNothing)
{
    const QString path = write(QStringLiteral("ro.def"), "[A]\r\n");
    KV::Archive& fs = *KV::FileSystemArchive::instance();
    ASSERT_TRUE(doc->fromFile(fs, path, 0, nullptr));
    edit(0, 0, 0, QStringLiteral("; x\n"));
    QFile::setPermissions(path, QFileDevice::ReadOwner);
    // Permission bits do not bind a process running as root, so the guard must be held before
    // isWritable can be expected to refuse. It stays in place until the test ends.
    const KVTest::OrdinaryUser user(dir.path());
    ASSERT_TRUE(user.held()) << user.failure();
    ASSERT_FALSE(fs.isWritable(path));
    EXPECT_FALSE(doc->toFile(fs, path, 0, nullptr));
    EXPECT_TRUE(doc->isModified());
    EXPECT_EQ(doc->fileName(), path);
}

} // namespace


namespace {

// Every text file of the fixtures and of the community corpus, in its own code page and
// line breaks, comes back from an unedited save as it was.
TEST_F(CodeDocumentFileTest, RealTextFilesComeBackByteIdentical)
{
    const QRegularExpression textFile(QStringLiteral("\\.(def|cns|cmd|air|st\\d*|txt|mode)$"),
                                      QRegularExpression::CaseInsensitiveOption);
    // Only the file's way through the document counts here, not its parse.
    for (const char* option : {KV::Names::highlightCode, KV::Names::parseCode, KV::Names::modelCode})
        doc->setOption(QLatin1String(option), false);
    int files = 0;
    for (const QString& root : {KVTest::fixturePath(QString()), KVTest::corpusPath(QString())}) {
        QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const QByteArray bytes = KVTest::readFile(path);
            // Files with a fitting suffix are still skipped when they begin with this signature.
            if (!textFile.match(path).hasMatch() || bytes.startsWith("ElecbyteAIB"))
                continue;
            ++files;
            SCOPED_TRACE(path.toStdString());
            EXPECT_EQ(roundTrip(bytes, 0), bytes);
            EXPECT_EQ(roundTrip(bytes, KV::ProjectFile::AsyncFlag), bytes);
        }
    }
    // Guards against folders that are missing or nearly empty, where the loop would pass without
    // having compared much.
    EXPECT_GT(files, 300);
}

} // namespace
