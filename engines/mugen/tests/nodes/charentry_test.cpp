// Select-file character entries: the text form of the record and the line edits.
#include "nodes/mcharentry.h"
#include "nodes/nodedocument.h"

#include "kv/code/codeparser.h"

#include <QTextBlock>

#include <gtest/gtest.h>

#include <functional>

namespace {

using Properties = MCharEntry::Properties;

// Callers pass order 1 and boss 0 for "not set". A default Properties differs from that: its order
// is 0, which is written out.
Properties record(const char* character, const char* stage, const char* music, int order, int boss,
                  bool includeStage)
{
    Properties p;
    p.character = QString::fromUtf8(character);
    p.stage = QString::fromUtf8(stage);
    p.music = QString::fromUtf8(music);
    p.order = order;
    p.boss = boss;
    p.includeStage = includeStage;
    return p;
}

struct FormCase
{
    const char* label;
    Properties properties;
    const char* text;
};

class CharEntryForm : public testing::TestWithParam<FormCase>
{
};

TEST_P(CharEntryForm, WritesTheOptionsInTheirOrder)
{
    EXPECT_EQ(MCharEntry::propertiesToString(GetParam().properties), QString::fromUtf8(GetParam().text));
}

// An option is written only when it differs from its neutral value: order unless it is 1, boss
// only above 0, includestage only when true, texts only when not empty. The separator comes before
// each option, so an empty character with order 0 gives ", order=0". A "\r\n" pair turns into one
// space, not two.
INSTANTIATE_TEST_SUITE_P(
    Cases, CharEntryForm,
    testing::Values(
        FormCase{"defaults left out", record("kfm", "stages/kfm.def", "", 1, 0, false), "kfm, stages/kfm.def"},
        FormCase{"order then boss", record("kfm", "stages/kfm.def", "", 3, 1, false),
                 "kfm, stages/kfm.def, order=3, boss=1"},
        FormCase{"record without values", Properties(), ", order=0"},
        FormCase{"includestage before order and boss", record("kfm", "", "", 2, 4, true),
                 "kfm, includestage=1, order=2, boss=4"},
        FormCase{"no stage, music follows the character", record("kfm", "", "sound/kfm.mp3", 1, 0, false),
                 "kfm, music=sound/kfm.mp3"},
        FormCase{"every option", record("kfm", "stages/kfm.def", "a.mp3", 5, 2, true),
                 "kfm, stages/kfm.def, music=a.mp3, includestage=1, order=5, boss=2"},
        FormCase{"negative boss writes nothing", record("kfm", "", "", 1, -3, false), "kfm"},
        FormCase{"everything empty", record("", "", "", 1, 0, false), ""},
        // A line break in a text must not start a line of its own.
        FormCase{"line breaks become spaces", record("k\nfm", "st\r\nage", "", 1, 0, false), "k fm, st age"}),
    [](const testing::TestParamInfo<FormCase>& info) { return NodeTest::caseName(info.param.label); });

// Entries need a concrete class: the core's keyword text and rename are left open.
class Entry : public MCharEntry
{
public:
    using MCharEntry::MCharEntry;
    QString keywordToString(unsigned int) const override { return QString(); }
    void setName(const QString&) override {}
};

// Reads "character[, stage][, key=value]..." lines, ";" in front for a disabled entry.
class EntryParser : public KV::CodeParser
{
public:
    // An empty line gets no node. A line that already has an Entry keeps that object and has it
    // refreshed; any other line gets a new one.
    KV::CodeNode* parseLine(const QString& text, const QTextBlock& block, KV::CodeNode* oldNode,
                            KV::CodeNode* preceding, KV::RootCode& root, KV::CodeParserSyntax*) override
    {
        QString line = text.trimmed();
        if (line.isEmpty())
            return nullptr;
        const bool enabled = !line.startsWith(QLatin1Char(';'));
        if (!enabled)
            line = line.mid(1);
        // The leading ";" is already gone here, so the first one left starts the trailing comment:
        // ";kfm ; old" is read as "kfm" and disabled.
        const int comment = line.indexOf(QLatin1Char(';'));
        const Properties properties = read(comment < 0 ? line : line.left(comment));
        if (auto* old = dynamic_cast<Entry*>(oldNode)) {
            // The record goes in at index 2 and the enabled state at index 3; the first two places
            // are only filled. This is the way a setter's text edit gets back into the record.
            old->valueChanged(QVariantList{0, QVariant(), QVariant::fromValue(properties), enabled});
            return old;
        }
        // The first entry has no preceding node and is attached to the root instead.
        return allocateNode<Entry>(block, preceding ? preceding : &root, properties, enabled);
    }

private:
    static Properties read(const QString& text)
    {
        Properties p;
        // Properties starts with order 0, but a line without "order=" means 1; without this, each
        // rewrite of such a line would add "order=0".
        p.order = 1;
        const QStringList parts = text.split(QLatin1Char(','));
        p.character = parts.value(0).trimmed();
        for (int i = 1; i < parts.size(); ++i) {
            const QString part = parts.at(i).trimmed();
            const QString key = part.section(QLatin1Char('='), 0, 0).trimmed();
            // Takes everything after the first "=", so "music=a=b" gives "a=b".
            const QString value = part.section(QLatin1Char('='), 1).trimmed();
            // A part without "=" is the stage wherever it stands, and the last such part wins. In
            // "kfm, order=2, music=a.mp3, stages/kfm.def" it is found at the very end.
            if (!part.contains(QLatin1Char('=')))
                p.stage = part;
            else if (key == QLatin1String("music"))
                p.music = value;
            else if (key == QLatin1String("includestage"))
                p.includeStage = value.toInt() != 0;
            else if (key == QLatin1String("order"))
                p.order = value.toInt();
            else if (key == QLatin1String("boss"))
                p.boss = value.toInt();
        }
        // Parts with an unknown key have been passed over, so they are not in the record and
        // cannot be written back from it.
        return p;
    }
};

class CharEntryEdit : public testing::Test
{
protected:
    void load(const char* text) { doc.fromString(QString::fromUtf8(text)); }
    // Null when the line has no node or one of another class, hence the ASSERT_NE before first
    // use.
    Entry* entry(int line) const { return dynamic_cast<Entry*>(doc.node(line)); }
    QString line(int n) const { return doc.findBlockByNumber(n).text(); }

    // Declared before doc, which takes its address: members are destroyed in reverse order, so the
    // parser outlives the document.
    EntryParser parser;
    NodeTest::Document doc{MCodeFile::SelectFile, &parser};
};

TEST_F(CharEntryEdit, FieldSettersRewriteTheLineInTheFixedOrder)
{
    load("kfm, order=2, music=a.mp3, stages/kfm.def ; the first");
    ASSERT_NE(entry(0), nullptr);
    EXPECT_EQ(entry(0)->valueType(), 45u);
    // The text comes from the record, so it is in the fixed order at once, while the line itself
    // keeps the typed order until a setter rewrites it.
    EXPECT_EQ(entry(0)->asString(), QStringLiteral("kfm, stages/kfm.def, music=a.mp3, order=2"));

    entry(0)->setBoss(1);
    EXPECT_EQ(line(0), QStringLiteral("kfm, stages/kfm.def, music=a.mp3, order=2, boss=1 ; the first"));
    // The parser's refresh is what changes the record.
    EXPECT_EQ(entry(0)->properties().boss, 1);

    struct Step
    {
        std::function<void(Entry*)> edit;
        const char* line;
    };
    // The steps build on each other: each starts from the line the one before left, so their order
    // matters. setOrder(1) and setBoss(0) remove their options, as those values are not written.
    const Step steps[] = {
        {[](Entry* e) { e->setCharacter(QStringLiteral("Ryu")); }, "Ryu, stages/kfm.def, music=a.mp3, order=2, boss=1"},
        {[](Entry* e) { e->setStage(QString()); }, "Ryu, music=a.mp3, order=2, boss=1"},
        {[](Entry* e) { e->setMusic(QString()); }, "Ryu, order=2, boss=1"},
        {[](Entry* e) { e->setIncludeStage(true); }, "Ryu, includestage=1, order=2, boss=1"},
        {[](Entry* e) { e->setOrder(1); }, "Ryu, includestage=1, boss=1"},
        {[](Entry* e) { e->setBoss(0); }, "Ryu, includestage=1"},
        {[](Entry* e) { e->setStage(QStringLiteral("stages/a\nb.def")); }, "Ryu, stages/a b.def, includestage=1"},
    };
    for (const Step& step : steps) {
        // The entry is looked up again for each step, because the edit before it made the parser
        // go over the line.
        step.edit(entry(0));
        EXPECT_EQ(line(0), QString::fromUtf8(step.line) + QStringLiteral(" ; the first"));
        // The last step passes a stage with a line break, which must not split the line in two.
        EXPECT_EQ(doc.blockCount(), 1);
    }
    // One undo takes back the whole last setter, the stage, and nothing of the step before it.
    doc.undo();
    EXPECT_EQ(line(0), QStringLiteral("Ryu, includestage=1 ; the first"));
}

TEST_F(CharEntryEdit, EnabledStateIsTheLinesComment)
{
    load("kfm, stages/kfm.def\n;Ryu");
    ASSERT_NE(entry(1), nullptr);
    EXPECT_TRUE(entry(0)->isEnabled());
    EXPECT_FALSE(entry(1)->isEnabled());

    const QString before = doc.text();
    // Setting the state an entry already has must leave both the text and the undo history alone.
    const int steps = doc.availableUndoSteps();
    entry(0)->setEnabled(true);
    entry(1)->setEnabled(false);
    EXPECT_EQ(doc.text(), before);
    EXPECT_EQ(doc.availableUndoSteps(), steps);

    entry(0)->setEnabled(false);
    entry(1)->setEnabled(true);
    // Disabling puts ";" directly in front of the line and enabling removes just that; the rest of
    // the line stays.
    EXPECT_EQ(doc.text(), QStringLiteral(";kfm, stages/kfm.def\nRyu"));
    EXPECT_FALSE(entry(0)->isEnabled());
    EXPECT_TRUE(entry(1)->isEnabled());
}

TEST(CharEntryValue, AnythingButARecordCountsAsAnEmptyOne)
{
    NodeTest::useResources();
    Entry entry(QTextBlock(), nullptr, record("kfm", "", "", 4, 0, false), true);
    EXPECT_EQ(entry.properties().order, 4);
    // Index 2 holds a plain string instead of a record, so the entry falls back to a default
    // Properties with order 0, while the state at index 3 is still taken.
    entry.valueChanged(QVariantList{0, QVariant(), QStringLiteral("kfm"), false});
    EXPECT_FALSE(entry.isEnabled());
    EXPECT_EQ(entry.properties().character, QString());
    EXPECT_EQ(entry.asString(), QStringLiteral(", order=0"));
    // Too short a refresh is no refresh.
    entry.valueChanged(QVariantList{0, QVariant()});
    // The list ends before the places of the record and the state, so the entry keeps what it had.
    EXPECT_FALSE(entry.isEnabled());
    // Without a document a setter has nothing to write and changes nothing.
    entry.setOrder(2);
    EXPECT_EQ(entry.properties().order, 0);
    // The lookup by text succeeds only if the type is registered under exactly this name.
    EXPECT_TRUE(QMetaType::type("MCharEntry::Properties") != QMetaType::UnknownType);
}

} // namespace
