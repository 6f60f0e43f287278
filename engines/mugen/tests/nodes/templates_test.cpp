#include "nodes/mgroupdef.h"
#include "nodes/msubgroup.h"
#include "nodes/mvalue.h"
#include "nodes/nodedocument.h"
#include "parser/mcodefile.h"
#include "parser/mgroupinfo.h"
#include "support/kvtest.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

QString folder()
{
    return KVTest::sourcePath(QStringLiteral("engines/mugen/sctrls"));
}

MCodeFile* registry()
{
    return MCodeFile::instance();
}

QStringList templates()
{
    return QDir(folder()).entryList({QStringLiteral("*.sctrl")}, QDir::Files);
}

// The controller types of the descriptor's state files, by their registered spelling.
QStringList controllerTypes()
{
    NodeTest::useResources();
    QStringList types;
    for (const uint id : registry()->blockIds(MCodeFile::StateFile)) {
        if ((id & 0x1E0000) == 0x20000 && id != 0x20003 && (id & 0x1FFFF) != 0)
            types << registry()->keywordFromKeyInt(id);
    }
    return types;
}

TEST(ControllerTemplates, OneForEveryControllerType)
{
    const QStringList files = templates();
    const QStringList types = controllerTypes();
    ASSERT_GT(types.size(), 80);
    for (const QString& type : types) {
        EXPECT_TRUE(files.contains(type + QStringLiteral(".sctrl"), Qt::CaseInsensitive))
            << type.toStdString();
    }
    EXPECT_TRUE(files.contains(QStringLiteral("Null.sctrl")));
}

TEST(ControllerTemplates, EachIsOneBlockOfItsType)
{
    NodeTest::useResources();
    for (const QString& name : templates()) {
        SCOPED_TRACE(name.toStdString());
        QFile file(folder() + QLatin1Char('/') + name);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
        const QString text = QString::fromUtf8(file.readAll());
        const QString type = name.chopped(6);
        const QStringList lines = text.split(QLatin1Char('\n'));
        ASSERT_GE(lines.size(), 3);
        EXPECT_EQ(lines[0], QStringLiteral("[State 0, %1]").arg(type));
        EXPECT_EQ(lines[1], QStringLiteral("type = %1").arg(type));
        EXPECT_TRUE(lines[2].startsWith(QStringLiteral("trigger1 = ")));
        EXPECT_FALSE(text.endsWith(QLatin1Char('\n')));

        const quint32 registered = registry()->registeredKeyInt(type.toLower());
        const quint32 typed = 0x20000 | (registered == MValue::InvalidKeyInt ? 0 : registered & 0x1FFFF);
        const MGroupInfo* set = registry()->blockInfo(MCodeFile::StateFile, typed);
        if (type != QLatin1String("Null")) {
            ASSERT_NE(set, nullptr);
        }
        for (int i = 3; i < lines.size(); ++i) {
            const int eq = lines[i].indexOf(QStringLiteral(" = "));
            ASSERT_GT(eq, 0) << lines[i].toStdString();
            const quint32 id = registry()->keyIntFromLowerCase(lines[i].left(eq).toLower()) & 0x1FFFFF;
            EXPECT_TRUE(set && (set->params.contains(id) || set->params.contains(id & ~0x1E0000u)))
                << lines[i].toStdString();
        }

        // Read back, the template is one controller block with a node per line.
        NodeTest::Document doc;
        doc.fromString(QStringLiteral("[Statedef 200]\n") + text);
        auto* def = dynamic_cast<MGroupDef*>(doc.node(0));
        ASSERT_NE(def, nullptr);
        ASSERT_EQ(def->childCount(), 1u);
        EXPECT_EQ(static_cast<MSubGroup*>(def->childAt(0))->values().size(), lines.size() - 1);
        EXPECT_EQ(static_cast<MSubGroup*>(def->childAt(0))->key(), typed);
    }
}

// The file system tells case; a type in another spelling still finds its template.
TEST(ControllerTemplates, FoundInAnySpelling)
{
    NodeTest::Document doc;
    doc.fromString(QStringLiteral("[Statedef 210]"));
    auto* def = static_cast<MGroupDef*>(doc.node(0));
    def->addGroup(QStringLiteral("go"), QStringLiteral("changestate"));
    EXPECT_TRUE(doc.text().startsWith(QStringLiteral("[Statedef 210]\n\n[State 210, go]\ntype = ChangeState\n")))
        << doc.text().toStdString();
}

} // namespace
