// Completion in a real editor on engine documents: what each key press offers, the quotes
// it adds, and what choosing an entry writes.
#include "document/documenttest.h"
#include "nodes/mcommands.h"

#include "kv/codeeditor/codeeditor.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QStringListModel>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// Lets the tests read the completion mode that the document keeps for its derived classes.
class CompletingDocument : public DocumentTest::Document
{
public:
    explicit CompletingDocument(MCodeFile::FileType kind) : DocumentTest::Document(kind) {}
    int mode() const { return completionMode; }
};

// An editor on a document whose text marks the cursor with "|".
class EditorFixture
{
public:
    // The text must contain a "|": the first one is removed and its index becomes the cursor
    // position, so "a|" gives the text "a" with the cursor at 1. The parser and the command list
    // are in place before fromString(), so the text is read with both. The editor gets the
    // finished document last.
    EditorFixture(MCodeFile::FileType kind, const QString& marked, const QString& fileName = QString(),
                  MCodeFile* parser = nullptr)
        : doc(new CompletingDocument(kind))
    {
        if (parser)
            doc->setParser(parser);
        // A command file lists its commands through the list registered before its text.
        if (kind == MCodeFile::CommandFile) {
            commands = new MCommands(doc);
            doc->registerNodeFile(commands, KV::CodeNode::Group, MCommands::NodeIndex);
        }
        QString text = marked;
        const int at = text.indexOf(QLatin1Char('|'));
        text.remove(at, 1);
        doc->fromString(text);
        if (!fileName.isEmpty())
            doc->setFileName(fileName);
        editor.setDocument(doc);
        editor.resize(600, 400);
        editor.show();
        QTextCursor cursor(doc);
        cursor.setPosition(at);
        editor.setTextCursor(cursor);
        // The completer belongs to the editor; the fixture only borrows the pointer.
        completer = editor.findChild<QCompleter*>();
    }
    // Members are destroyed after this body, so the editor has to let go of the document here,
    // before the document is released. The command list was built on the document and is released
    // ahead of it.
    ~EditorFixture()
    {
        editor.setDocument(nullptr);
        if (commands)
            commands->release();
        doc->release();
    }

    // Keys go where a user's keys go: to the popup while it shows.
    void type(int key)
    {
        QWidget* target = completer->popup()->isVisible() ? static_cast<QWidget*>(completer->popup()) : &editor;
        // Characters lie below 0x80 and are sent as typed; Qt's codes for special keys, such as
        // Qt::Key_Backspace, lie far above and need the other overload.
        if (key < 0x80)
            QTest::keyClick(target, char(key));
        else
            QTest::keyClick(target, Qt::Key(key));
    }
    // The target is chosen anew for each character, because the popup may open or close between
    // two of them.
    void typeText(const char* text)
    {
        for (const char* c = text; *c; ++c)
            type(*c);
    }
    // The chosen entry, as the popup's activation hands it on; then the posted keys.
    void choose(const QString& entry)
    {
        emit completer->activated(entry);
        completer->popup()->hide();
        // Delivers the keys that the insertion posted. Without it line() and mode() would be read
        // before those keys had any effect.
        QCoreApplication::processEvents();
    }
    // Reads the completer's source model, so the list isn't narrowed by the prefix: with "an"
    // typed, "value" is still in it. Tests check the prefix separately.
    QStringList entries() const
    {
        const auto* model = qobject_cast<const QStringListModel*>(completer->model());
        return model ? model->stringList() : QStringList();
    }
    // The cursor's line with "|" at the cursor.
    QString line() const
    {
        const QTextCursor cursor = editor.textCursor();
        QString text = cursor.block().text();
        // The mark goes into a copy of the line; the document doesn't change.
        return text.insert(cursor.positionInBlock(), QLatin1Char('|'));
    }
    QString text() const { return doc->toPlainText(); }

    CompletingDocument* doc;
    MCommands* commands = nullptr;
    KV::CodeEditor editor;
    QCompleter* completer = nullptr;
};

// Both texts end in a line break, so a line appended to them stands on its own and belongs to the
// last controller's block.
const char* const stateBlocks = "[Statedef 200]\ntype = S\n\n[State 200, a]\ntype = ChangeState\nvalue = 0\n";
const char* const commandBlocks = "[Command]\nname = \"punch\"\ncommand = x\n\n[Command]\nname = \"kick\"\ncommand = a\n\n"
                                  "[Statedef -1]\n\n[State -1, a]\ntype = ChangeState\nvalue = 200\n";

// One key press and the state it must leave. The document is blocks followed directly by line, so
// the typed line is the last one, and only line may hold a "|".
struct Case
{
    // Becomes part of the test's name through caseName(). GoogleTest refuses duplicate names, so
    // rows of one table need different labels.
    const char* label;
    MCodeFile::FileType kind;
    const char* blocks;
    // The cursor's line with "|" at the cursor, the key typed there and the line after it.
    const char* line;
    // An int, because codes such as Qt::Key_Backspace don't fit in a char.
    int key;
    const char* after;
    // With NoCompletion the test stops after the popup check, so the prefix and the word lists of
    // such a row are left empty.
    int mode;
    const char* prefix;
    // Samples that must be in the list, not the whole of it; words that must be absent go into
    // unlisted.
    std::vector<const char*> listed;
    std::vector<const char*> unlisted;
};

class CompletionCases : public ::testing::TestWithParam<Case>
{
};

TEST_P(CompletionCases, KeyPressOffersTheFittingList)
{
    const Case& c = GetParam();
    EditorFixture f(c.kind, QLatin1String(c.blocks) + QLatin1String(c.line));
    f.type(c.key);
    EXPECT_EQ(QLatin1String(c.after), f.line());
    EXPECT_EQ(c.mode, f.doc->mode());
    // The mode and the popup must agree: the popup is visible exactly when a list is expected.
    EXPECT_EQ(c.mode != MCodeDocument::NoCompletion, f.completer->popup()->isVisible());
    if (c.mode == MCodeDocument::NoCompletion)
        return;
    EXPECT_EQ(QLatin1String(c.prefix), f.completer->completionPrefix());
    const QStringList entries = f.entries();
    for (const char* word : c.listed)
        EXPECT_TRUE(entries.contains(QLatin1String(word))) << word;
    for (const char* word : c.unlisted)
        EXPECT_FALSE(entries.contains(QLatin1String(word))) << word;
    // The order is checked by sorting a copy and comparing. Letter case is ignored, as an ordinary
    // comparison would put every capital letter before "anim".
    QStringList sorted = entries;
    std::sort(sorted.begin(), sorted.end(),
              [](const QString& a, const QString& b) { return QString::compare(a, b, Qt::CaseInsensitive) < 0; });
    EXPECT_EQ(sorted, entries);
}

const MCodeFile::FileType St = MCodeFile::StateFile;

// The rows come in pairs that mark where a list opens and where it doesn't. A parameter name needs
// two letters at the start of the line: "an" opens the list, "t" and an indented "tr" don't. Names
// already in the block are left out, so ctrl and type are missing while value is offered. A comma
// opens the redirected list after root or helper(2), but not inside ifelse(, after "animelem = 2"
// or in an interval. A space or "=" after command adds the quotes; Backspace brings the list back
// without them.
INSTANTIATE_TEST_SUITE_P(
    MCodeDocument, CompletionCases,
    ::testing::Values(
        Case{"parameter names", St, "[Statedef 200]\n\n[State 200, a]\ntype = ChangeState\nctrl = 1\n", "a|", 'n', "an|",
             MCodeDocument::ParamCompletion, "an", {"anim", "value"}, {"ctrl", "type"}},
        Case{"indented word", St, "[Statedef 200]\n\n[State 200, a]\n", "  t|", 'r', "  tr|", MCodeDocument::NoCompletion, "", {}, {}},
        Case{"one letter", St, "[Statedef 200]\n\n[State 200, a]\n", "|", 't', "t|", MCodeDocument::NoCompletion, "", {}, {}},
        Case{"header", St, stateBlocks, "|", '[', "[|", MCodeDocument::HeaderCompletion, "", {"State", "StateDef"}, {"ChangeState"}},
        Case{"header after blanks", St, stateBlocks, "  |", '[', "  [|", MCodeDocument::HeaderCompletion, "", {"State"}, {}},
        Case{"header after a word", St, stateBlocks, "x |", '[', "x [|", MCodeDocument::NoCompletion, "", {}, {}},
        Case{"unclosed numbered header", St, stateBlocks, "[StateDef |", '2', "[StateDef 2|", MCodeDocument::HeaderCompletion,
             "StateDef 2", {"State"}, {}},
        Case{"trigger name", St, stateBlocks, "trigger1 = t|", 'i', "trigger1 = ti|", MCodeDocument::TriggerCompletion, "ti",
             {"AnimElemTime", "Root", "PlayerId"}, {"ChangeState"}},
        Case{"trigger of one letter", St, stateBlocks, "trigger1 = |", 't', "trigger1 = t|", MCodeDocument::NoCompletion, "", {}, {}},
        Case{"after root", St, stateBlocks, "trigger1 = root|", ',', "trigger1 = root,|", MCodeDocument::RedirectCompletion, "",
             {"Alive"}, {"Root"}},
        Case{"after helper", St, stateBlocks, "trigger1 = helper(2),|", ' ', "trigger1 = helper(2), |",
             MCodeDocument::RedirectCompletion, "", {"Alive"}, {"Root"}},
        Case{"argument comma", St, stateBlocks, "trigger1 = ifelse(a,|", ' ', "trigger1 = ifelse(a, |", MCodeDocument::NoCompletion, "", {}, {}},
        Case{"operand comma", St, stateBlocks, "trigger1 = animelem = 2,|", ' ', "trigger1 = animelem = 2, |",
             MCodeDocument::NoCompletion, "", {}, {}},
        Case{"interval comma", St, stateBlocks, "trigger1 = time = [1,|", ' ', "trigger1 = time = [1, |", MCodeDocument::NoCompletion, "", {}, {}},
        Case{"constant", St, stateBlocks, "trigger1 = const|", '(', "trigger1 = const(|", MCodeDocument::ConstCompletion, "",
             {"data.life"}, {"Alive"}},
        Case{"type name", St, "[Statedef 200]\n\n[State 200, a]\n", "type = Ch|", 'a', "type = Cha|", MCodeDocument::TypeCompletion,
             "Cha", {"ChangeState", "Null", "VelSet", "Width"}, {"Statedef"}},
        Case{"command quotes", MCodeFile::CommandFile, commandBlocks, "trigger1 = command =|", ' ', "trigger1 = command = \"|\"",
             MCodeDocument::CommandCompletion, "", {"punch", "kick"}, {}},
        Case{"command quotes after equals", MCodeFile::CommandFile, commandBlocks, "trigger1 = command |", '=',
             "trigger1 = command = \"|\"", MCodeDocument::CommandCompletion, "", {"punch", "kick"}, {}},
        Case{"command without quotes on backspace", MCodeFile::CommandFile, commandBlocks, "trigger1 = command = x|",
             Qt::Key_Backspace, "trigger1 = command = |", MCodeDocument::CommandCompletion, "", {"punch"}, {}},
        Case{"string quotes", MCodeFile::CharFile, "[Info]\n", "name =|", ' ', "name = \"|\"", MCodeDocument::NoCompletion, "", {}, {}},
        Case{"version words", MCodeFile::CharFile, "[Info]\n", "mugenversion = |", '1', "mugenversion = 1|",
             MCodeDocument::ValueCompletion, "1", {"1.0", "1.1", "vel0.1.0"}, {}},
        Case{"window parameter", MCodeFile::StageFile, "[BGdef]\n\n[BG a]\ntype = normal\n", "wi|", 'n', "win|",
             MCodeDocument::ParamCompletion, "win", {"window", "windowdelta"}, {"type"}},
        Case{"comment", St, stateBlocks, "; trigger1 = t|", 'i', "; trigger1 = ti|", MCodeDocument::NoCompletion, "", {}, {}},
        Case{"header of a character file that holds its states", MCodeFile::CharFile,
             "[Files]\ncns = self.def\ncmd = self.def\n\n[Statedef 200]\ntype = S\n\n", "|", '[', "[|",
             MCodeDocument::HeaderCompletion, "", {"Info", "Files", "State", "StateDef", "Command"}, {"ChangeState"}}),
    [](const ::testing::TestParamInfo<Case>& info) { return DocumentTest::caseName(info.param.label); });

// Outside a project the file names are those of the document's own folder; a typed folder
// is found whatever its letter case.
TEST(MCodeDocumentCompletion, FileNamesOfTheDocumentsFolder)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The folder has to exist before the loop, since opening a file inside it would fail
    // otherwise.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("Sprites")));
    for (const char* name : {"kfm.sff", "Sprites/big.sff", "Sprites/small.sff"}) {
        QFile file(dir.filePath(QLatin1String(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // Only the folder part of this name matters to the test: kfm.def itself is never written to
    // disk.
    EditorFixture f(MCodeFile::CharFile, QStringLiteral("[Files]\nsprite = |"), dir.filePath(QStringLiteral("kfm.def")));
    f.type('s');
    EXPECT_EQ(MCodeDocument::ValueCompletion, f.doc->mode());
    // The typed "s" doesn't narrow the list, so kfm.sff is in it, and the folder is offered beside
    // the files.
    EXPECT_EQ(QStringList({QStringLiteral("kfm.sff"), QStringLiteral("Sprites")}), f.entries());
    // The slash moves the list on to the folder's content. The prefix keeps the typed "sprites/"
    // in lower case although the folder is "Sprites", and the entries are bare file names.
    f.typeText("prites/");
    EXPECT_EQ(QStringLiteral("sprites/"), f.completer->completionPrefix());
    EXPECT_EQ(QStringList({QStringLiteral("big.sff"), QStringLiteral("small.sff")}), f.entries());
}

// With no file name there is no folder to read. The value context is still recognised, so the mode
// is ValueCompletion with an empty list.
TEST(MCodeDocumentCompletion, FileNamesWithoutAFolderListNothing)
{
    EditorFixture f(MCodeFile::CharFile, QStringLiteral("[Files]\nsprite = |"));
    f.type('k');
    EXPECT_EQ(MCodeDocument::ValueCompletion, f.doc->mode());
    EXPECT_TRUE(f.entries().isEmpty());
}

// A descriptor of one state controller, "Probe", with the parameters `params`.
class ProbeDescriptor
{
public:
    // The parser is built from a file name, so the descriptor is written to a temporary folder
    // first. params is pasted into the block as raw XML and has to be well formed.
    explicit ProbeDescriptor(const QByteArray& params)
    {
        QFile file(dir.filePath(QStringLiteral("syntax.xml")));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("<syntax><file type=\"state\"><block type=\"State&gt;Probe\">" + params
                   + "</block></file></syntax>\n");
        // Closing writes out what is still buffered; the parser opens the file by name on the next
        // line and must find all of it.
        file.close();
        parser.reset(new MCodeFile(file.fileName()));
    }

    QTemporaryDir dir;
    // The editor fixture gets only the bare pointer, so the tests declare the descriptor first and
    // it is destroyed after the fixture.
    std::unique_ptr<MCodeFile> parser;
};

// A numbered parameter is offered by the numbers its block does not use yet.
TEST(MCodeDocumentCompletion, NumberedParameterOffersTheFreeNumbers)
{
    ProbeDescriptor probe("<param name=\"trigger*\" type=\"expb\"/><param name=\"value\" type=\"expi\"/>");
    EditorFixture f(St, QStringLiteral("[Statedef 1]\n[State 1, a]\ntype = Probe\ntrigger1 = 1\ntrigger3 = 1\ntr|"), QString(),
                    probe.parser.get());
    f.type('i');
    EXPECT_EQ(MCodeDocument::ParamCompletion, f.doc->mode());
    const QStringList entries = f.entries();
    // Numbers 1 and 3 are used in the block, which leaves 2 and 4 to 12, ten names in all; 13 is
    // the first number that must not be offered.
    for (int n = 1; n <= 13; ++n) {
        const QString name = QStringLiteral("trigger%1").arg(n);
        EXPECT_EQ(n != 1 && n != 3 && n != 13, entries.contains(name)) << n;
    }
    EXPECT_TRUE(entries.contains(QStringLiteral("value")));
    // The descriptor's pattern itself must not appear as an entry, only the names made from it.
    EXPECT_FALSE(entries.contains(QStringLiteral("trigger*")));
}

// Triggers are offered in the values the engine evaluates, and "ifloat3" (an integer and
// three floats) is none of them.
TEST(MCodeDocumentCompletion, TriggersOnlyInExpressionValues)
{
    ProbeDescriptor probe("<param name=\"value\" type=\"expi\"/><param name=\"pos\" type=\"ifloat3\"/>");
    // Both lines get the same key in the same kind of block, so only the declared type of the
    // parameter can make the difference.
    for (const char* line : {"value = t|", "pos = t|"}) {
        EditorFixture f(St, QStringLiteral("[Statedef 1]\n[State 1, a]\ntype = Probe\n") + QLatin1String(line),
                        QString(), probe.parser.get());
        f.type('i');
        const bool evaluated = QLatin1String(line).startsWith(QLatin1String("value"));
        EXPECT_EQ(evaluated ? MCodeDocument::TriggerCompletion : MCodeDocument::NoCompletion, f.doc->mode()) << line;
    }
}

// The list is built once per context: further letters only move the prefix.
TEST(MCodeDocumentCompletion, FurtherLettersKeepTheList)
{
    EditorFixture f(St, QLatin1String(stateBlocks) + QStringLiteral("trigger1 = t|"));
    f.type('i');
    const QAbstractItemModel* model = f.completer->model();
    // The spy starts once the list is open, so it counts only later rebuilds. Filling the model
    // again at "m" would reset it, and the count would no longer be 0.
    QSignalSpy resets(const_cast<QAbstractItemModel*>(model), &QAbstractItemModel::modelReset);
    f.type('m');
    EXPECT_EQ(QStringLiteral("tim"), f.completer->completionPrefix());
    EXPECT_EQ(0, resets.count());
    // The popup is visible, so type() sends Escape there; closing it must also bring the
    // document's mode back to NoCompletion.
    f.type(Qt::Key_Escape);
    EXPECT_EQ(MCodeDocument::NoCompletion, f.doc->mode());
}

// One completion from the key that opens the list to the text left behind. The entry is handed
// over as the chosen one without a check that the list contains it.
struct Insertion
{
    const char* label;
    // The document with "|" at the cursor, the key typed there and the entry chosen then.
    const char* text;
    char key;
    int mode;
    const char* entry;
    // The cursor's line afterwards, the whole text when it matters, and the mode the keys
    // posted by the insertion leave.
    const char* line;
    // Null skips the comparison of the whole text; it is given where the insertion writes lines
    // besides the cursor's own.
    const char* whole;
    int modeAfter;
    // Stands last and has a default, so rows for a state file can leave it out.
    MCodeFile::FileType kind = MCodeFile::StateFile;
};

class InsertionCases : public ::testing::TestWithParam<Insertion>
{
};

TEST_P(InsertionCases, ChosenEntryIsWrittenWithWhatFollowsIt)
{
    const Insertion& c = GetParam();
    EditorFixture f(c.kind, QLatin1String(c.text));
    f.type(c.key);
    // An assertion, because choosing an entry from the wrong list would make the checks after it
    // meaningless.
    ASSERT_EQ(c.mode, f.doc->mode());
    f.choose(QLatin1String(c.entry));
    EXPECT_EQ(QLatin1String(c.line), f.line());
    if (c.whole)
        EXPECT_EQ(QLatin1String(c.whole), f.text());
    EXPECT_EQ(c.modeAfter, f.doc->mode());
}

// What is added depends on the entry and on the text around it. "State" takes 200 from the
// Statedef above, closes the bracket and starts a "type = " line; a bracket already there isn't
// doubled. ChangeState gets its missing "value = " at the end of its own block, after trigger1 and
// before the next header. Abs and Const put the cursor between parentheses, and Const opens the
// list of constants. PlayerId ends with the cursor behind "(),", Root with ", " and a new list,
// and Target gets nothing.
INSTANTIATE_TEST_SUITE_P(
    MCodeDocument, InsertionCases,
    ::testing::Values(
        Insertion{"state header", "[Statedef 200]\ntype = S\n\n[St|", 'a', MCodeDocument::HeaderCompletion, "State",
                  "[State 200|]", "[Statedef 200]\ntype = S\n\n[State 200]\ntype = ", MCodeDocument::NoCompletion},
        Insertion{"statedef header", "[Statedef 200]\ntype = S\n\n[St|]", 'a', MCodeDocument::HeaderCompletion, "StateDef",
                  "[StateDef |]", nullptr, MCodeDocument::NoCompletion},
        Insertion{"type with required lines",
                  "[Statedef 200]\n\n[State 200, a]\ntype = Ch|\ntrigger1 = 1\n\n[State 200, b]\ntype = Null\n", 'a',
                  MCodeDocument::TypeCompletion, "ChangeState", "type = ChangeState|",
                  "[Statedef 200]\n\n[State 200, a]\ntype = ChangeState\ntrigger1 = 1\nvalue = \n\n[State 200, b]\ntype = Null\n",
                  MCodeDocument::NoCompletion},
        Insertion{"player id", "[Statedef 200]\n\n[State 200, a]\ntype = ChangeState\ntrigger1 = Pl|", 'a',
                  MCodeDocument::TriggerCompletion, "PlayerId", "trigger1 = PlayerId(),|", nullptr, MCodeDocument::NoCompletion},
        Insertion{"root", "[Statedef 200]\n\n[State 200, a]\ntype = ChangeState\ntrigger1 = Ro|", 'o',
                  MCodeDocument::TriggerCompletion, "Root", "trigger1 = Root, |", nullptr, MCodeDocument::RedirectCompletion},
        Insertion{"target", "[Statedef 200]\n\n[State 200, a]\ntype = ChangeState\ntrigger1 = Ta|", 'r',
                  MCodeDocument::TriggerCompletion, "Target", "trigger1 = Target|", nullptr, MCodeDocument::NoCompletion},
        Insertion{"trigger with arguments", "[Statedef 200]\n\n[State 200, a]\ntype = ChangeState\ntrigger1 = a|", 'b',
                  MCodeDocument::TriggerCompletion, "Abs", "trigger1 = Abs(|)", nullptr, MCodeDocument::NoCompletion},
        Insertion{"constant trigger", "[Statedef 200]\n\n[State 200, a]\ntype = ChangeState\ntrigger1 = Co|", 'n',
                  MCodeDocument::TriggerCompletion, "Const", "trigger1 = Const(|)", nullptr, MCodeDocument::ConstCompletion},
        Insertion{"parameter name", "[Statedef 200]\n\n[State 200, a]\ntype = ChangeState\nva|", 'l',
                  MCodeDocument::ParamCompletion, "value", "value = |", nullptr, MCodeDocument::NoCompletion},
        Insertion{"type in a character file that holds its states",
                  "[Files]\ncns = self.def\n\n[Statedef 200]\n\n[State 200, a]\ntype = Ch|\ntrigger1 = 1\n", 'a',
                  MCodeDocument::TypeCompletion, "ChangeState", "type = ChangeState|",
                  "[Files]\ncns = self.def\n\n[Statedef 200]\n\n[State 200, a]\ntype = ChangeState\ntrigger1 = 1\n"
                  "value = \n",
                  MCodeDocument::NoCompletion, MCodeFile::CharFile}),
    [](const ::testing::TestParamInfo<Insertion>& info) { return DocumentTest::caseName(info.param.label); });

// After Root the list of the triggers valid in its context is open.
TEST(MCodeDocumentCompletion, RootOpensTheRedirectedList)
{
    EditorFixture f(St, QLatin1String(stateBlocks) + QStringLiteral("trigger1 = Ro|"));
    f.type('o');
    f.choose(QStringLiteral("Root"));
    // choose() hides the popup before it delivers the posted keys, so a popup visible here was
    // opened by those keys and isn't the first list left over.
    EXPECT_TRUE(f.completer->popup()->isVisible());
    EXPECT_TRUE(f.entries().contains(QStringLiteral("Alive")));
    // The first list offered Root; its absence shows that the list was rebuilt for the redirected
    // context.
    EXPECT_FALSE(f.entries().contains(QStringLiteral("Root")));
}

} // namespace
