/*
 * Checks which page a documentation link opens and where the tooltip window is placed. The fixture
 * publishes an interface whose resource folder is a temporary directory, writes four small pages
 * there and replaces the page viewer with a recorder. Opening a link then adds the page's text to
 * a list, and that text tells which file was chosen. The candidates depend on the version, the
 * page's category and id, and the language option.
 */
#include "parser/mdocslink.h"
#include "widgets/texttooltip.h"
#include "support/nullinterface.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Published while it lives, with a resource folder and a language of the test's choice.
class DocsInterface : public KVTest::NullInterface
{
public:
    // The constructor publishes the object and the destructor clears the global pointer, so two of
    // these must not overlap: the first to go would unpublish the other.
    explicit DocsInterface(const QString& folder) : m_folder(folder) { setGlobalInterface(this); }
    ~DocsInterface() override { setGlobalInterface(nullptr); }
    QString resourcePath() const override { return m_folder; }
    QVariant option(const QString& key, const QVariant& fallback) const override
    {
        // An empty language counts as not set, so the caller gets its own fallback, as it does for
        // every other key.
        return key == QLatin1String("language") && !language.isEmpty() ? QVariant(language) : fallback;
    }

    QString language;

private:
    QString m_folder;
};

// Lives outside the fixture because recordPage is a free function with no object to write to;
// SetUp clears it so that pages of an earlier test don't count.
QStringList s_shown;

bool recordPage(const QString& html)
{
    s_shown << html;
    return true;
}

class PageLookupTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        s_shown.clear();
        MDocsLink::setPageViewer(&recordPage);
        // The hitdef pages differ in text to show which folder won. Under en-us, var exists only
        // in the "-DOS" spelling.
        write("en-us/1.0/sctrl.hitdef.html", "1.0 hitdef");
        write("en-us/common/sctrl.hitdef.html", "common hitdef");
        write("en-us/common/trigger.var-DOS.html", "dos var");
        write("fr/common/trigger.var.html", "var fr");
    }
    // Puts the tooltip viewer back, so that later tests don't call the recorder.
    void TearDown() override { MDocsLink::setPageViewer(&TextToolTip::showPage); }
    void write(const char* relative, const QByteArray& text) const
    {
        const QString path = docs() + QLatin1String(relative);
        // Opening a file for writing doesn't create its folders, so they are made first.
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
    QString docs() const { return root.path() + QStringLiteral("/engines/mugen/docs/"); }

    // Must stay declared before iface, which takes its path from it: members are initialised in
    // the order of declaration.
    QTemporaryDir root;
    DocsInterface iface{root.path()};
};

TEST_F(PageLookupTest, PagesAreTriedByVersionFolderThenCommonThenDosSpelling)
{
    // The top byte of the version picks the first folder, whatever the lower bytes hold:
    // 0x02010000 starts in "1.0" and 0x00FFFFFF in "dos". Only paths are compared here, so most of
    // these pages need not exist.
    const struct
    {
        quint32 version;
        const char* category;
        const char* id;
        QStringList pages;
    } cases[] = {
        {0x03000000, "trigger", "animelemtime",
         {"en-us/1.1/trigger.animelemtime.html", "en-us/common/trigger.animelemtime.html",
          "en-us/common/trigger.animelemtime-DOS.html"}},
        {0x02010000, "sctrl", "hitdef",
         {"en-us/1.0/sctrl.hitdef.html", "en-us/common/sctrl.hitdef.html", "en-us/common/sctrl.hitdef-DOS.html"}},
        // The DOS beta never looks for a "-DOS" page.
        {0x00FFFFFF, "trigger", "var", {"en-us/dos/trigger.var.html", "en-us/common/trigger.var.html"}},
        {0x01000000, "trigger", "var",
         {"en-us/win/trigger.var.html", "en-us/common/trigger.var.html", "en-us/common/trigger.var-DOS.html"}},
        {0x04000000, "sctrl", "null",
         {"en-us/vel/sctrl.null.html", "en-us/common/sctrl.null.html", "en-us/common/sctrl.null-DOS.html"}},
        // An unknown line has no folder of its own.
        {0x05000000, "trigger", "var", {"en-us/common/trigger.var.html", "en-us/common/trigger.var-DOS.html"}},
    };
    for (const auto& c : cases) {
        const MDocsLink link(0, 3, c.category, QLatin1String(c.id), c.version);
        QStringList expected;
        for (const QString& page : c.pages)
            expected << docs() + page;
        EXPECT_EQ(link.pagePaths(), expected) << std::hex << c.version;
    }
}

TEST_F(PageLookupTest, OpenShowsTheFirstPageThatExists)
{
    // Version 0x02 finds its own page; 0x03 has none under "1.1" and falls back to common; 0x05
    // gets as far as the "-DOS" spelling. The last link doesn't try that spelling, so open()
    // returns false and nothing is recorded.
    MDocsLink hitDef(0, 6, "sctrl", QStringLiteral("hitdef"), 0x02000000);
    EXPECT_TRUE(hitDef.open());
    MDocsLink hitDef11(0, 6, "sctrl", QStringLiteral("hitdef"), 0x03000000);
    EXPECT_TRUE(hitDef11.open());
    MDocsLink var(0, 3, "trigger", QStringLiteral("var"), 0x05000000);
    EXPECT_TRUE(var.open());
    MDocsLink dosVar(0, 3, "trigger", QStringLiteral("var"), 0x00010000);
    EXPECT_FALSE(dosVar.open());
    EXPECT_EQ(s_shown, (QStringList{"1.0 hitdef", "common hitdef", "dos var"}));
}

TEST_F(PageLookupTest, ConfiguredLanguageCountsOnlyWithItsFolder)
{
    MDocsLink var(0, 3, "trigger", QStringLiteral("var"), 0x05000000);
    // SetUp writes no "de" folder, so the paths stay in en-us; "fr" has one and is used.
    iface.language = QStringLiteral("de");
    EXPECT_TRUE(var.pagePaths().first().startsWith(docs() + QStringLiteral("en-us/")));
    iface.language = QStringLiteral("fr");
    EXPECT_EQ(var.pagePaths().first(), docs() + QStringLiteral("fr/common/trigger.var.html"));
    EXPECT_TRUE(var.open());
    EXPECT_EQ(s_shown, QStringList{"var fr"});
}

TEST(TextToolTip, StaysOnTheScreen)
{
    const QSize screen = QGuiApplication::primaryScreen()->size();
    const struct
    {
        QPoint at;
        // The second case asks for a corner 5 pixels from the far edges and is moved back: on a
        // screen 1920 wide, x 1915 becomes 1281.
        QRect expected;
    } cases[] = {{{10, 20}, QRect(10, 20, 640, 480)},
                 {{screen.width() - 5, screen.height() - 5},
                  QRect(screen.width() - 639, screen.height() - 479, 640, 480)}};
    for (const auto& c : cases) {
        TextToolTip tip(c.at);
        EXPECT_EQ(tip.geometry(), c.expected);
        EXPECT_TRUE(tip.isReadOnly());
        EXPECT_TRUE(tip.windowFlags() & Qt::FramelessWindowHint);
    }
}

} // namespace
