#include "support/enginedocument.h"
#include "parser/mdocslink.h"
#include "widgets/texttooltip.h"
#include "kv/code/codeblockdata.h"
#include "kv/code/codelink.h"
#include "support/kvtest.h"
#include "support/nullinterface.h"

#include <QDomDocument>
#include <QFile>
#include <QTextBlock>

#include <gtest/gtest.h>

namespace {

// Published while it lives, with the source tree as its resource folder: the pages live
// there as they do in the staged one.
class SourceDocsInterface : public KVTest::NullInterface
{
public:
    SourceDocsInterface() { setGlobalInterface(this); }
    ~SourceDocsInterface() override { setGlobalInterface(nullptr); }
    QString resourcePath() const override { return KVTest::sourcePath(); }
};

int s_opened = 0;

bool countPage(const QString& html)
{
    s_opened += html.isEmpty() ? 0 : 1;
    return true;
}

// The names a state file writes after "type =", one for each controller of the descriptor.
QStringList controllerNames()
{
    QFile file(KVTest::sourcePath(QStringLiteral("engines/mugen/syntax.xml")));
    QDomDocument descriptor;
    if (!file.open(QIODevice::ReadOnly) || !descriptor.setContent(&file))
        return {};
    QStringList names;
    const QDomNodeList blocks = descriptor.elementsByTagName(QStringLiteral("block"));
    for (int i = 0; i < blocks.size(); ++i) {
        const QString type = blocks.at(i).toElement().attribute(QStringLiteral("type"));
        if (type.startsWith(QLatin1String("State>")))
            names << type.mid(6).section(QLatin1Char(':'), 0, 0);
    }
    names.removeDuplicates();
    return names;
}

// Control-click on a controller's type opens its page, also for a controller that takes
// the parameters of another ("Projectile:HitDef").
TEST(DocsLinks, EveryControllerTypeOpensItsPage)
{
    const SourceDocsInterface iface;
    MDocsLink::setPageViewer(&countPage);
    const QStringList names = controllerNames();
    ASSERT_TRUE(names.contains(QStringLiteral("Projectile")));
    ASSERT_TRUE(names.contains(QStringLiteral("ReversalDef")));
    s_opened = 0;
    for (const QString& name : names) {
        EngineDocument document(MCodeFile::StateFile);
        document.setVersion(0x02000000);
        document.fromString(QStringLiteral("[Statedef 200]\n[State 200, 1]\ntype = %1\n").arg(name));
        const KV::CodeBlockData* line = KV::CodeBlockData::testBlockData(document.findBlockByNumber(2));
        ASSERT_TRUE(line) << name.toStdString();
        ASSERT_EQ(line->links().size(), 1) << name.toStdString();
        EXPECT_TRUE(line->links().first()->open()) << name.toStdString();
    }
    EXPECT_EQ(s_opened, names.size());
    MDocsLink::setPageViewer(&TextToolTip::showPage);
}

// The names of the descriptor's triggers.
QStringList triggerNames()
{
    QFile file(KVTest::sourcePath(QStringLiteral("engines/mugen/syntax.xml")));
    QDomDocument descriptor;
    if (!file.open(QIODevice::ReadOnly) || !descriptor.setContent(&file))
        return {};
    QStringList names;
    const QDomNodeList triggers = descriptor.elementsByTagName(QStringLiteral("trigger"));
    for (int i = 0; i < triggers.size(); ++i)
        names << triggers.at(i).toElement().attribute(QStringLiteral("name")).remove(QLatin1Char('*'));
    names.removeDuplicates();
    return names;
}

// Control-click on a trigger opens its page, whether redirected or not.
TEST(DocsLinks, EveryTriggerOpensItsPage)
{
    const SourceDocsInterface iface;
    MDocsLink::setPageViewer(&countPage);
    const QStringList names = triggerNames();
    ASSERT_GT(names.size(), 100);
    s_opened = 0;
    for (const QString& name : names) {
        for (const QString& line : {QStringLiteral("trigger1 = %1"), QStringLiteral("trigger1 = root, %1")}) {
            EngineDocument document(MCodeFile::StateFile);
            // The emulator's own version, which has every trigger.
            document.setVersion(0x04008000);
            document.fromString(QStringLiteral("[Statedef 200]\n[State 200, 1]\ntype = Null\n") + line.arg(name));
            const KV::CodeBlockData* data = KV::CodeBlockData::testBlockData(document.findBlockByNumber(3));
            ASSERT_TRUE(data) << name.toStdString();
            const QString text = document.findBlockByNumber(3).text();
            const int at = text.lastIndexOf(name);
            KV::CodeLink* link = nullptr;
            for (KV::CodeLink* each : data->links())
                link = each->start() <= at && at < each->end() ? each : link;
            ASSERT_TRUE(link) << line.arg(name).toStdString();
            EXPECT_TRUE(link->open()) << line.arg(name).toStdString();
        }
    }
    EXPECT_EQ(s_opened, 2 * names.size());
    MDocsLink::setPageViewer(&TextToolTip::showPage);
}

} // namespace
