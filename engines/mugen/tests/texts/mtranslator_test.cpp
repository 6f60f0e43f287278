/*
 * Checks MTranslator's table, which turns numeric ids into interface texts and tool tips. The
 * first tests read the source texts with no translator installed; the last one installs
 * GermanTexts, a small translator in code, and looks at which ids follow it. Together they fix the
 * rules for shared texts, texts of their own, and verbatim ones.
 */
#include "texts/mtranslator.h"

#include <QCoreApplication>
#include <QTranslator>

#include <gtest/gtest.h>

#include <climits>

namespace {

// Where an id has no tool tip of its own, its text is expected in both places, as for 0; id 6
// shares the text "New" but brings its own tip.
struct TextCase
{
    unsigned id;
    const char* text;
    const char* toolTip;
};

// Ids that share their text, ids with tool tips of their own, verbatim and empty texts,
// and ids past the table.
const TextCase textCases[] = {
    {0, "New", "New"},
    {6, "New", "New definitions"},
    {19, "New", "New commands"},
    {33, "PalFX editor", "Open the PalFX editor"},
    {90, "", ""},
    {105, "Delete group", "Delete a group of sounds"},
    {112, "Next group", "Next group of sounds from the current"},
    {113, "Backgrounds", "Backgrounds"},
    {114, "X:", "X:"},
    {120, "Play", "Play"},
    {218, "X:", "X:"},
    {247, "Training:", "Training:"},
    {270, "A", "A"},
    {313, "Start", "Start"},
    {317, "vel0.1.0", "vel0.1.0"},
    {318, "", ""},
    {UINT_MAX, "", ""},
};

TEST(MTranslatorTest, TextsAndToolTips)
{
    const MTranslator* translator = MTranslator::instance();
    for (const TextCase& c : textCases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(translator->trText(c.id), QString::fromUtf8(c.text));
        EXPECT_EQ(translator->trToolTip(c.id), QString::fromUtf8(c.toolTip));
        // No id in the table has a what's-this text, so it must stay empty even where a tool tip
        // exists.
        EXPECT_TRUE(translator->trWhatIsThis(c.id).isEmpty());
    }
}

TEST(MTranslatorTest, OneInstanceWithItsOwnContext)
{
    EXPECT_EQ(MTranslator::instance(), MTranslator::instance());
    // Qt uses the class name as the translation context. GermanTexts compares with this very name,
    // so a renamed class would lose its translations.
    EXPECT_STREQ(MTranslator::instance()->metaObject()->className(), "MTranslator");
}

TEST(MTranslatorTest, OnlyTheEmptyIdHasNoText)
{
    // The comparison works both ways: id 90 has to be empty, and the rest of 0 to 317 must not be.
    for (unsigned id = 0; id < 318; ++id)
        EXPECT_EQ(MTranslator::instance()->trText(id).isEmpty(), id == 90) << id;
}

// Translates a few texts of the table's context, and "Start" as a button apart.
class GermanTexts : public QTranslator
{
public:
    QString translate(const char* context, const char* source, const char* disambiguation, int) const override
    {
        // A null string means "no translation here", and Qt then falls back to the source text.
        if (qstrcmp(context, "MTranslator") != 0)
            return QString();
        const QByteArray text(source);
        if (text == "New")
            return QStringLiteral("Neu");
        // The key has no colon, although id 247 shows "Training:"; the test below expects the
        // colon to be added to the translated word.
        if (text == "Training")
            return QStringLiteral("Übung");
        // Translated on purpose: ids 114 and 218 must still show "X:", which proves that they do
        // not ask for a translation.
        if (text == "X:")
            return QStringLiteral("Breite:");
        if (text == "New definitions")
            return QStringLiteral("Neue Definitionen");
        // One source text with two meanings, told apart by the disambiguation: id 313 is the
        // button, id 276 is not. qstrcmp() accepts a null pointer.
        if (text == "Start")
            return qstrcmp(disambiguation, "button") == 0 ? QStringLiteral("Start-Taste") : QStringLiteral("Beginn");
        return QString();
    }
    // QTranslator counts as empty while no file is loaded; this one has its texts in code and must
    // say otherwise.
    bool isEmpty() const override { return false; }
};

TEST(MTranslatorTest, SharedTextsFollowTheirTranslation)
{
    GermanTexts german;
    QCoreApplication::installTranslator(&german);
    const MTranslator* translator = MTranslator::instance();
    EXPECT_EQ(translator->trText(6), QStringLiteral("Neu"));
    EXPECT_EQ(translator->trToolTip(6), QStringLiteral("Neue Definitionen"));
    EXPECT_EQ(translator->trToolTip(0), QStringLiteral("Neu"));
    EXPECT_EQ(translator->trText(279), QStringLiteral("Übung"));
    EXPECT_EQ(translator->trText(247), QStringLiteral("Übung:"));
    EXPECT_EQ(translator->trText(276), QStringLiteral("Beginn"));
    EXPECT_EQ(translator->trText(313), QStringLiteral("Start-Taste"));
    // Verbatim texts stay as they are, and so do the ids that show them.
    EXPECT_EQ(translator->trText(114), QStringLiteral("X:"));
    EXPECT_EQ(translator->trText(218), QStringLiteral("X:"));
    // The check after this shows that texts are looked up at each call: a kept one would still
    // read "Übung:".
    QCoreApplication::removeTranslator(&german);
    EXPECT_EQ(translator->trText(247), QStringLiteral("Training:"));
}

} // namespace
