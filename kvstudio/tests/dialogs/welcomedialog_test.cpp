/*
 * Builds the first-run dialog over a temporary resource folder and checks what it lists,
 * preselects, stores and imports. The resource folder supplies languages, presets and engines,
 * while ConfigManager receives the chosen options and names the settings folder that imports write
 * to. Files are written before the dialog is constructed, and a change of presets is checked with
 * a new dialog. Widgets are found by object name, so renaming one in the dialog means changing it
 * here too.
 */
#include "dialogs/resourcefolder.h"
#include "managers/configmanager.h"
#include "dialogs/welcomedialog.h"
#include "shell/names.h"

#include "support/kvtest.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// The name goes into an attribute unescaped, so it must contain no quotes or other XML markup.
QByteArray languageInfo(const char* name)
{
    return QByteArray("<info><language><name value=\"") + name + "\"/><author value=\"x\"/></language></info>";
}

class FirstRun : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Options and settings files would otherwise carry over from an earlier test. The folder
        // itself is removed as well, so a test that writes there has to create it first.
        store->loadDefaults();
        QDir(KVS::ConfigManager::path()).removeRecursively();
    }

    // The name must be that of a tool button in the dialog, since callers use the pointer
    // directly.
    QToolButton* theme(WelcomeDialog& dialog, const char* name)
    {
        return dialog.findChild<QToolButton*>(QLatin1String(name));
    }

    // A missing key and a stored empty value both read as an empty string.
    QString option(const char* key) { return store->values.value(QLatin1String(key)).toString(); }

    KVS::ConfigManager* store = KVS::ConfigManager::instance();
    // As a member it is published before a test body makes its dialog and outlives that dialog.
    KVSTest::ResourceFolder resources;
};

TEST_F(FirstRun, ListsWellFormedLanguagesAndSelectsEnglish)
{
    resources.write(QStringLiteral("languages/de-de/info.xml"), languageInfo("Deutsch"));
    resources.write(QStringLiteral("languages/en-us/info.xml"), languageInfo("English"));
    resources.write(QStringLiteral("languages/es-es/info.xml"), "<info><language><name value=\"Esp");
    resources.write(QStringLiteral("languages/fr-fr/readme.txt"));
    resources.write(QStringLiteral("languages/pl-pl/info.xml"), "<info/>");

    WelcomeDialog dialog;
    auto* languages = dialog.findChild<QComboBox*>(QStringLiteral("language"));
    // Five folders give three entries: es-es breaks off inside its XML and fr-fr has no info.xml.
    // The pl-pl file is well formed but names no language, so it is listed with an empty text.
    ASSERT_EQ(languages->count(), 3);
    EXPECT_EQ(languages->itemText(0), QStringLiteral("Deutsch"));
    EXPECT_EQ(languages->itemData(2).toString(), QStringLiteral("pl-pl"));
    EXPECT_EQ(languages->itemText(2), QString());
    // English is selected although Deutsch stands before it.
    EXPECT_EQ(languages->currentData().toString(), QStringLiteral("en-us"));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Welcome to Korvane"));
}

TEST_F(FirstRun, StartsWithTheFirstThemeWhosePresetIsInstalled)
{
    {
        WelcomeDialog dialog;
        // With no preset installed trellis is checked even though its button is disabled, so being
        // checked does not imply being enabled.
        EXPECT_TRUE(theme(dialog, "trellis")->isChecked());
        EXPECT_FALSE(theme(dialog, "dark")->isEnabled());
        EXPECT_FALSE(theme(dialog, "trellis")->isEnabled());
        EXPECT_TRUE(theme(dialog, "flat_dark")->isEnabled());
    }
    resources.write(QStringLiteral("presets/Pinnacle.lua"));
    {
        WelcomeDialog dialog;
        EXPECT_TRUE(theme(dialog, "pinnacle")->isChecked());
    }
    resources.write(QStringLiteral("presets/Neo.lua"));
    WelcomeDialog dialog;
    // Both presets are installed now and dark takes precedence over pinnacle. Neo.lua enables
    // light too, as the two themes share that preset.
    EXPECT_TRUE(theme(dialog, "dark")->isChecked());
    EXPECT_TRUE(theme(dialog, "light")->isEnabled());
}

TEST_F(FirstRun, EveryThemeShowsAPreview)
{
    WelcomeDialog dialog;
    for (const char* name : {"flat_dark", "flat_light", "dark", "light", "pinnacle", "trellis"}) {
        // An icon may return a pixmap smaller than requested, so the loops go by the size of the
        // image.
        const QImage preview = theme(dialog, name)->icon().pixmap(128, 128).toImage();
        ASSERT_FALSE(preview.isNull()) << name;
        // A picture, not one flat colour.
        const QRgb corner = preview.pixel(0, 0);
        bool drawn = false;
        // Samples every fourth pixel both ways, 32 by 32 points for a 128 by 128 image, and stops
        // at the first that differs from the corner.
        for (int y = 0; y < preview.height() && !drawn; y += 4) {
            for (int x = 0; x < preview.width() && !drawn; x += 4)
                drawn = preview.pixel(x, y) != corner;
        }
        EXPECT_TRUE(drawn) << name;
    }
}

TEST_F(FirstRun, ConfirmingStoresTheThemeLanguageAndInitialized)
{
    // The options stand in the order preset, iconset, stylesheet, colorset, the same order in
    // which they are compared below.
    const struct
    {
        const char* button;
        QStringList options;
    } cases[] = {
        {"flat_dark", {"Neo", "Flat-Dark", "", ""}},   {"flat_light", {"Neo", "Flat-Light", "Light", "Light"}},
        {"dark", {"Neo", "", "", ""}},                 {"light", {"Neo", "", "Light", "Light"}},
        {"pinnacle", {"Pinnacle", "", "", ""}},        {"trellis", {"Trellis", "", "", ""}},
    };
    resources.write(QStringLiteral("languages/en-us/info.xml"), languageInfo("English"));
    for (const auto& row : cases) {
        store->loadDefaults();
        // Four of the six themes have no icon set; for them this leftover must be cleared, not
        // merely left unwritten.
        store->values[QLatin1String(KVS::Names::iconset)] = QStringLiteral("stale");
        WelcomeDialog dialog;
        // Works on a disabled button too, which matters because no preset is installed here and
        // dark and trellis are therefore disabled.
        theme(dialog, row.button)->setChecked(true);
        dialog.findChild<QPushButton*>(QStringLiteral("okBut"))->click();
        EXPECT_EQ(dialog.result(), QDialog::Accepted) << row.button;
        EXPECT_EQ(QStringList({option(KVS::Names::preset), option(KVS::Names::iconset), option(KVS::Names::stylesheet),
                               option(KVS::Names::colorset)}),
                  row.options)
            << row.button;
        EXPECT_EQ(option(KVS::Names::language), QStringLiteral("en-us"));
        EXPECT_TRUE(store->values.value(QLatin1String(KVS::Names::initialized)).toBool());
    }
}

TEST_F(FirstRun, ImportNeedsTheOldConfiguration)
{
    QTemporaryDir old;
    WelcomeDialog dialog;
    EXPECT_FALSE(dialog.importFrom(old.path()));
    EXPECT_FALSE(QFile::exists(KVS::ConfigManager::path() + QStringLiteral("/config.xml")));
}

TEST_F(FirstRun, ImportCopiesTheCheckedFilesAndChecksTheStoredTheme)
{
    resources.write(QStringLiteral("engines/mugen/libkv.mugen.so"));
    QTemporaryDir oldFolder;
    // Replaces a file that already exists, which the second import relies on. ASSERT_TRUE requires
    // a function returning void, and its failure leaves just this lambda.
    auto writeOld = [&](const QString& relative, const QByteArray& content) {
        QDir().mkpath(QFileInfo(oldFolder.filePath(relative)).absolutePath());
        QFile file(oldFolder.filePath(relative));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    };
    writeOld(QStringLiteral("config.xml"), "<configuration><config name=\"preset\" value=\"Neo\"/>"
                                           "<config name=\"stylesheet\" value=\"Light\"/></configuration>");
    writeOld(QStringLiteral("shortcuts.xml"), "<shortcuts/>");
    writeOld(QStringLiteral("engines/mugen/config.xml"), "<engine/>");
    const QString settings = KVS::ConfigManager::path();
    QDir().mkpath(settings);
    // The old folder has no history.xml, so the import must leave this one as it is.
    QFile current(settings + QStringLiteral("/history.xml"));
    ASSERT_TRUE(current.open(QIODevice::WriteOnly));
    current.write("<history/>");
    // Brings the buffered content to disk before the import and the comparison.
    current.close();

    WelcomeDialog dialog;
    dialog.findChild<QCheckBox*>(QStringLiteral("shortcuts"))->setChecked(false);
    ASSERT_TRUE(dialog.importFrom(oldFolder.path()));
    // Preset Neo with stylesheet Light and no icon set is the combination of the light theme.
    EXPECT_TRUE(theme(dialog, "light")->isChecked());
    EXPECT_EQ(option(KVS::Names::stylesheet), QStringLiteral("Light"));
    // The engine's file changes its name on the way: engines/mugen/config.xml arrives as
    // mugen_config.xml.
    EXPECT_EQ(KVTest::readFile(settings + QStringLiteral("/mugen_config.xml")), QByteArray("<engine/>"));
    EXPECT_EQ(KVTest::readFile(settings + QStringLiteral("/history.xml")), QByteArray("<history/>"));
    EXPECT_FALSE(QFile::exists(settings + QStringLiteral("/shortcuts.xml")));

    writeOld(QStringLiteral("config.xml"), "<configuration><config name=\"preset\" value=\"Other\"/></configuration>");
    ASSERT_TRUE(dialog.importFrom(oldFolder.path()));
    // No theme uses the preset Other, so the selection moves from light to trellis.
    EXPECT_TRUE(theme(dialog, "trellis")->isChecked());
}

} // namespace
