/*
 * Exercises the settings store through its value map: the defaults, the text form of typed values,
 * and saving to and loading from XML, including saves that fail or are killed and files that do
 * not parse. The store is one object shared by the whole process, so the fixture resets it before
 * and after a test. Tests edit the map directly, save into a temporary folder, then compare the
 * bytes on disk or load them back into a reset store.
 */
#include "managers/configmanager.h"
#include "managers/settingsxml.h"
#include "shell/names.h"
#include "support/killedsave.h"
#include "support/kvtest.h"
#include "support/messageboxcloser.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QRect>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

namespace {

class ConfigStore : public ::testing::Test
{
protected:
    // A fatal failure here makes the framework skip the test body, so no test runs against a
    // missing folder.
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        store->loadDefaults();
    }
    // The store outlives the fixture, so values set by one test would otherwise reach the next one
    // in the same process.
    void TearDown() override { store->loadDefaults(); }

    // Returns the path of a new file in the temporary folder. The file object closes on return,
    // which flushes the content, so callers can hand the path straight to the store. A folder
    // named in the argument must already exist.
    QString write(const QString& name, const QByteArray& content)
    {
        const QString path = folder.path() + QLatin1Char('/') + name;
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return path;
    }

    // Borrowed from the singleton and not deleted here.
    KVS::ConfigManager* store = KVS::ConfigManager::instance();
    QTemporaryDir folder;
};

TEST_F(ConfigStore, FreshStoreHoldsExactlyTheDefaults)
{
    const QMap<QString, QVariant>& values = store->values;
    // The exact count catches a default that was added or dropped without notice. The last test of
    // this fixture relies on the same number, so the two change together.
    EXPECT_EQ(values.size(), 69);
    const struct
    {
        const char* key;
        QVariant value;
    } samples[] = {
        {KVS::Names::actionListArea, 2}, {KVS::Names::language, QStringLiteral("en-us")},
        {KVS::Names::preset, QStringLiteral("Neo")}, {KVS::Names::iconset, QString()},
        {KVS::Names::onionOpacity, 1.0}, {KVS::Names::boxOpacity, 0.5}, {KVS::Names::backgroundX, -213},
        {KVS::Names::windowWidth, 580}, {KVS::Names::windowHeight, 750},
        {KVS::Names::fontName, QStringLiteral("Courier")}, {KVS::Names::confirmClose, true},
        {KVS::Names::canCloseEditor, false}, {KVS::Names::autosaveAsync, true}, {KVS::Names::undoLimit, 64},
        {KVS::Names::updateServer, QStringLiteral("https://korvane.orventa.org/")},
    };
    for (const auto& sample : samples) {
        const QString key = QString::fromLatin1(sample.key);
        ASSERT_TRUE(values.contains(key)) << sample.key;
        EXPECT_EQ(values.value(key), sample.value) << sample.key;
        // Comparing variants can convert between types, so a text "2" could pass for the number 2.
        // The separate type check rules that out.
        EXPECT_EQ(values.value(key).type(), sample.value.type()) << sample.key;
    }
    EXPECT_FALSE(values.value(QLatin1String(KVS::Names::initialized), false).toBool());
    // Reading with a fallback does not insert the key, so it must still be absent after the line
    // above.
    EXPECT_FALSE(values.contains(QLatin1String(KVS::Names::initialized)));
}

TEST_F(ConfigStore, ValueTexts)
{
    // The count of plain comma-separated numbers picks the type: three make a colour, four a
    // rectangle.
    EXPECT_EQ(KVS::ConfigManager::textValue(QStringLiteral("10,20,30")), QVariant(QColor(10, 20, 30)));
    EXPECT_EQ(KVS::ConfigManager::textValue(QStringLiteral("1,2,3,4")), QVariant(QRect(1, 2, 3, 4)));
    // Near misses stay text: blanks after the commas, a minus sign, two parts, a single number or
    // letters. It follows that a plain number read from a file arrives as a string and is
    // converted where it is used.
    for (const char* text : {"1, 2, 3", "-1,2,3", "1,2", "0", "abc"})
        EXPECT_EQ(KVS::ConfigManager::textValue(QString::fromLatin1(text)).type(), QVariant::String) << text;
    EXPECT_EQ(KVS::ConfigManager::valueText(QColor(10, 20, 30)), QStringLiteral("10,20,30"));
    EXPECT_EQ(KVS::ConfigManager::valueText(QRect(1, 2, 3, 4)), QStringLiteral("1,2,3,4"));
    // A whole-valued double loses its fraction in the text, so 1.0 and the integer 1 look alike in
    // the file.
    EXPECT_EQ(KVS::ConfigManager::valueText(1.0), QStringLiteral("1"));
    EXPECT_EQ(KVS::ConfigManager::valueText(0.5), QStringLiteral("0.5"));
    EXPECT_EQ(KVS::ConfigManager::valueText(true), QStringLiteral("true"));
}

TEST_F(ConfigStore, RoundTripSortedWithoutEngineKeys)
{
    // The two added keys are named to sort before and after the default ones, which lets the order
    // checks below look at both ends of the file.
    store->values[QStringLiteral("zz_colour")] = QColor(10, 20, 30);
    store->values[QStringLiteral("aa_rect")] = QRect(1, 2, 3, 4);
    store->values[QStringLiteral("mugen_stage_ground_state")] = 5;
    // The folder "sub" does not exist yet, so the save has to create it.
    const QString path = folder.path() + QStringLiteral("/sub/config.xml");
    ASSERT_TRUE(store->save(path));
    // Saving drops the engine's key from the map in memory too, not just from the file.
    EXPECT_FALSE(store->values.contains(QStringLiteral("mugen_stage_ground_state")));

    const QByteArray text = KVTest::readFile(path);
    EXPECT_FALSE(text.contains("mugen_"));
    EXPECT_TRUE(text.contains("<config name=\"aa_rect\" value=\"1,2,3,4\"/>"));
    EXPECT_TRUE(text.contains("<config name=\"zz_colour\" value=\"10,20,30\"/>"));
    EXPECT_TRUE(text.contains("<config name=\"onion_opacity\" value=\"1\"/>"));
    EXPECT_TRUE(text.contains("<config name=\"box_opacity\" value=\"0.5\"/>"));
    // Positions in the text stand for the order of the entries: the "aa" key precedes a default
    // one, and the "zz" key follows another.
    EXPECT_LT(text.indexOf("aa_rect"), text.indexOf(KVS::Names::actionListArea));
    EXPECT_LT(text.indexOf(KVS::Names::windowWidth), text.indexOf("zz_colour"));

    // Resetting before the load means the colour and rectangle checked below can come only from
    // the file.
    store->loadDefaults();
    ASSERT_TRUE(store->load(path));
    EXPECT_EQ(store->values.value(QStringLiteral("zz_colour")), QVariant(QColor(10, 20, 30)));
    EXPECT_EQ(store->values.value(QStringLiteral("aa_rect")), QVariant(QRect(1, 2, 3, 4)));
    EXPECT_EQ(store->values.value(QLatin1String(KVS::Names::windowWidth)).toInt(), 580);
    // The width was an integer before the save and is the text "580" now. Code that reads settings
    // must therefore convert them instead of testing the type.
    EXPECT_EQ(store->values.value(QLatin1String(KVS::Names::windowWidth)).type(), QVariant::String);
    EXPECT_TRUE(store->messages().isEmpty());
}

TEST_F(ConfigStore, EmptyStoreWritesAnEmptyRoot)
{
    // With no entries the root is written as a single self-closing element, and the save still
    // counts as a success.
    store->values.clear();
    const QString path = folder.path() + QStringLiteral("/empty.xml");
    ASSERT_TRUE(store->save(path));
    EXPECT_TRUE(KVTest::readFile(path).contains("<configuration/>"));
}

TEST_F(ConfigStore, SaveReplacesTheFileWhole)
{
    // The old content is far longer than the new. Writing over it in place without cutting it off
    // would leave a tail of x characters, which the search for eleven in a row would find.
    const QString path = write(QStringLiteral("config.xml"), QByteArray(100000, 'x'));
    ASSERT_TRUE(store->save(path));
    const QByteArray text = KVTest::readFile(path);
    EXPECT_FALSE(text.contains('x' + QByteArray(10, 'x')));
    EXPECT_TRUE(text.trimmed().endsWith("</configuration>"));
    // One file in the folder shows that no temporary file was left beside the target.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files).size(), 1);
}

// A save killed at points spread over its writes leaves the old file or the new one and
// nothing beside it; on a full disk it fails and keeps the old file, and the program's
// message at exit says which file and why.
TEST_F(ConfigStore, ASaveCutShortKeepsTheOldFileOrTheNewOne)
{
    const QString path = folder.path() + QStringLiteral("/config.xml");
    ASSERT_TRUE(store->save(path));
    // Makes the new content differ from the file already on disk, so the old and the new version
    // can be told apart after a kill.
    store->values[QLatin1String(KVS::Names::undoLimit)] = 7;
    const KVTest::KilledSave save{"options", path, [this, path] { return store->save(path); }};
    KVTest::expectKillsLeaveOldOrNew(save, 100);
    KVTest::expectFullDiskKeepsOld(save);

    const QByteArray old = KVTest::readFile(path);
    QString reason;
    {
        // Limits files to half the size of the existing one, so the write fails partway with
        // EFBIG. The block confines the limit object to this one save.
        KVTest::FileSizeLimit full(rlim_t(old.size() / 2));
        EXPECT_FALSE(store->save(path, &reason));
    }
    EXPECT_EQ(KVTest::readFile(path), old);
    // The reason handed back is the system's own error text, decoded from the local 8-bit
    // encoding.
    EXPECT_EQ(reason, QString::fromLocal8Bit(std::strerror(EFBIG)));
    // Has to exist before the message is shown, because the box would otherwise wait for a user.
    // It also collects the texts of the boxes it closes.
    MessageBoxCloser closer(QMessageBox::Ok);
    KVS::SettingsXml::showWriteError(path, reason, nullptr);
    ASSERT_EQ(closer.texts.size(), 1);
    EXPECT_TRUE(closer.texts.first().contains(path) && closer.texts.first().contains(reason))
        << closer.texts.first().toStdString();
}

TEST_F(ConfigStore, UnwritableTargetFails)
{
    // A regular file stands where the path needs a folder, so the target can be neither created
    // nor opened, whatever rights the user running the test has.
    const QString blocker = write(QStringLiteral("file"), "x");
    EXPECT_FALSE(store->save(blocker + QStringLiteral("/config.xml")));
}

TEST_F(ConfigStore, BrokenFileFallsBackToTheShippedCopyWithAMessage)
{
    // The shipped copy is "../Resources/config.xml" beside the current folder.
    QDir(folder.path()).mkpath(QStringLiteral("bin"));
    QDir(folder.path()).mkpath(QStringLiteral("Resources"));
    write(QStringLiteral("Resources/config.xml"),
          "<configuration><config name=\"preset\" value=\"Shipped\"/></configuration>");
    // The root element is left open, so parsing fails only after the language entry was read. That
    // entry must not survive: the checks below expect "en-us" and not "de".
    const QString broken =
        write(QStringLiteral("broken.xml"), "<configuration><config name=\"language\" value=\"de\"/>");
    const QString previous = QDir::currentPath();
    // The fallback path is relative, so the test has to change the working folder, which belongs
    // to the whole process. It is put back before the first check, so a failed assertion cannot
    // leave later tests in a folder about to be deleted.
    QDir::setCurrent(folder.path() + QStringLiteral("/bin"));
    const bool loaded = store->load(broken);
    QDir::setCurrent(previous);

    // A load that had to use the shipped copy still reports success; the message list is what
    // tells the caller that the requested file was broken.
    EXPECT_TRUE(loaded);
    EXPECT_EQ(store->values.value(QLatin1String(KVS::Names::preset)).toString(), QStringLiteral("Shipped"));
    EXPECT_EQ(store->values.value(QLatin1String(KVS::Names::language)).toString(), QStringLiteral("en-us"));
    ASSERT_FALSE(store->messages().isEmpty());
    EXPECT_TRUE(store->messages().first().startsWith(QStringLiteral("XML error '")));
}

TEST_F(ConfigStore, NothingReadableKeepsTheDefaults)
{
    QDir(folder.path()).mkpath(QStringLiteral("bin"));
    const QString broken = write(QStringLiteral("broken.xml"), "<configuration><config");
    const QString previous = QDir::currentPath();
    // This time no "Resources" folder lies beside "bin", so the fallback finds nothing either.
    QDir::setCurrent(folder.path() + QStringLiteral("/bin"));
    const bool loaded = store->load(broken);
    QDir::setCurrent(previous);
    EXPECT_FALSE(loaded);
    // A load that fails altogether leaves the defaults in place, neither emptied nor half
    // overwritten.
    EXPECT_EQ(store->values.size(), 69);
}

} // namespace
