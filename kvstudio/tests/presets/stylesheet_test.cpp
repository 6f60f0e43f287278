/*
 * Checks how the stylesheet manager turns a style's text into the application's sheet: bracketed
 * sizes are scaled, image references are pointed into the style's folder and a rule for link
 * buttons is appended. prepare() is tested on plain strings, while styles() and apply() work on
 * files written through the fixture's resource folder. apply() changes the global qApp, so the
 * teardown clears its sheet between tests.
 */
#include "managers/stylesheetmanager.h"

#include "presets/resourcefolder.h"
#include "presets/scaledinterface.h"

#include <QApplication>

#include <gtest/gtest.h>

namespace {

// Expected at the end of prepared text when nothing is scaled; its size scales too, giving 13pt at
// ratio 1.5 (13.5 truncated).
const QString linkRule = QStringLiteral("QCommandLinkButton { font-size: 9pt; }");

class Stylesheets : public ::testing::Test
{
protected:
    void TearDown() override { qApp->setStyleSheet(QString()); }

    QString styleFolder(const QString& name) const
    {
        return ResourceFolder::path() + QStringLiteral("/styles/") + name + QLatin1Char('/');
    }

    ResourceFolder resources;
};

TEST_F(Stylesheets, BracketedSizesScaleAndOthersStay)
{
    KVS::StylesheetManager manager;
    // Only plain digits directly between brackets count as a size: spaces, a sign or a letter
    // leave the text as it is, and a number too large for an int becomes 0.
    const struct
    {
        const char* text;
        const char* sheet;
    } cases[] = {
        {"[0]", "0"},
        {"[12]px", "12px"},
        {"a: [ 12 ]; b: [-3]; c: [x]", "a: [ 12 ]; b: [-3]; c: [x]"},
        {"[4] [5][6]", "4 56"},
        {"[99999999999]", "0"},
    };
    for (const auto& entry : cases) {
        EXPECT_EQ(manager.prepare(QString::fromLatin1(entry.text), QStringLiteral("S")),
                  QString::fromLatin1(entry.sheet) + linkRule)
            << entry.text;
    }
}

TEST_F(Stylesheets, SizesScaleWithTheScreenRatioTruncated)
{
    ScaledInterface screen(1.5);
    KVS::StylesheetManager manager;
    // At 1.5, 13 gives 19.5 and is cut to 19, while 12 gives exactly 18.
    EXPECT_EQ(manager.prepare(QStringLiteral("[13] font-size: [12]px"), QStringLiteral("S")),
              QStringLiteral("19 font-size: 18px") + QStringLiteral("QCommandLinkButton { font-size: 13pt; }"));
}

TEST_F(Stylesheets, ImageReferencesPointIntoTheStyleFolder)
{
    KVS::StylesheetManager manager;
    const QString expected = QStringLiteral("url('") + styleFolder(QStringLiteral("Dark"))
                             + QStringLiteral("images/arrow.png')");
    // No quotes, a pair of quotes and a lone closing quote lead to the same quoted path.
    for (const char* reference : {"url(images/arrow.png)", "url('images/arrow.png')", "url(images/arrow.png')"}) {
        EXPECT_EQ(manager.prepare(QString::fromLatin1(reference), QStringLiteral("Dark")), expected + linkRule)
            << reference;
    }
    // A leading slash does not make a reference absolute: it is appended to the folder, which ends
    // in a slash itself, hence the double slash before abs.png.
    EXPECT_EQ(manager.prepare(QStringLiteral("a { image: url(/abs.png); } b { image: url(x.png); }"),
                              QStringLiteral("Dark")),
              QStringLiteral("a { image: url('%1/abs.png'); } b { image: url('%1x.png'); }")
                      .arg(styleFolder(QStringLiteral("Dark")))
                  + linkRule);
}

TEST_F(Stylesheets, ListsFoldersOnlySortedByName)
{
    // Zeta is written first so that the expected order has to come from sorting, and loose.css
    // lies beside the folders to be left out.
    resources.write(QStringLiteral("styles/Zeta/stylesheet.css"), "QWidget {}");
    resources.write(QStringLiteral("styles/Alpha/stylesheet.css"), "QWidget {}");
    resources.write(QStringLiteral("styles/loose.css"), "QWidget {}");
    KVS::StylesheetManager manager;
    EXPECT_EQ(manager.styles(), (QStringList{QStringLiteral("Alpha"), QStringLiteral("Zeta")}));
}

TEST_F(Stylesheets, ApplyingSetsTheApplicationSheetOfAListedStyleOnly)
{
    resources.write(QStringLiteral("styles/Night/stylesheet.css"), "QWidget { margin: [3]px; }");
    resources.write(QStringLiteral("styles/Empty/readme.txt"), "no sheet");
    KVS::StylesheetManager manager;

    manager.apply(QStringLiteral("Night"));
    EXPECT_EQ(manager.applied(), QStringLiteral("Night"));
    EXPECT_EQ(qApp->styleSheet(), QStringLiteral("QWidget { margin: 3px; }") + linkRule);

    // Style names are case-sensitive, so "night" is not listed: applied() becomes empty but the
    // application keeps the sheet of Night.
    manager.apply(QStringLiteral("night"));
    EXPECT_TRUE(manager.applied().isEmpty());
    EXPECT_EQ(qApp->styleSheet(), QStringLiteral("QWidget { margin: 3px; }") + linkRule);

    // A listed folder without a stylesheet.css counts as applied, yet the previous sheet stays in
    // force.
    manager.apply(QStringLiteral("Empty"));
    EXPECT_EQ(manager.applied(), QStringLiteral("Empty"));
    EXPECT_EQ(qApp->styleSheet(), QStringLiteral("QWidget { margin: 3px; }") + linkRule);
}

} // namespace
