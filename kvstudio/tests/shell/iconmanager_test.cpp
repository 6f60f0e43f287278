#include "managers/iconmanager.h"
#include "shell/names.h"
#include "support/kvtest.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(IconSets, IconElementsAtAnyDepthLaterOnesWin)
{
    QTemporaryDir folder;
    const QString path = folder.path() + QStringLiteral("/iconset.xml");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("<set><group><icon name=\"file_open\" file=\"a.png\"/></group>"
               "<icon name=\"file_open\" file=\"b.png\"/><icon file=\"c.png\"/><other name=\"x\" file=\"y\"/></set>");
    file.close();
    QMap<QString, QString> map;
    map.insert(QStringLiteral("kept"), QStringLiteral("k.png"));
    KVS::IconManager::loadIconSet(path, map);
    const QMap<QString, QString> expected = {{QStringLiteral("kept"), QStringLiteral("k.png")},
                                             {QLatin1String(KVS::Names::fileOpen), QStringLiteral("b.png")},
                                             {QString(), QStringLiteral("c.png")}};
    EXPECT_EQ(map, expected);

    KVS::IconManager::loadIconSet(folder.path() + QStringLiteral("/absent.xml"), map);
    EXPECT_EQ(map, expected);
}

TEST(IconSets, NoCurrentSetGivesEmptyIcons)
{
    KVS::IconManager::apply(QStringLiteral("no such set"));
    EXPECT_TRUE(KVS::IconManager::current().isEmpty());
    KVS::IconManager manager;
    EXPECT_TRUE(manager.icon(QLatin1String(KVS::Names::fileOpen)).isNull());
    EXPECT_TRUE(KVS::IconManager::globalIcon(QLatin1String(KVS::Names::fileOpen)).isNull());
}

} // namespace

namespace {

TEST(IconSets, StagedSetsHaveEveryImageTheyName)
{
    for (const char* name : {"Nuvola", "Flat-Dark", "Flat-Light"}) {
        SCOPED_TRACE(name);
        const QString set = KVTest::stagePath(QStringLiteral("Resources/iconsets/")) + QLatin1String(name);
        QMap<QString, QString> map;
        KVS::IconManager::loadIconSet(set + QStringLiteral("/iconset.xml"), map);
        ASSERT_FALSE(map.isEmpty());
        EXPECT_EQ(map.value(QLatin1String(KVS::Names::fileOpen)), QStringLiteral("document-open.png"));
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            EXPECT_FALSE(QImage(set + QLatin1Char('/') + it.value()).isNull()) << qPrintable(it.key());
    }
}

} // namespace
