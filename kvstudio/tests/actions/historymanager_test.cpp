/*
 * Checks the recent-files history by driving a real menu: entries go in as path and name, come
 * back newest first from files() and names(), and show up as menu actions above a separator, "Open
 * all" and "Clear". The limit lives in the shared ConfigManager and the saved list in one
 * history.xml under its path, so the fixture resets both around each test. Where a dialog is
 * expected, a MessageBoxCloser has to be alive before the call that opens it. Saving and loading
 * are explicit calls, and a second manager on its own menu reads back what the first one wrote.
 */
#include "managers/configmanager.h"
#include "managers/historymanager.h"
#include "shell/names.h"
#include "support/messageboxcloser.h"

#include "support/kvtest.h"
#include "kv/widgets/menu.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class History : public ::testing::Test
{
protected:
    History() : history(&menu, nullptr)
    {
        // The members are built before this body runs, so history already exists when the file
        // goes. Tests that want stored entries call load() themselves.
        QFile::remove(historyPath());
        KVS::ConfigManager::instance()->values[QLatin1String(KVS::Names::maxHistory)] = 20;
    }
    ~History() override
    {
        // Both the file and the limit outlive the fixture. The limit test leaves -5 behind, which
        // would empty the history of a later user of the same configuration.
        QFile::remove(historyPath());
        KVS::ConfigManager::instance()->values[QLatin1String(KVS::Names::maxHistory)] = 20;
    }

    static QString historyPath() { return KVS::ConfigManager::path() + QStringLiteral("/history.xml"); }

    // A file that exists, named `name` in the temporary folder.
    QString existing(const QString& name)
    {
        // Opening for writing is enough to create an empty file; the QFile destructor closes it.
        const QString path = folder.path() + QLatin1Char('/') + name;
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        return path;
    }

    QStringList menuTexts() const
    {
        // Separators become "-" so that one list comparison covers the entries, their order and
        // the fixed items together.
        QStringList texts;
        for (QAction* action : menu.actions())
            texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
        return texts;
    }

    QTemporaryDir folder;
    KV::Menu menu;
    // Declared after menu because the constructor takes its address. Members are destroyed in
    // reverse order, so the menu is still there while the history goes away.
    KVS::HistoryManager history;
};

TEST_F(History, AddingMovesExistingEntriesAndNamesByCompleteBaseName)
{
    // An empty name is replaced by the file name without its last suffix only, so "my.char.def"
    // gives "my.char" and not "my". Each addition goes to the front.
    history.addEntry(QStringLiteral("/c/stage.def"), QString());
    history.addEntry(QStringLiteral("/c/my.char.def"), QString());
    history.addEntry(QStringLiteral("/c/kfm.def"), QStringLiteral("Kung Fu Man"));
    EXPECT_EQ(history.names(), (QStringList{QStringLiteral("Kung Fu Man"), QStringLiteral("my.char"),
                                            QStringLiteral("stage")}));

    // The path is known already, so the entry moves from last to first and takes the new name; the
    // count stays at three.
    history.addEntry(QStringLiteral("/c/stage.def"), QStringLiteral("Stage"));
    EXPECT_EQ(history.files(), (QStringList{QStringLiteral("/c/stage.def"), QStringLiteral("/c/kfm.def"),
                                            QStringLiteral("/c/my.char.def")}));
    EXPECT_EQ(history.names().first(), QStringLiteral("Stage"));

    history.addEntry(QStringLiteral("/C/stage.def"), QString());
    EXPECT_EQ(history.files().size(), 4) << "paths compare with letter case";

    // An action's text is name, tab, path; Qt menus show what follows a tab in the shortcut
    // column. The two stage entries differ by path as well as by name.
    EXPECT_EQ(menuTexts(), (QStringList{QStringLiteral("stage\t/C/stage.def"), QStringLiteral("Stage\t/c/stage.def"),
                                        QStringLiteral("Kung Fu Man\t/c/kfm.def"),
                                        QStringLiteral("my.char\t/c/my.char.def"), QStringLiteral("-"),
                                        QStringLiteral("Open all"), QStringLiteral("Clear")}));
    EXPECT_EQ(menu.actions().first()->toolTip(), QStringLiteral("/C/stage.def"));
}

TEST_F(History, TheLimitDropsTheOldestEntries)
{
    // Paths 0 to 19 fill the limit of 20 exactly. The next addition pushes out /p/0.def, which
    // leaves /p/1.def as the oldest.
    for (int i = 0; i < 20; ++i)
        history.addEntry(QStringLiteral("/p/%1.def").arg(i), QString());
    history.addEntry(QStringLiteral("/p/new.def"), QString());
    ASSERT_EQ(history.files().size(), 20);
    EXPECT_EQ(history.files().first(), QStringLiteral("/p/new.def"));
    EXPECT_EQ(history.files().last(), QStringLiteral("/p/1.def"));

    // A lower limit takes effect on update(). The 12 entries kept are new.def and then 19 down to
    // 9, which is 1 + 11.
    KVS::ConfigManager::instance()->values[QLatin1String(KVS::Names::maxHistory)] = 12;
    history.update();
    ASSERT_EQ(history.files().size(), 12);
    EXPECT_EQ(history.files().last(), QStringLiteral("/p/9.def"));

    // A negative limit behaves like zero and empties the list.
    KVS::ConfigManager::instance()->values[QLatin1String(KVS::Names::maxHistory)] = -5;
    history.update();
    EXPECT_TRUE(history.files().isEmpty());
}

TEST_F(History, UpdateAndRemoveEntries)
{
    history.addEntry(QStringLiteral("/a.def"), QStringLiteral("A"));
    history.addEntry(QStringLiteral("/b.def"), QStringLiteral("B"));
    // Renaming does not count as use: /a.def keeps its second place. A path that is not in the
    // list adds nothing.
    history.updateEntry(QStringLiteral("/a.def"), QStringLiteral("Renamed"));
    history.updateEntry(QStringLiteral("/absent.def"), QStringLiteral("X"));
    EXPECT_EQ(history.names(), (QStringList{QStringLiteral("B"), QStringLiteral("Renamed")}));
    // Index 5 is out of range with two entries and changes nothing, so index 0 afterwards still
    // means /b.def, the newest.
    history.removeEntry(5);
    history.removeEntry(0);
    EXPECT_EQ(history.files(), QStringList{QStringLiteral("/a.def")});
}

TEST_F(History, MissingFileAsksAndRemovesOnYes)
{
    const QString present = existing(QStringLiteral("kfm.def"));
    const QString gone = folder.path() + QStringLiteral("/gone.def");
    history.addEntry(gone, QString());
    history.addEntry(present, QString());
    QSignalSpy opened(&history, &KVS::HistoryManager::entryTriggered);

    // A file that exists is announced through entryTriggered with its path, and the call returns
    // true.
    EXPECT_TRUE(history.triggerEntry(present));
    ASSERT_EQ(opened.count(), 1);
    EXPECT_EQ(opened.at(0).at(0).toString(), present);
    {
        // "No" keeps the entry and still returns true. The block ends this closer's life before
        // the "Yes" closer is created, so the two never compete for a box.
        MessageBoxCloser no(QMessageBox::No);
        EXPECT_TRUE(history.triggerEntry(gone));
        ASSERT_EQ(no.titles.size(), 1);
        EXPECT_EQ(no.titles.at(0), QStringLiteral("File not found!"));
        EXPECT_EQ(no.texts.at(0), QStringLiteral("The file '%1' doesn't exists. Do you want to remove it from the "
                                                 "history?")
                                      .arg(gone));
        EXPECT_EQ(history.files().size(), 2);
    }
    // False tells the caller that the entry has been removed. No signal goes out for a missing
    // file, so the count stays at one.
    MessageBoxCloser yes(QMessageBox::Yes);
    EXPECT_FALSE(history.triggerEntry(gone));
    EXPECT_EQ(history.files(), QStringList{present});
    EXPECT_EQ(opened.count(), 1);
}

TEST_F(History, OpenAllKeepsTheOrderAndAsksOncePerMissingFile)
{
    const QString first = existing(QStringLiteral("first.def"));
    const QString second = existing(QStringLiteral("second.def"));
    const QString gone = folder.path() + QStringLiteral("/gone.def");
    // Added in reverse, which makes the list first, gone, second.
    history.addEntry(second, QString());
    history.addEntry(gone, QString());
    history.addEntry(first, QString());
    // The window adds every opened project again; while all open, that changes nothing.
    QObject::connect(&history, &KVS::HistoryManager::entryTriggered,
                     [this](const QString& file) { history.addEntry(file, QString()); });
    MessageBoxCloser yes(QMessageBox::Yes);
    QSignalSpy opened(&history, &KVS::HistoryManager::entryTriggered);
    // "Open all" is the last action but one however many entries there are: here 3 entries and 3
    // fixed items give index 4.
    menu.actions().at(menu.actions().size() - 2)->trigger();
    // One box for the missing file and one signal for each of the other two; answering "Yes" also
    // drops the missing entry.
    EXPECT_EQ(yes.titles.size(), 1);
    EXPECT_EQ(opened.count(), 2);
    EXPECT_EQ(history.files(), (QStringList{first, second}));
}

TEST_F(History, ClearLeavesTheFixedItems)
{
    history.addEntry(QStringLiteral("/a.def"), QString());
    QSignalSpy cleared(&history, &KVS::HistoryManager::cleared);
    // "Clear" is the last action. The separator stays even with no entries above it.
    menu.actions().last()->trigger();
    EXPECT_EQ(cleared.count(), 1);
    EXPECT_TRUE(history.files().isEmpty());
    EXPECT_EQ(menuTexts(), (QStringList{QStringLiteral("-"), QStringLiteral("Open all"), QStringLiteral("Clear")}));
    EXPECT_FALSE(QFile::exists(historyPath())) << "clearing writes nothing";
}

TEST_F(History, SavesNameThenFileAndLoadsAppending)
{
    history.addEntry(QStringLiteral("/old.def"), QStringLiteral("Old & \"quoted\""));
    history.addEntry(QStringLiteral("/new.def"), QString());
    // With the whole configuration folder gone, save() has to create it again before it can write.
    QDir(KVS::ConfigManager::path()).removeRecursively();
    ASSERT_TRUE(history.save());
    const QString written = QString::fromUtf8(KVTest::readFile(historyPath()));
    EXPECT_TRUE(written.startsWith(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>")));
    // The newest entry is written first and the name attribute comes before the file. The derived
    // name "new" is stored, and ampersand and quotes are escaped.
    EXPECT_TRUE(written.contains(QStringLiteral("<history>\n    <entry name=\"new\" file=\"/new.def\"/>\n    "
                                                "<entry name=\"Old &amp; &quot;quoted&quot;\" file=\"/old.def\"/>")))
        << written.toStdString();

    KV::Menu otherMenu;
    KVS::HistoryManager loaded(&otherMenu, nullptr);
    // An entry present before load() stays in front, and the file's entries follow in file order.
    // Putting each one at the front, as addEntry() does, would reverse them.
    loaded.addEntry(QStringLiteral("/kept.def"), QString());
    ASSERT_TRUE(loaded.load());
    EXPECT_EQ(loaded.files(), (QStringList{QStringLiteral("/kept.def"), QStringLiteral("/new.def"),
                                           QStringLiteral("/old.def")}));
    EXPECT_EQ(loaded.names().at(2), QStringLiteral("Old & \"quoted\""));
}

TEST_F(History, MalformedFileKeepsTheEntriesBeforeTheError)
{
    QDir().mkpath(KVS::ConfigManager::path());
    QFile file(historyPath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The unclosed element makes the parser fail at the closing history tag, after both entries
    // were read. The second has no name attribute and keeps an empty name, since load() does not
    // derive one from the path.
    file.write("<history><entry name=\"a\" file=\"/a.def\"/><entry file=\"/b.def\"/><broken></history>");
    file.close();
    MessageBoxCloser ok{QMessageBox::Ok};
    // The parse error is reported in a box, yet load() returns true.
    EXPECT_TRUE(history.load());
    EXPECT_EQ(ok.titles, QStringList{QStringLiteral("Error!")});
    EXPECT_EQ(history.files(), (QStringList{QStringLiteral("/a.def"), QStringLiteral("/b.def")}));
    EXPECT_EQ(history.names(), (QStringList{QStringLiteral("a"), QString()}));
    // Two entries and three fixed items.
    EXPECT_EQ(menu.actions().size(), 5);
}

// Closing saves every time: only a history that differs from what the file holds (or a file
// that could not be read whole) is written.
TEST_F(History, SavesOnlyAHistoryTheFileDoesNotHold)
{
    const QByteArray stored = "<history><entry name=\"a\" file=\"/a.def\"/></history>";
    const struct
    {
        const char* content; // nullptr: no file
        // Whether an entry is added between load() and save().
        bool addEntry;
        // Whether the file's bytes must differ after save().
        bool written;
    } cases[] = {
        {nullptr, false, false},
        {nullptr, true, true},
        {stored.constData(), false, false},
        {stored.constData(), true, true},
        {"<history><entry name=\"a\" file=\"/a.def\"/><broken></history>", false, true},
    };
    // The last case opens an error box inside load(), so the closer has to span the loop.
    MessageBoxCloser ok{QMessageBox::Ok};
    for (const auto& c : cases) {
        QFile::remove(historyPath());
        if (c.content) {
            QDir().mkpath(KVS::ConfigManager::path());
            QFile file(historyPath());
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(c.content);
        }
        KV::Menu caseMenu;
        KVS::HistoryManager loaded(&caseMenu, nullptr);
        loaded.load();
        if (c.addEntry)
            loaded.addEntry(QStringLiteral("/new.def"), QString());
        // True is also the result when there was nothing to write.
        ASSERT_TRUE(loaded.save());
        const QByteArray after = QFile::exists(historyPath()) ? KVTest::readFile(historyPath()) : QByteArray();
        // Changed bytes stand for a write. This works even for identical entries, because save()
        // adds an XML declaration and indentation that the stored text lacks. A missing file and a
        // null content both give an empty array, so they compare equal.
        EXPECT_EQ(after != QByteArray(c.content), c.written) << (c.content ? c.content : "no file") << c.addEntry;
        if (c.written)
            EXPECT_TRUE(after.contains(c.addEntry ? "/new.def" : "/a.def")) << after.toStdString();
    }
}

} // namespace
