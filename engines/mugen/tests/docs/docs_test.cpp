/*
 * Checks that the page ids made for documentation links agree with the pages on disk. One test
 * fixes the id rule on a few words; the other reads the engine's syntax descriptor, turns the
 * controller and trigger names into ids and looks for their files in the source tree.
 */
#include "parser/mdocslink.h"
#include "support/kvtest.h"

#include <QDomDocument>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

TEST(MDocsLink, PageIdDropsTrailingDigitsButKeepsTheFirstCharacter)
{
    // Digits go from the end only while another character is left: "99" becomes "9", and "9" stays
    // as it is.
    const struct
    {
        const char* word;
        const char* id;
    } cases[] = {{"Trigger12", "trigger"}, {"ChangeState", "changestate"}, {"9", "9"}, {"99", "9"},
                 {"AnimElemTime", "animelemtime"}, {"Var", "var"}};
    for (const auto& c : cases)
        EXPECT_EQ(QString::fromLatin1(c.id), MDocsLink::getID(QString::fromLatin1(c.word))) << c.word;
}

// Every controller and trigger of the descriptor has its page, named as the links look it up.
TEST(MDocsLink, EveryControllerAndTriggerHasAPage)
{
    const QString engine = KVTest::sourcePath(QStringLiteral("engines/mugen"));
    QFile file(engine + QStringLiteral("/syntax.xml"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QDomDocument descriptor;
    ASSERT_TRUE(descriptor.setContent(&file));
    const QString pages = engine + QStringLiteral("/docs/en-us/common/");
    int checked = 0;
    // An asterisk in the name is dropped before the id is made, so it never reaches the path.
    auto expectPage = [&](const char* category, QString name) {
        name.remove(QLatin1Char('*'));
        const QString path = pages + QLatin1String(category) + QLatin1Char('.') + MDocsLink::getID(name)
            + QStringLiteral(".html");
        EXPECT_TRUE(QFileInfo(path).isFile()) << path.toStdString();
        ++checked;
    };
    const QDomNodeList blocks = descriptor.elementsByTagName(QStringLiteral("block"));
    for (int i = 0; i < blocks.size(); ++i) {
        // The six characters of "State>" are cut off, so "State>Projectile:HitDef" asks for
        // sctrl.projectile.html.
        const QString type = blocks.at(i).toElement().attribute(QStringLiteral("type"));
        // A controller is written by its name alone: "Projectile:HitDef" is "type = Projectile".
        if (type.startsWith(QLatin1String("State>")))
            expectPage("sctrl", type.mid(6).section(QLatin1Char(':'), 0, 0));
    }
    const QDomNodeList triggers = descriptor.elementsByTagName(QStringLiteral("trigger"));
    for (int i = 0; i < triggers.size(); ++i)
        expectPage("trigger", triggers.at(i).toElement().attribute(QStringLiteral("name")));
    // Keeps the test from passing on nothing: if the element or attribute names stopped matching,
    // the loops would check no page.
    EXPECT_GT(checked, 200);
}

} // namespace
