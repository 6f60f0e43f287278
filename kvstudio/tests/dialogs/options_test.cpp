/*
 * Tests the options dialog against the shared ConfigManager store. loadConfig() carries values
 * from the store to the widgets and saveConfig() carries them back, while loadKVC() and saveKVC()
 * exchange settings with an XML file. The fixture resets the store before each test, and the tests
 * then set single keys, let the dialog work and compare both sides. Presets, the page list and the
 * version line of the about dialog are covered too.
 */
#include "dialogs/resourcefolder.h"

#include "dialogs/aboutdlg.h"
#include "managers/configmanager.h"
#include "dialogs/eoptions.h"
#include "shell/names.h"

#include "kv/core/names.h"
#include "support/kvtest.h"
#include "support/messageboxcloser.h"
#include "kv/code/textcodecs.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFontComboBox>
#include <QLabel>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class Options : public ::testing::Test
{
protected:
    // The codec table has to be filled before a test asks for an index, a name or the count; once
    // for the suite is enough.
    static void SetUpTestSuite() { KV::TextCodecs::initialize(); }

    // The store is a singleton that outlives each test, so without this a test would see the
    // values left by the one before.
    void SetUp() override { store->loadDefaults(); }

    // Gives null when no child has both this name and this type, so a misspelt name crashes the
    // test at the first use.
    template<typename Widget>
    Widget* widget(EOptions& dialog, const char* name)
    {
        return dialog.findChild<Widget*>(QLatin1String(name));
    }

    // operator[] inserts an invalid QVariant for a missing key. To find out whether a key exists,
    // use store->values.contains() instead.
    QVariant& value(const char* key) { return store->values[QLatin1String(key)]; }

    KVS::ConfigManager* store = KVS::ConfigManager::instance();
};

TEST_F(Options, DefaultCodecIndexFromTheStoredCodePage)
{
    const int utf8 = KV::TextCodecs::index("UTF-8");
    // Index 0 is also the answer for unknown names, so UTF-8 has to lie above it for the rows
    // below to prove a match.
    ASSERT_GT(utf8, 0);
    const struct
    {
        // The store may hold a number, a number as text or a codec name. "12" gives index 12,
        // names match in either case, and an unknown name falls back to 0.
        QVariant stored;
        int index;
    } cases[] = {
        {QStringLiteral("system"), 0}, {0, 0}, {QStringLiteral("12"), 12}, {QStringLiteral("UTF-8"), utf8},
        {QStringLiteral("utf-8"), utf8}, {QStringLiteral("no such codec"), 0}, {QStringLiteral("System"), 0},
    };
    for (const auto& row : cases) {
        value(KVS::Names::defaultCodepage) = row.stored;
        EXPECT_EQ(EOptions::defaultCodecIndex(), row.index) << row.stored.toString().toStdString();
    }
}

TEST_F(Options, ApplyStoresWhatTheWidgetsShow)
{
    value(KV::Names::cacheType) = 2;
    value(KVS::Names::onionOpacity) = 0.37;
    // Opacities are stored as fractions and shown as whole percent: 0.999 shows as 100 and is
    // saved as 1.0.
    value(KVS::Names::boxOpacity) = 0.999;
    // 3 leads to the "bkNone" button, for which 0 is saved, so this value does not survive a load
    // and save.
    value(KVS::Names::backgroundType) = 3;
    value(KVS::Names::crosshairType) = 2;
    // Shown as index 0 and written back by name, as "system".
    value(KVS::Names::defaultCodepage) = QStringLiteral("0");
    value(KVS::Names::undoLimit) = 100;
    // Set to true here, but saveConfig() stores false.
    value(KVS::Names::nativePainting) = true;
    EOptions dialog(nullptr);
    // Fills the widgets from the store; saveConfig() below reads the widgets, so it must not come
    // first.
    dialog.loadConfig();
    EXPECT_EQ(widget<QComboBox>(dialog, "cacheMode")->currentText(), QStringLiteral("Hard disk (low memory usage)"));
    EXPECT_EQ(widget<QSlider>(dialog, "onionOpac")->value(), 37);
    EXPECT_EQ(widget<QSlider>(dialog, "clsnOpc")->value(), 100);
    EXPECT_TRUE(widget<QAbstractButton>(dialog, "bkNone")->isChecked());
    EXPECT_TRUE(widget<QAbstractButton>(dialog, "crossCustom")->isChecked());
    EXPECT_EQ(widget<QComboBox>(dialog, "codePage")->currentIndex(), 0);

    dialog.saveConfig();
    EXPECT_EQ(value(KV::Names::cacheType).toInt(), 2);
    EXPECT_DOUBLE_EQ(value(KVS::Names::onionOpacity).toDouble(), 0.37);
    EXPECT_DOUBLE_EQ(value(KVS::Names::boxOpacity).toDouble(), 1.0);
    EXPECT_EQ(value(KVS::Names::backgroundType).toInt(), 0);
    EXPECT_EQ(value(KVS::Names::crosshairType).toInt(), 2);
    EXPECT_EQ(value(KVS::Names::defaultCodepage).toString(), QStringLiteral("system"));
    EXPECT_EQ(value(KVS::Names::undoLimit).toInt(), 100);
    EXPECT_FALSE(value(KVS::Names::nativePainting).toBool());
    EXPECT_TRUE(value(KVS::Names::confirmClose).toBool());
    EXPECT_EQ(value(KVS::Names::fontName).toString(),
              widget<QFontComboBox>(dialog, "fontName")->currentFont().family());
}

TEST_F(Options, MissingKeysShowNothingAndStoreZero)
{
    store->values.remove(QLatin1String(KV::Names::cacheType));
    // In floating point 0.29 * 100 comes out just below 29, so cutting off the fraction would show
    // 28; the slider has to round.
    value(KVS::Names::onionOpacity) = 0.29;
    value(KVS::Names::defaultCodepage) = QStringLiteral("12");
    EOptions dialog(nullptr);
    dialog.loadConfig();
    // Without a stored value the box has no selection, index -1; saving then writes 0 and so
    // creates the key.
    EXPECT_EQ(widget<QComboBox>(dialog, "cacheMode")->currentIndex(), -1);
    EXPECT_EQ(widget<QSlider>(dialog, "onionOpac")->value(), 29);
    EXPECT_EQ(widget<QComboBox>(dialog, "codePage")->currentIndex(), 12);
    dialog.saveConfig();
    EXPECT_EQ(value(KV::Names::cacheType).toInt(), 0);
    // A codec stored by number is saved by its name.
    EXPECT_EQ(value(KVS::Names::defaultCodepage).toString(), KV::TextCodecs::name(12));
}

TEST_F(Options, LoadDefaultsResetsTheStoreAtOnce)
{
    value(KVS::Names::undoLimit) = 7;
    // A key outside the defaults, which shows that the button replaces the whole map instead of
    // overwriting single entries.
    value("kept_elsewhere") = true;
    EOptions dialog(nullptr);
    dialog.loadConfig();
    widget<QAbstractButton>(dialog, "defaultsBut")->click();
    // The store changes on the click itself, without saveConfig(), and the widgets follow.
    EXPECT_EQ(value(KVS::Names::undoLimit).toInt(), 64);
    EXPECT_FALSE(store->values.contains(QStringLiteral("kept_elsewhere")));
    EXPECT_EQ(widget<QSpinBox>(dialog, "undoLimit")->value(), 64);
}

TEST_F(Options, PagesWithoutEngines)
{
    EOptions dialog(nullptr);
    auto* tabs = widget<QTabWidget>(dialog, "tabWidget");
    ASSERT_EQ(tabs->count(), 5);
    EXPECT_EQ(tabs->tabText(0), QStringLiteral("General"));
    EXPECT_EQ(tabs->tabText(4), QStringLiteral("Code"));
    EXPECT_EQ(widget<QComboBox>(dialog, "glModeCb")->itemText(2), QStringLiteral("DirectX (ANGLE)"));
    EXPECT_EQ(widget<QComboBox>(dialog, "texUp")->count(), 3);
    // One entry for each codec, which lets the box's index serve as the codec index.
    EXPECT_EQ(widget<QComboBox>(dialog, "codePage")->count(), KV::TextCodecs::count());
    EXPECT_TRUE(widget<QWidget>(dialog, "dpiBox")->isHidden());
}

TEST_F(Options, ChoosingAPresetShowsTheSetsItsScriptNames)
{
    KVSTest::ResourceFolder resources;
    // Names a style sheet and no other set. Its apply() raises an error if called, so it guards
    // against choosing a preset also applying it.
    resources.write(QStringLiteral("presets/Look.lua"), "stylesheet = 'Light'\nfunction apply() error('no') end");
    // Assigns the icon set before it fails, to show that such an assignment does not take effect.
    resources.write(QStringLiteral("presets/Broken.lua"), "iconset = 'Other' error('fails')");
    EOptions dialog(nullptr);
    // In each list the expected set comes second. A filled box starts on its first item, so each
    // check proves that the choice moved it.
    const struct
    {
        const char* combo;
        QStringList items;
    } combos[] = {
        {"iconset", {"Other", "Nuvola"}},
        {"stylesheet", {"Dark", "Light"}},
        {"colorset", {"Custom", "Dark"}},
    };
    for (const auto& row : combos)
        widget<QComboBox>(dialog, row.combo)->addItems(row.items);
    widget<QComboBox>(dialog, "preset")->addItems({QStringLiteral("Missing"), QStringLiteral("Look")});
    // The script moves the style sheet to "Light"; for the sets it does not name, "Nuvola" and
    // "Dark" are chosen.
    widget<QComboBox>(dialog, "preset")->setCurrentIndex(1);
    EXPECT_EQ(widget<QComboBox>(dialog, "iconset")->currentText(), QStringLiteral("Nuvola"));
    EXPECT_EQ(widget<QComboBox>(dialog, "stylesheet")->currentText(), QStringLiteral("Light"));
    EXPECT_EQ(widget<QComboBox>(dialog, "colorset")->currentText(), QStringLiteral("Dark"));

    widget<QComboBox>(dialog, "preset")->addItem(QStringLiteral("Broken"));
    widget<QComboBox>(dialog, "preset")->setCurrentIndex(2);
    // No script was written for "Missing"; the icon set still reads "Nuvola" after it.
    widget<QComboBox>(dialog, "preset")->setCurrentIndex(0);
    EXPECT_EQ(widget<QComboBox>(dialog, "iconset")->currentText(), QStringLiteral("Nuvola"));
}

TEST_F(Options, ConfigurationFileKeepsEveryOption)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("moved.kvc"));
    value("mugen_zoom") = 3;
    value(KVS::Names::undoLimit) = 12;
    EOptions dialog(nullptr);
    // saveKVC() asks whether to save the history. The closer dismisses that box, so the file has
    // no history block.
    MessageBoxCloser closer;
    ASSERT_TRUE(dialog.saveKVC(path));
    EXPECT_EQ(closer.titles, QStringList({QStringLiteral("Save history")}));
    const QByteArray written = KVTest::readFile(path);
    EXPECT_TRUE(written.contains("<shortcuts"));
    EXPECT_FALSE(written.contains("<history"));
    EXPECT_TRUE(written.startsWith("<?xml"));
    // The first entry is expected directly after the opening tags, so this check covers the
    // indentation and the order of the entries too.
    EXPECT_TRUE(written.contains("<settings>\n    <configuration>\n        <config name=\"action_list_area\""));
    EXPECT_TRUE(written.contains("<config name=\"mugen_zoom\" value=\"3\"/>"));

    // Sets the undo limit back to 64, so the 12 found afterwards must come from the file.
    store->loadDefaults();
    EXPECT_TRUE(dialog.loadKVC(path));
    EXPECT_EQ(value(KVS::Names::undoLimit).toInt(), 12);
    EXPECT_EQ(value("mugen_zoom").toInt(), 3);
    // The folder "absent" does not exist and is not created, so saving reports failure.
    EXPECT_FALSE(dialog.saveKVC(folder.filePath(QStringLiteral("absent/moved.kvc"))));
    EXPECT_FALSE(dialog.loadKVC(folder.filePath(QStringLiteral("absent.kvc"))));
}

TEST_F(Options, ConfigurationFileBlocksOfAbsentEnginesAndBrokenFiles)
{
    QTemporaryDir folder;
    // The file object is destroyed on return, which flushes and closes it before loadKVC() opens
    // the path. Each call overwrites the same file.
    auto writeFile = [&](const QByteArray& content) {
        QFile file(folder.filePath(QStringLiteral("in.kvc")));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return file.fileName();
    };
    EOptions dialog(nullptr);
    // Settings inside the block of an engine that is not there are skipped: the 5 is ignored, the
    // limit stays 64, and loading still succeeds.
    EXPECT_TRUE(dialog.loadKVC(writeFile("<settings><engine name=\"absent\"><configuration>"
                                         "<config name=\"undo_limit\" value=\"5\"/></configuration></engine>"
                                         "<shortcuts/></settings>")));
    EXPECT_EQ(value(KVS::Names::undoLimit).toInt(), 64);

    MessageBoxCloser closer;
    EXPECT_FALSE(dialog.loadKVC(writeFile("<settings><configuration><config name=\"undo_limit\" value=\"9\"/>")));
    // Values are stored while the file is being read, so the 9 before the break is already in
    // place. A false result does not mean that the store is unchanged.
    EXPECT_EQ(value(KVS::Names::undoLimit).toInt(), 9);
    ASSERT_EQ(closer.titles.size(), 1);
    EXPECT_EQ(closer.titles.first(), QStringLiteral("Error!"));
    EXPECT_TRUE(closer.texts.first().startsWith(QStringLiteral("XML error '")));
}

TEST(About, VersionLineNamesTheQtItWasBuiltWith)
{
    AboutDlg dialog(nullptr);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("About..."));
    // QT_VERSION_STR is fixed at compile time, so the line names the Qt of the build, not the one
    // loaded at run time.
    EXPECT_EQ(dialog.findChild<QLabel*>(QStringLiteral("version"))->text(),
              QStringLiteral("3.6.0.0 (Qt " QT_VERSION_STR ")"));
}

} // namespace
