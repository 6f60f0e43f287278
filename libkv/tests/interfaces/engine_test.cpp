/*
 * Checks how an engine model keeps its instances and options in an XML settings file, and how it
 * reports failures and row changes. The fixture points one shared test interface at a new settings
 * folder, and the engine under test takes its paths, fallback options and error messages through
 * that interface. Most tests prepare the folder or file first and then build an engine, because
 * building it already loads the settings. Results are then read from the model, from the bytes on
 * disk, or from the questions which the interface recorded.
 */
#include "support/kvtest.h"
#include "support/nullengine.h"
#include "interfaces/testinterface.h"

#include "kv/engineapi/engine.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QRect>
#include <QSignalSpy>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <gtest/gtest.h>

namespace {

// An engine with nothing but its settings.
class TestEngine : public KVTest::NullEngine
{
public:
    using NullEngine::NullEngine;

    QMap<QString, QString> parameterTemplates() const override { return {{QStringLiteral("Alone"), QStringLiteral("%0")}}; }
};

// Each test gets a settings folder that does not exist yet.
class EngineSettings : public ::testing::Test
{
protected:
    // Runs before each test, so no test sees the files, options or errors of an earlier one.
    void SetUp() override
    {
        // Static, because gtest builds a new fixture object for each test and a member would start
        // again at zero. The first test gets settings1/Korvane, the second settings2/Korvane.
        static int counter = 0;
        interface.settingsFolder =
            KVTest::homePath() + QStringLiteral("/settings%1/Korvane").arg(++counter);
        // The interface outlives the fixture, so leftovers must be dropped here; old questions
        // would otherwise be counted by errorTitles() and errorTexts().
        interface.options.clear();
        interface.questions.clear();
    }

    // The titles and texts of the errors told so far, each checked to be a critical
    // message with nothing but Ok.
    QStringList errorTitles() const { return errors(&KVTest::AskingInterface::Question::title); }
    QStringList errorTexts() const { return errors(&KVTest::AskingInterface::Question::text); }

    // Built from the current folder at each call, so it follows a test that changes
    // settingsFolder.
    QString settingsFile() const { return interface.settingsFolder + QStringLiteral("/test_config.xml"); }

    // Must run before the engine is built, since the tests expect the content right after
    // construction. A failed ASSERT leaves this helper but not the calling test.
    void writeSettings(const QByteArray& content) const
    {
        // The folder does not exist yet, and opening a file for writing does not create its parent
        // folders.
        QDir().mkpath(interface.settingsFolder);
        QFile file(settingsFile());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    // A reference to the shared instance, so whatever a test changes here stays changed until the
    // next SetUp().
    TestInterface& interface = TestInterface::instance();

private:
    // The member pointer picks the title or the text, so both getters share the same checks. These
    // are EXPECTs because a fatal ASSERT cannot be used in a function that returns a value.
    QStringList errors(QString KVTest::AskingInterface::Question::*part) const
    {
        QStringList parts;
        for (const KVTest::AskingInterface::Question& question : interface.questions) {
            EXPECT_EQ(question.severity, KV::Interface::Critical);
            EXPECT_EQ(question.buttons, unsigned(KV::Interface::Ok));
            parts << question.*part;
        }
        return parts;
    }
};

// An absent file counts as empty settings, not as an error, so load() still returns true.
TEST_F(EngineSettings, MissingFileLoadsEmptyAndFirstSaveCreatesTheFolder)
{
    TestEngine engine;
    EXPECT_EQ(engine.configFile(), settingsFile());
    EXPECT_EQ(engine.enginePath(), QStringLiteral("/engines/test"));
    EXPECT_TRUE(engine.load());
    EXPECT_EQ(engine.rowCount(), 0);
    EXPECT_TRUE(engine.options().isEmpty());
    // Loading must leave the disk untouched; the folder appears with the first save.
    EXPECT_FALSE(QDir(interface.settingsFolder).exists());
    EXPECT_TRUE(engine.save());
    EXPECT_TRUE(QFile::exists(settingsFile()));
}

TEST_F(EngineSettings, WritesAndReadsBackIdentically)
{
    {
        TestEngine engine;
        engine.add(QStringLiteral("Local"), QStringLiteral("/games/mugen.exe"), QStringLiteral("%0 %0"), QString());
        // The name holds characters that XML must escape: & is expected as &amp; and < as &lt; in
        // the file. The path checks that backslashes pass through unchanged.
        engine.add(QStringLiteral("Other & <more>"), QStringLiteral("C:\\m\\mugen.exe"), QStringLiteral("kfm kfm -s %0"),
                   QStringLiteral("/icons/other.png"));
        // Options are set in the order zoom, area, back, name but expected in the file sorted by
        // name, so the output does not depend on the order of the calls.
        engine.setOption(QStringLiteral("zoom"), 3);
        engine.setOption(QStringLiteral("area"), QRect(1, 2, 3, 4));
        // The alpha of 40 is not stored: the file gets 10,20,30, and the colour read back equals
        // the opaque QColor(10, 20, 30).
        engine.setOption(QStringLiteral("back"), QColor(10, 20, 30, 40));
        engine.setOption(QStringLiteral("name"), QStringLiteral("text"));
        ASSERT_TRUE(engine.save());
    }
    const QByteArray written = KVTest::readFile(settingsFile());
    // Compares the whole text, which fixes the indentation, the param order exe, icon, params, and
    // that an empty icon is still written.
    EXPECT_EQ(written.toStdString(),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
              "<configuration>\n"
              "    <engine name=\"Local\">\n"
              "        <param name=\"exe\" value=\"/games/mugen.exe\"/>\n"
              "        <param name=\"icon\" value=\"\"/>\n"
              "        <param name=\"params\" value=\"%0 %0\"/>\n"
              "    </engine>\n"
              "    <engine name=\"Other &amp; &lt;more&gt;\">\n"
              "        <param name=\"exe\" value=\"C:\\m\\mugen.exe\"/>\n"
              "        <param name=\"icon\" value=\"/icons/other.png\"/>\n"
              "        <param name=\"params\" value=\"kfm kfm -s %0\"/>\n"
              "    </engine>\n"
              "    <config name=\"area\" value=\"1,2,3,4\"/>\n"
              "    <config name=\"back\" value=\"10,20,30\"/>\n"
              "    <config name=\"name\" value=\"text\"/>\n"
              "    <config name=\"zoom\" value=\"3\"/>\n"
              "</configuration>\n");

    // A second engine, filled from the file alone; there is no explicit load() here.
    TestEngine engine;
    ASSERT_EQ(engine.rowCount(), 2);
    const KV::EngineInstances::Info& other = engine.instances().at(1);
    EXPECT_EQ(other.name, QStringLiteral("Other & <more>"));
    EXPECT_EQ(other.executable, QStringLiteral("C:\\m\\mugen.exe"));
    EXPECT_EQ(other.parameters, QStringLiteral("kfm kfm -s %0"));
    EXPECT_EQ(other.icon, QStringLiteral("/icons/other.png"));
    EXPECT_EQ(engine.option(QStringLiteral("area")), QVariant(QRect(1, 2, 3, 4)));
    EXPECT_EQ(engine.option(QStringLiteral("back")), QVariant(QColor(10, 20, 30)));
    // The number comes back as text, since the file keeps no type, so the comparison goes through
    // toString().
    EXPECT_EQ(engine.option(QStringLiteral("zoom")).toString(), QStringLiteral("3"));
    // Saving what was just loaded must give the same bytes, so a load and save without edits
    // leaves the file as it was.
    ASSERT_TRUE(engine.save());
    EXPECT_EQ(KVTest::readFile(settingsFile()), written);
}

// Only a value that is exactly the text of a colour or rectangle becomes one; every other
// text survives a load and a save unchanged.
TEST_F(EngineSettings, OptionValuesKeepTheirText)
{
    // The near misses stay strings. 300 and 256 exceed the colour limit of 255; 010 and the
    // leading space would be lost if written back from numbers; 99999999999 does not fit an int.
    // In 2147483647,0,5,5 each number fits, but the right edge, 2147483647 + 5 - 1, does not. Two
    // or five numbers match neither form.
    const std::pair<const char*, QVariant::Type> values[] = {
        {"10,20,30", QVariant::Color},   {"0,0,255", QVariant::Color},   {"300,20,30", QVariant::String},
        {"10,20,256", QVariant::String}, {"010,20,30", QVariant::String}, {" 1,2,3", QVariant::String},
        {"1,2,3,4", QVariant::Rect},     {"1,2,3,99999999999", QVariant::String},
        {"2147483647,0,5,5", QVariant::String},
        {"1,2", QVariant::String},       {"1,2,3,4,5", QVariant::String}, {"", QVariant::String}};
    QByteArray content = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<configuration>\n";
    int key = 0;
    // Keys are padded to two digits, k00 to k11, so that sorting by name keeps the table's order.
    // Without padding k10 would come before k2 and the saved file would differ from the input.
    for (const auto& value : values)
        content += QStringLiteral("    <config name=\"k%1\" value=\"%2\"/>\n").arg(key++, 2, 10, QLatin1Char('0'))
                       .arg(QLatin1String(value.first)).toUtf8();
    content += "</configuration>\n";
    writeSettings(content);

    TestEngine engine;
    key = 0;
    for (const auto& value : values) {
        const QString name = QStringLiteral("k%1").arg(key++, 2, 10, QLatin1Char('0'));
        EXPECT_EQ(engine.option(name).type(), value.second) << value.first;
    }
    // The saved file must equal the handwritten one, which covers the values turned into colours
    // and rectangles as well as the plain strings.
    ASSERT_TRUE(engine.save());
    EXPECT_EQ(KVTest::readFile(settingsFile()).toStdString(), content.toStdString());
}

// The configuration export wraps each engine's block in an element of its own; the import
// reads one block and leaves the reader after it.
TEST_F(EngineSettings, OneBlockInsideALargerDocument)
{
    QByteArray document;
    {
        TestEngine engine;
        engine.add(QStringLiteral("A"), QStringLiteral("a.exe"), QString(), QString());
        engine.setOption(QStringLiteral("k"), QStringLiteral("v"));
        QXmlStreamWriter writer(&document);
        writer.writeStartElement(QStringLiteral("export"));
        writer.writeStartElement(QStringLiteral("engine"));
        writer.writeAttribute(QStringLiteral("name"), QStringLiteral("test"));
        // Writes the configuration element into the element that is open at this point; the writer
        // stays with the caller, who closes the outer elements.
        engine.save(&writer);
        writer.writeEndElement();
        writer.writeEmptyElement(QStringLiteral("after"));
        writer.writeEndElement();
        engine.clear();
    }
    QXmlStreamReader reader(document);
    // load() is handed a reader that stands on the configuration start tag. The atEnd() test ends
    // the loop if the tag is absent or the XML is broken.
    while (!reader.atEnd() && !(reader.isStartElement() && reader.name() == QLatin1String("configuration")))
        reader.readNext();
    TestEngine engine;
    // This row must be gone after the load, which shows that a block replaces the instances
    // instead of adding to them.
    engine.add(QStringLiteral("replaced"), QString(), QString(), QString());
    ASSERT_TRUE(engine.load(&reader));
    ASSERT_EQ(engine.rowCount(), 1);
    EXPECT_EQ(engine.instances().at(0).executable, QStringLiteral("a.exe"));
    EXPECT_EQ(engine.option(QStringLiteral("k")).toString(), QStringLiteral("v"));
    // The reader is left on the block's own end tag. The writer added no whitespace, so one
    // readNext() reaches the end tag of the surrounding engine element and a caller can go on from
    // there.
    EXPECT_TRUE(reader.isEndElement());
    EXPECT_EQ(reader.name(), QLatin1String("configuration"));
    reader.readNext();
    EXPECT_EQ(reader.name(), QLatin1String("engine"));
    engine.clear();
}

// A param inside the unknown extra element still counts, so A gets the executable e. The param
// colour is skipped, Engine with a capital is not an engine, and B without params is kept with
// empty fields.
TEST_F(EngineSettings, ParamsInAnyOrderAndUnknownOnesIgnored)
{
    writeSettings("<configuration>"
                  "<engine name=\"A\"><param name=\"params\" value=\"p\"/><extra><param name=\"exe\" value=\"e\"/></extra>"
                  "<param name=\"colour\" value=\"x\"/><param name=\"icon\" value=\"i\"/></engine>"
                  "<Engine name=\"ignored\"/><engine name=\"B\"/>"
                  "</configuration>");
    TestEngine engine;
    ASSERT_EQ(engine.rowCount(), 2);
    const KV::EngineInstances::Info& a = engine.instances().at(0);
    EXPECT_EQ(a.name, QStringLiteral("A"));
    EXPECT_EQ(a.parameters, QStringLiteral("p"));
    EXPECT_EQ(a.executable, QStringLiteral("e"));
    EXPECT_EQ(a.icon, QStringLiteral("i"));
    EXPECT_EQ(engine.instances().at(1).name, QStringLiteral("B"));
    EXPECT_TRUE(engine.instances().at(1).executable.isEmpty());
}

// The text breaks off inside engine B on its fourth line. A and the option k come before that
// point and are kept; the unfinished B is not added.
TEST_F(EngineSettings, MalformedFileKeepsWhatWasReadAndSaysWhere)
{
    writeSettings("<configuration>\n<engine name=\"A\"><param name=\"exe\" value=\"e\"/></engine>\n"
                  "<config name=\"k\" value=\"v\"/>\n<engine name=\"B\"><param name=\"exe\"");
    TestEngine engine;
    // One error is already there, told while the engine was built.
    const QStringList texts = errorTexts();
    ASSERT_EQ(texts.size(), 1);
    EXPECT_EQ(errorTitles().at(0), QStringLiteral("Error!"));
    EXPECT_TRUE(texts.at(0).startsWith(QStringLiteral("XML error '"))) << texts.at(0).toStdString();
    EXPECT_TRUE(texts.at(0).contains(QStringLiteral("at line, 4"))) << texts.at(0).toStdString();
    ASSERT_EQ(engine.rowCount(), 1);
    EXPECT_EQ(engine.instances().at(0).executable, QStringLiteral("e"));
    EXPECT_EQ(engine.option(QStringLiteral("k")).toString(), QStringLiteral("v"));
    // Loading again meets the same broken text, so the failure also shows in the return value.
    EXPECT_FALSE(engine.load());
}

// A folder at the file's path makes opening fail both for reading and for writing.
TEST_F(EngineSettings, UnreadableFileIsReported)
{
    QDir().mkpath(settingsFile()); // a folder where the file should be
    TestEngine engine;
    EXPECT_EQ(engine.rowCount(), 0);
    EXPECT_FALSE(engine.load());
    // Two errors: one from building the engine and one from the explicit load().
    ASSERT_EQ(errorTitles().size(), 2);
    EXPECT_EQ(errorTitles().at(0), QStringLiteral("Configuration error!"));
    EXPECT_EQ(errorTexts().at(0), QStringLiteral("Can't open engine configuration from '%1'!").arg(settingsFile()));
    EXPECT_FALSE(engine.save());
    // The failed save adds its own message after the two from loading, so it is the last one.
    EXPECT_EQ(errorTexts().last(), QStringLiteral("Can't save engine configuration to '%1'!").arg(settingsFile()));
    QDir(settingsFile()).removeRecursively();
}

TEST_F(EngineSettings, UnwritableFolderIsReported)
{
    // A plain file takes the place of the settings folder, so neither the folder nor a file below
    // it can be created.
    interface.settingsFolder = KVTest::homePath() + QStringLiteral("/plain-file");
    {
        QFile file(interface.settingsFolder);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    TestEngine engine;
    engine.add(QStringLiteral("A"), QString(), QString(), QString());
    EXPECT_FALSE(engine.save());
    // value(0) gives an empty string when no error was recorded, so the check fails instead of
    // reading past the list.
    EXPECT_EQ(errorTitles().value(0), QStringLiteral("Configuration error!"));
}

// The lookup order is the engine's own option, then the interface's, then the default passed in.
// Setting an option on the engine must leave the interface's value alone.
TEST_F(EngineSettings, EngineOptionsComeBeforeTheProgramsOptions)
{
    interface.options.insert(QStringLiteral("shared"), QStringLiteral("program"));
    TestEngine engine;
    EXPECT_EQ(engine.option(QStringLiteral("shared"), 1).toString(), QStringLiteral("program"));
    EXPECT_EQ(engine.option(QStringLiteral("absent"), 7).toInt(), 7);
    engine.setOption(QStringLiteral("shared"), QStringLiteral("engine"));
    EXPECT_EQ(engine.option(QStringLiteral("shared"), 1).toString(), QStringLiteral("engine"));
    EXPECT_EQ(interface.options.value(QStringLiteral("shared")).toString(), QStringLiteral("program"));
}

// Checks both the resulting order and the number of signals, since a call that changes nothing
// must not notify views.
TEST_F(EngineSettings, InstanceRowsFollowTheList)
{
    TestEngine engine;
    QSignalSpy inserted(&engine, &QAbstractItemModel::rowsInserted);
    QSignalSpy changed(&engine, &QAbstractItemModel::dataChanged);
    QSignalSpy moved(&engine, &QAbstractItemModel::rowsMoved);
    QSignalSpy removed(&engine, &QAbstractItemModel::rowsRemoved);
    // Reads the rows through data() as a view would, joined with spaces, for example "A b C".
    const auto names = [&] {
        QStringList result;
        for (int row = 0; row < engine.rowCount(); ++row)
            result << engine.data(engine.index(row), Qt::DisplayRole).toString();
        return result.join(QLatin1Char(' '));
    };

    for (const char* name : {"A", "B", "C"})
        engine.add(QLatin1String(name), QString(), QString(), QString());
    EXPECT_EQ(inserted.size(), 3);
    engine.edit(1, QStringLiteral("b"), QStringLiteral("exe"), QStringLiteral("%0"), QString());
    // Rows are 0 to 2, so row 3 is ignored and dataChanged stays at one.
    engine.edit(3, QStringLiteral("x"), QString(), QString(), QString());
    EXPECT_EQ(changed.size(), 1);
    EXPECT_EQ(names(), QStringLiteral("A b C"));

    // The second argument is the row where the item ends up: moving row 2 to 1 turns A b C into A
    // C b.
    engine.move(2, 1);
    EXPECT_EQ(names(), QStringLiteral("A C b"));
    engine.move(0, 1);
    EXPECT_EQ(names(), QStringLiteral("C A b"));
    // Target 3 is out of range and 1 to 1 is no move, so the count stays at two.
    engine.move(0, 3);
    engine.move(1, 1);
    EXPECT_EQ(moved.size(), 2);

    engine.remove(5);
    engine.remove(0);
    EXPECT_EQ(names(), QStringLiteral("A b"));
    // The first clear() takes both remaining rows in one signal and the second finds nothing. With
    // remove(0) that makes two; remove(5) was ignored.
    engine.clear();
    engine.clear();
    EXPECT_EQ(removed.size(), 2);
    EXPECT_EQ(engine.rowCount(), 0);
    EXPECT_FALSE(engine.data(engine.index(0), Qt::DisplayRole).isValid());
}

// The two images differ in size, so the size of the returned pixmap tells which file was used.
TEST_F(EngineSettings, InstanceIconFallsBackToTheEngines)
{
    const QString engineIcon = interface.resourceFolder + QStringLiteral("/engines/test/icon.png");
    const QString ownIcon = KVTest::homePath() + QStringLiteral("/own.png");
    // QImage::save() does not create folders, so the engine's resource folder is made first.
    QDir().mkpath(QFileInfo(engineIcon).absolutePath());
    QImage small(16, 16, QImage::Format_ARGB32);
    small.fill(Qt::red);
    ASSERT_TRUE(small.save(engineIcon));
    QImage large(32, 32, QImage::Format_ARGB32);
    large.fill(Qt::blue);
    ASSERT_TRUE(large.save(ownIcon));

    TestEngine engine;
    EXPECT_EQ(engine.resourcePath(), interface.resourceFolder + QStringLiteral("/engines/test"));
    engine.add(QStringLiteral("plain"), QString(), QString(), QString());
    engine.add(QStringLiteral("own"), QString(), QString(), ownIcon);
    const QIcon plain = qvariant_cast<QIcon>(engine.data(engine.index(0), Qt::DecorationRole));
    const QIcon own = qvariant_cast<QIcon>(engine.data(engine.index(1), Qt::DecorationRole));
    // QIcon does not scale a pixmap up, so asking for 64 gives the image's real size: 16 for the
    // engine's icon, 32 for the instance's own.
    EXPECT_EQ(plain.pixmap(64).size(), QSize(16, 16));
    EXPECT_EQ(own.pixmap(64).size(), QSize(32, 32));
    EXPECT_FALSE(engine.data(engine.index(0), Qt::ToolTipRole).isValid());
    engine.clear();
}

} // namespace
