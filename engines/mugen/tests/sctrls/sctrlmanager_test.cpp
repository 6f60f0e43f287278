/*
 * Checks how SCtrlManager turns a folder of template files into a flat list model and hands out
 * the text of each. The manager is given no path: it finds the folder through the resource path of
 * the global interface, so a test has to publish an interface and write its files before it builds
 * the manager. The fixture does this with a temporary folder, and two tests publish a second
 * interface to point elsewhere. The list is a snapshot that lasts until update(), while the text
 * of a row depends on the file still being there.
 */
#include "sctrls/sctrlmanager.h"

#include "kv/code/textcodecs.h"
#include "support/nullinterface.h"
#include "support/kvtest.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Published while it lives, with a resource folder of the test's choice.
class ResourceInterface : public KVTest::NullInterface
{
public:
    // Publishing happens in the constructor, so the object that was built last is the one a
    // manager built after it sees.
    explicit ResourceInterface(const QString& folder) : m_folder(folder) { setGlobalInterface(this); }
    QString resourcePath() const override { return m_folder; }

private:
    QString m_folder;
};

// Collects the display texts in row order, so that a test can compare the whole list at once.
QStringList names(const SCtrlManager& manager)
{
    QStringList list;
    for (int row = 0; row < manager.rowCount(); ++row)
        list << manager.data(manager.index(row), Qt::DisplayRole).toString();
    return list;
}

class SCtrlManagerTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { KV::TextCodecs::initialize(); }

    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        ASSERT_TRUE(QDir().mkpath(folder()));
    }

    QString folder() const { return root.path() + QStringLiteral("/engines/mugen/sctrls"); }

    void write(const QString& name, const QByteArray& content = "[State 0, Null]\ntype = Null\n") const
    {
        QFile file(folder() + QLatin1Char('/') + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    QTemporaryDir root;
    // Declared after root, because members are initialised in order and this one takes its path
    // from root.
    ResourceInterface interface{root.path()};
};

TEST_F(SCtrlManagerTest, ListsTheShippedTemplatesAndReadsOne)
{
    ResourceInterface source(KVTest::sourcePath());
    SCtrlManager manager;
    const QString shipped = KVTest::sourcePath(QStringLiteral("engines/mugen/sctrls"));
    // Every file there is a template.
    EXPECT_EQ(manager.rowCount(), QDir(shipped).entryList(QDir::Files).size());
    const QStringList list = names(manager);
    EXPECT_EQ(list.first(), QStringLiteral("AfterImage"));
    EXPECT_TRUE(std::is_sorted(list.begin(), list.end()));
    const int hitDef = list.indexOf(QStringLiteral("HitDef"));
    ASSERT_GE(hitDef, 0);
    // A codec index of -1 leaves the choice of encoding to the manager.
    const QString text = manager.text(manager.index(hitDef), -1);
    EXPECT_TRUE(text.startsWith(QStringLiteral("[State "))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("type = HitDef"))) << text.toStdString();
}

TEST_F(SCtrlManagerTest, ListsOnlyLowerCaseSctrlFilesInNameOrder)
{
    // The names differ in one point each: "D.SCTRL" has the wrong case, "c.txt" another ending,
    // and "sctrl" no dot. "hit.def.sctrl" loses just its last ending. Upper case sorts first, as
    // 'B' is 66 and 'a' is 97.
    for (const char* name : {"a.sctrl", "B.sctrl", "c.txt", "D.SCTRL", "hit.def.sctrl", "sctrl"})
        write(QString::fromLatin1(name));
    // A folder with a matching name must not become a row.
    QDir().mkpath(folder() + QStringLiteral("/folder.sctrl"));
    SCtrlManager manager;
    EXPECT_EQ(names(manager), (QStringList{"B", "a", "hit.def"}));
    EXPECT_FALSE(manager.data(manager.index(0), Qt::EditRole).isValid());
    // There are three rows, 0 to 2, so row 3 is the first one past the end.
    EXPECT_FALSE(manager.data(manager.index(3), Qt::DisplayRole).isValid());
}

TEST_F(SCtrlManagerTest, MissingFolderGivesAnEmptyList)
{
    ResourceInterface nowhere(root.path() + QStringLiteral("/missing"));
    SCtrlManager manager;
    EXPECT_EQ(manager.rowCount(), 0);
    EXPECT_TRUE(manager.text(QModelIndex(), -1).isEmpty());
    EXPECT_TRUE(manager.text(manager.index(0), -1).isEmpty());
}

TEST_F(SCtrlManagerTest, DecodesWithTheGivenCodecOrDetects)
{
    // The same word in two encodings: byte E9 is the accented letter in Latin-1, while UTF-8
    // writes it as C3 A9. The second file starts with a byte order mark, which detection can go by
    // and which must not show up in the text.
    write(QStringLiteral("latin.sctrl"), "; caf\xE9\n");
    write(QStringLiteral("utf8.sctrl"), "\xEF\xBB\xBF; caf\xC3\xA9\n");
    SCtrlManager manager;
    const int latin1 = KV::TextCodecs::index("ISO-8859-1");
    ASSERT_TRUE(KV::TextCodecs::isValid(latin1));
    EXPECT_EQ(manager.text(manager.index(0), latin1), QStringLiteral("; caf\u00E9\n"));
    EXPECT_EQ(manager.text(manager.index(1), -1), QStringLiteral("; caf\u00E9\n"));
}

TEST_F(SCtrlManagerTest, UpdateRemovesAllRowsThenInsertsTheRest)
{
    for (const char* name : {"a.sctrl", "b.sctrl", "c.sctrl"})
        write(QString::fromLatin1(name));
    SCtrlManager manager;
    // Removals and insertions go into one list, so their order is checked along with their ranges.
    QStringList events;
    QObject::connect(&manager, &QAbstractItemModel::rowsRemoved, [&](const QModelIndex&, int first, int last) {
        events << QStringLiteral("removed %1-%2").arg(first).arg(last);
    });
    QObject::connect(&manager, &QAbstractItemModel::rowsInserted, [&](const QModelIndex&, int first, int last) {
        events << QStringLiteral("inserted %1-%2").arg(first).arg(last);
    });
    ASSERT_TRUE(QFile::remove(folder() + QStringLiteral("/b.sctrl")));
    // A template deleted before the list is read again has no text.
    EXPECT_TRUE(manager.text(manager.index(1), -1).isEmpty());
    manager.update();
    EXPECT_EQ(events, (QStringList{"removed 0-2", "inserted 0-1"}));
    EXPECT_EQ(names(manager), (QStringList{"a", "c"}));
}

} // namespace
