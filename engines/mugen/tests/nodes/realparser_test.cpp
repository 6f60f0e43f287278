// The nodes as the engine's own line parser builds them from real files.
#include "nodes/mgroupdef.h"
#include "parser/mgroupinfo.h"
#include "nodes/msingletongroup.h"
#include "nodes/msubgroup.h"
#include "nodes/mvalue.h"
#include "nodes/nodedocument.h"

#include "kv/archive/filesystemarchive.h"
#include "support/kvtest.h"

#include <QRegularExpression>
#include <QTextBlock>

#include <gtest/gtest.h>

using NodeTest::Document;

namespace {

bool load(Document& doc, const char* file)
{
    return doc.fromFile(*KV::FileSystemArchive::instance(), KVTest::fixturePath(QString::fromUtf8(file)), 0,
                        nullptr);
}

QList<MGroupDef*> definitions(const Document& doc)
{
    QList<MGroupDef*> out;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        if (auto* def = dynamic_cast<MGroupDef*>(doc.nodeInBlock(b)))
            out << def;
    }
    return out;
}

TEST(RealParser, DefinitionsOwnTheControllersOfTheFile)
{
    Document doc(MCodeFile::StateFile, MCodeFile::instance());
    ASSERT_TRUE(load(doc, "data/common1.cns"));
    static const QRegularExpression controller(QStringLiteral("^\\s*\\[\\s*state\\s"),
                                               QRegularExpression::CaseInsensitiveOption);
    int headers = 0;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        headers += controller.match(b.text()).hasMatch() ? 1 : 0;
    unsigned owned = 0;
    const QList<MGroupDef*> defs = definitions(doc);
    ASSERT_FALSE(defs.isEmpty());
    for (MGroupDef* def : defs) {
        owned += def->childCount();
        for (MSubGroup* sub : def->subGroups())
            EXPECT_EQ(sub->parent(), def);
    }
    EXPECT_GT(headers, 100);
    EXPECT_EQ(int(owned), headers);
}

TEST(RealParser, TemplateBlockIsReadAsItsController)
{
    Document doc(MCodeFile::StateFile, MCodeFile::instance());
    ASSERT_TRUE(load(doc, "data/common1.cns"));
    const QString before = doc.toPlainText();
    MGroupDef* def = definitions(doc).first();
    const unsigned count = def->childCount();
    MSubGroup* made = def->addGroup(QStringLiteral("Back to standing"), QStringLiteral("ChangeState"));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(def->childCount(), count + 1);
    EXPECT_EQ(made->key(), 0x20041u);
    EXPECT_EQ(made->number(), def->number());
    EXPECT_EQ(made->name(), QStringLiteral("Back to standing"));
    EXPECT_NE(made->valueFromKeyInt(MValue::strToKey(QStringLiteral("value"))), nullptr);
    ASSERT_NE(made->info(), nullptr);
    EXPECT_TRUE(made->info()->params.contains(58));
    doc.undo();
    EXPECT_EQ(doc.toPlainText(), before);
}

TEST(RealParser, RewrittenValueKeepsItsCommentAndIsReported)
{
    Document doc(MCodeFile::StateFile, MCodeFile::instance());
    ASSERT_TRUE(load(doc, "chars/raptor/raptor.cns"));
    MSingletonGroup* data = nullptr;
    for (QTextBlock b = doc.begin(); b.isValid() && !data; b = b.next())
        data = dynamic_cast<MSingletonGroup*>(doc.nodeInBlock(b));
    ASSERT_NE(data, nullptr);
    MValue* life = data->valueFromKeyInt(MValue::strToKey(QStringLiteral("life")));
    ASSERT_NE(life, nullptr);
    const int line = life->lineNo();
    doc.record({{data->key(), life->key()}});
    doc.reports.clear();
    life->setValue(900);
    EXPECT_TRUE(doc.findBlockByNumber(line).text().startsWith(QStringLiteral("life = 900")));
    EXPECT_TRUE(doc.findBlockByNumber(line).text().endsWith(QStringLiteral(";Amount of life to start with")));
    life = data->valueFromKeyInt(MValue::strToKey(QStringLiteral("life")));
    ASSERT_NE(life, nullptr);
    EXPECT_EQ(life->asInt(), 900);
    bool reported = false;
    for (const NodeTest::Report& report : doc.reports)
        reported |= report.reason == MCodeDocument::ValueChanged && report.key == life->key();
    EXPECT_TRUE(reported);
}

} // namespace
