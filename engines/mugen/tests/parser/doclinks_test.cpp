#include "support/enginedocument.h"
#include "parser/mdocslink.h"
#include "widgets/texttooltip.h"
#include "kv/code/codeblockdata.h"
#include "kv/code/codelink.h"
#include "support/kvtest.h"
#include "support/nullinterface.h"

#include <QDomDocument>
#include <QFile>
#include <QHash>
#include <QTextBlock>

#include <gtest/gtest.h>

#include <algorithm>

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

QString s_page;
int s_opened = 0;

bool keepPage(const QString& html)
{
    s_opened += html.isEmpty() ? 0 : 1;
    s_page = html;
    return true;
}

QDomDocument descriptorDocument()
{
    QFile file(KVTest::sourcePath(QStringLiteral("engines/mugen/syntax.xml")));
    QDomDocument document;
    if (!file.open(QIODevice::ReadOnly) || !document.setContent(&file))
        return {};
    return document;
}

// The names the children of `element` give, in order.
QStringList childNames(const QDomElement& element, const QString& tag)
{
    QStringList names;
    for (QDomElement child = element.firstChildElement(tag); !child.isNull(); child = child.nextSiblingElement(tag))
        names << child.attribute(QStringLiteral("name"));
    return names;
}

// The parts of a page that its written text fills, by the class of the element that holds
// each ("about", "returns", "forms", "example") and, for the entries of its parameter and
// name lists, "param:" or "const:" and the entry's name. A part counts only with text.
QStringList writtenParts(const QString& html)
{
    QDomDocument page;
    if (!page.setContent(html))
        return {QStringLiteral("not a well-formed page")};
    QStringList parts;
    for (const char* tag : {"div", "pre", "dl"}) {
        const QDomNodeList elements = page.elementsByTagName(QLatin1String(tag));
        for (int i = 0; i < elements.size(); ++i) {
            const QDomElement element = elements.at(i).toElement();
            const QString kind = element.attribute(QStringLiteral("class"));
            if (kind.isEmpty() || element.text().trimmed().isEmpty())
                continue;
            parts << kind;
            if (kind != QLatin1String("params") && kind != QLatin1String("consts"))
                continue;
            const QString prefix = kind == QLatin1String("params") ? QStringLiteral("param:") : QStringLiteral("const:");
            // Each entry is a term that starts with the name and the description after it.
            for (QDomElement term = element.firstChildElement(QStringLiteral("dt")); !term.isNull();
                 term = term.nextSiblingElement(QStringLiteral("dt"))) {
                const QDomElement meaning = term.nextSiblingElement();
                if (meaning.tagName() == QLatin1String("dd") && !meaning.text().trimmed().isEmpty())
                    parts << prefix + term.firstChildElement().text();
            }
        }
    }
    return parts;
}

void expectWritten(const QString& name, const QStringList& wanted)
{
    const QStringList parts = writtenParts(s_page);
    for (const QString& part : wanted)
        EXPECT_TRUE(parts.contains(part)) << name.toStdString() << ": the page has no written " << part.toStdString();
}

// The controllers of the descriptor, by the name a state file writes after "type =", with
// the parameters of their own block, and Null, which the parser knows by itself.
QList<QPair<QString, QStringList>> descriptorControllers()
{
    QList<QPair<QString, QStringList>> found{qMakePair(QStringLiteral("Null"), QStringList())};
    const QDomNodeList blocks = descriptorDocument().elementsByTagName(QStringLiteral("block"));
    for (int i = 0; i < blocks.size(); ++i) {
        const QDomElement block = blocks.at(i).toElement();
        const QString type = block.attribute(QStringLiteral("type"));
        // "Name:state.Name" only repeats a controller for the state group.
        if (type.startsWith(QLatin1String("State>")) && !type.contains(QLatin1String(":state.")))
            found << qMakePair(type.mid(6).section(QLatin1Char(':'), 0, 0), childNames(block, QStringLiteral("param")));
    }
    return found;
}

// Control-click on a controller's type opens its written page, also for a controller that
// takes the parameters of another ("Projectile:HitDef"): a description, a row with a
// meaning for each parameter, an example.
TEST(DocsLinks, EveryControllerTypeOpensItsWrittenPage)
{
    const SourceDocsInterface iface;
    MDocsLink::setPageViewer(&keepPage);
    const auto all = descriptorControllers();
    ASSERT_TRUE(std::any_of(all.begin(), all.end(), [](const auto& c) { return c.first == QLatin1String("Projectile"); }));
    ASSERT_TRUE(std::any_of(all.begin(), all.end(), [](const auto& c) { return c.first == QLatin1String("ReversalDef"); }));
    s_opened = 0;
    for (const auto& [name, params] : all) {
        EngineDocument document(MCodeFile::StateFile);
        document.setVersion(0x02000000);
        document.fromString(QStringLiteral("[Statedef 200]\n[State 200, 1]\ntype = %1\n").arg(name));
        const KV::CodeBlockData* line = KV::CodeBlockData::testBlockData(document.findBlockByNumber(2));
        ASSERT_TRUE(line) << name.toStdString();
        ASSERT_EQ(line->links().size(), 1) << name.toStdString();
        s_page.clear();
        EXPECT_TRUE(line->links().first()->open()) << name.toStdString();
        QStringList wanted{QStringLiteral("about"), QStringLiteral("example")};
        for (const QString& param : params)
            wanted << QStringLiteral("param:") + param;
        expectWritten(name, wanted);
    }
    EXPECT_EQ(s_opened, all.size());
    MDocsLink::setPageViewer(&TextToolTip::showPage);
}

// The descriptor's triggers, each with the trigger constants it takes.
QList<QPair<QString, QStringList>> triggers()
{
    const QDomDocument syntax = descriptorDocument();
    QHash<QString, QStringList> constants;
    const QDomNodeList lists = syntax.elementsByTagName(QStringLiteral("consts"));
    for (int i = 0; i < lists.size(); ++i)
        constants.insert(lists.at(i).toElement().attribute(QStringLiteral("name")),
                         childNames(lists.at(i).toElement(), QStringLiteral("const")));
    QList<QPair<QString, QStringList>> found;
    QStringList seen;
    const QDomNodeList all = syntax.elementsByTagName(QStringLiteral("trigger"));
    for (int i = 0; i < all.size(); ++i) {
        const QString name = all.at(i).toElement().attribute(QStringLiteral("name")).remove(QLatin1Char('*'));
        if (!seen.contains(name)) {
            seen << name;
            found << qMakePair(name, constants.value(name));
        }
    }
    return found;
}

// Control-click on a trigger opens its written page, whether redirected or not: a
// description, its value, its forms, an example and, for a trigger that takes a name,
// every name the descriptor knows.
TEST(DocsLinks, EveryTriggerOpensItsWrittenPage)
{
    const SourceDocsInterface iface;
    MDocsLink::setPageViewer(&keepPage);
    const auto all = triggers();
    ASSERT_GT(all.size(), 100);
    s_opened = 0;
    for (const auto& [name, constants] : all) {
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
            s_page.clear();
            EXPECT_TRUE(link->open()) << line.arg(name).toStdString();
            QStringList wanted{QStringLiteral("about"), QStringLiteral("returns"), QStringLiteral("forms"),
                               QStringLiteral("example")};
            for (const QString& constant : constants)
                wanted << QStringLiteral("const:") + constant;
            expectWritten(name, wanted);
        }
    }
    EXPECT_EQ(s_opened, 2 * all.size());
    MDocsLink::setPageViewer(&TextToolTip::showPage);
}

} // namespace
