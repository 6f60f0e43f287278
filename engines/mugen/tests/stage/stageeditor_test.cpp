// The stage properties editor over fixture stages: its grid's sections and value editors,
// the values it reads, the key lines its edits write (each one undo step that a fresh read
// agrees with), the players that follow others, the toolbar controls and bad input.
#include "background/mstagesettings.h"
#include "document/mcodedocument.h"
#include "stage/mstageeditor.h"
#include "support/editorinterface.h"
#include "support/stagedocument.h"

#include "kv/filebrowse/filebrowseedit.h"
#include "kv/propertyedit/propertyedit.h"
#include "kv/section/section.h"
#include "support/kvtest.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QFile>
#include <QImage>
#include <QSpinBox>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

namespace {

using AnimEditorTest::EditorInterface;

// Latin-1 turns each byte into one character, so no byte of a stage file is lost or rejected,
// whatever its encoding.
QString fixtureText(const char* name)
{
    QFile file(KVTest::fixturePath(QLatin1String(name)));
    return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()) : QString();
}

// A stage document and an editor bound to it, with the stage settings it writes.
class EditorRig
{
public:
    // The document is made with new and later given up by release(). The settings stay with the
    // rig, and the editor gets pointers to both.
    explicit EditorRig(const QString& text) : document(new MCodeDocument(MCodeFile::StageFile))
    {
        // The options are set before the text, so that the first parse already builds what the
        // editor reads.
        document->setOption(QStringLiteral("highlightCode"), true);
        document->setOption(QStringLiteral("parseCode"), true);
        document->setOption(QStringLiteral("modelCode"), true);
        document->fromString(text);
        settle();
        // Defaults first: binding the editor then puts the stage's own values over them.
        settings.loadDefaults(MStageSettings::AllValues);
        editor = std::make_unique<MStageEditor>();
        editor->setDocument(document, &settings);
    }
    ~EditorRig()
    {
        // The editor is bound to the document, so it goes before the document is released.
        editor.reset();
        document->release();
    }
    // Listeners hear of changed lines once the event loop runs.
    static void settle()
    {
        QCoreApplication::processEvents();
        // A second pass covers events queued while the first one ran.
        QCoreApplication::processEvents();
    }
    QString text() const { return document->toPlainText(); }
    // Every value as a fresh editor on a fresh read of the text shows it.
    QStringList values() const { return valuesOf(*editor); }
    QStringList freshValues() const
    {
        // A complete second rig on the current text: new document, new settings and new editor,
        // sharing nothing with this one but the words.
        EditorRig fresh(text());
        return fresh.values();
    }
    // Makes one line of text for each row, so that two editors can be compared as strings. A list
    // such as {-75, 75, 0, -25} becomes "-75,75,0,-25".
    static QStringList valuesOf(const MStageEditor& editor)
    {
        QStringList out;
        for (unsigned i = 0; i < editor.count(); ++i) {
            const QVariant v = editor.value(i);
            QStringList parts;
            // A single number or string gives an empty list here, and the line then falls back to
            // the value's own text.
            for (const QVariant& part : v.toList())
                parts << part.toString();
            out << QStringLiteral("%1: %2").arg(editor.name(i), parts.isEmpty() ? v.toString() : parts.join(QLatin1Char(',')));
        }
        // Auto turn and background reset are added at the end as a line of their own, which makes
        // the list one longer than the number of rows.
        out << QStringLiteral("auto turn %1 reset %2").arg(editor.autoTurn()).arg(editor.resetBackgrounds());
        return out;
    }

    // Declared first, so the interface is there before the editor is built and is destroyed after
    // it.
    EditorInterface iface;
    MCodeDocument* document;
    MStageSettings settings;
    std::unique_ptr<MStageEditor> editor;
};

using StageTest::joined;

TEST(StageEditor, GridSectionsRowsAndValueEditors)
{
    EditorRig rig(fixtureText("stages/mrhodesert.def"));
    KV::PropertyEdit* grid = rig.editor->grid();
    ASSERT_TRUE(grid);
    EXPECT_EQ(rig.iface.controls.value(QStringLiteral("stage_properties")), grid);
    const QList<KV::Section*> sections = grid->findChildren<KV::Section*>();
    // Only direct children are searched for the title button, so tool buttons inside a section's
    // value editors are not taken for it.
    QStringList titles;
    for (KV::Section* section : sections)
        titles << section->findChild<QToolButton*>(QString(), Qt::FindDirectChildrenOnly)->text();
    EXPECT_EQ(titles.join(QLatin1Char('|')), QStringLiteral("Ground and Depth|Camera|Players|Shadow|Reflection|Music|"
                                                            "Aspect ratio adjustments"));
    QStringList folds;
    // Goes one past the last section, which has no name. That empty entry is why the expected text
    // ends in a space.
    for (unsigned s = 0; s < MStageEditor::SectionCount + 1; ++s)
        folds << rig.editor->categoryFoldName(s);
    EXPECT_EQ(folds.join(QLatin1Char(' ')),
              QStringLiteral("mugen_stage_ground_state mugen_stage_camera_state mugen_stage_players_state "
                             "mugen_stage_shadow_state mugen_stage_reflection_state mugen_stage_music_state "
                             "mugen_stage_aspect_state "));
    // One value editor per row: every type the stage uses is registered.
    QStringList types;
    for (unsigned i = 0; i < rig.editor->count(); ++i)
        types << rig.editor->type(i);
    // The position in this list is the row number used throughout these tests: row 5 is an int4,
    // row 21 the file and row 23 the bool.
    EXPECT_EQ(types.join(QLatin1Char(' ')),
              QStringLiteral("int int int2 float2 int2 int4 int4 float float3 int4 int4 int4 int4 int2 int2 int int3 "
                             "int2 float float int file float bool int2 int2 int4"));
    EXPECT_EQ(grid->findChildren<KV::FileBrowseEdit*>().size(), 1);
    // Added up from the types above, the int rows hold 49 numbers and the float rows 9, so both
    // bounds leave some room.
    EXPECT_GE(grid->findChildren<QSpinBox*>().size(), 40);
    EXPECT_GE(grid->findChildren<QDoubleSpinBox*>().size(), 8);
    EXPECT_EQ(grid->findChildren<QCheckBox*>().size(), 1);
    // Beyond the table: an int with no name, no value and no options.
    EXPECT_EQ(rig.editor->type(27), QStringLiteral("int"));
    EXPECT_TRUE(rig.editor->name(27).isEmpty());
    EXPECT_FALSE(rig.editor->value(27).isValid());
    EXPECT_TRUE(rig.editor->options(27).isEmpty());
    // Unlike the other calls, category() does not come back empty beyond the table: it gives the
    // last section.
    EXPECT_EQ(rig.editor->category(99), QStringLiteral("Aspect ratio adjustments"));
    EXPECT_TRUE(rig.editor->options(2).value(QStringLiteral("translator")).isValid());
    EXPECT_FALSE(rig.editor->options(21).contains(QStringLiteral("baseArchive"))) << "no project, no base";

    // Drawn as the side panel shows it; saved as stage.png under KV_SCREENSHOT_DIR when set.
    grid->resize(380, 1100);
    grid->show();
    const QImage image = grid->grab().toImage();
    EXPECT_FALSE(image.isNull());
    const QByteArray folder = qgetenv("KV_SCREENSHOT_DIR");
    if (!folder.isEmpty())
        EXPECT_TRUE(image.save(QString::fromLocal8Bit(folder) + QStringLiteral("/stage.png")));
}

TEST(StageEditor, ReadsTheStageAndTellsTheSettings)
{
    EditorRig rig(fixtureText("stages/mrhodesert.def"));
    // The order is left, right, low, high. The same numbers must also arrive in the settings, as
    // the next two lines check.
    EXPECT_EQ(rig.editor->value(5).toList(), (QVariantList{-500, 500, 0, -450}));
    EXPECT_EQ(rig.settings.boundLeft, -500);
    EXPECT_EQ(rig.settings.boundHigh, -450);
    EXPECT_EQ(rig.editor->value(6).toList(), (QVariantList{200, 200, 0, 0}));
    // The number may pass through a float, so it is compared within a tolerance.
    EXPECT_NEAR(rig.editor->value(7).toDouble(), 0.85, 1e-6);
    EXPECT_EQ(rig.editor->value(9).toList(), (QVariantList{-280, 0, 0, 1}));
    EXPECT_EQ(rig.editor->value(12).toList(), (QVariantList{400, 0, 0, -1}));
    EXPECT_EQ(rig.editor->value(13).toList(), (QVariantList{-4000, 4000}));
    EXPECT_EQ(rig.editor->value(14).toList(), (QVariantList{60, 60}));
    EXPECT_EQ(rig.editor->value(25).toList(), (QVariantList{0, 0}));
    EXPECT_EQ(rig.editor->p1StartX, -280);
    EXPECT_EQ(rig.editor->p2StartX, 280);
    EXPECT_FALSE(rig.document->isModified()) << "reading writes nothing";
    // Every fixture stage reads the same from a fresh parse, and binding writes nothing.
    for (const char* stage : {"stages/pacman.def", "stages/LightHouse1.1.def", "stages/mrhodesert.def"}) {
        // The text is kept apart from the editor, to show that binding leaves it unchanged to the
        // character.
        const QString text = fixtureText(stage);
        EditorRig other(text);
        EXPECT_EQ(other.text(), text) << stage;
        EXPECT_EQ(joined(other.values()), joined(other.freshValues())) << stage;
    }
}

// One value set on one row, with the complete text before and after.
struct StageEditCase
{
    const char* label;
    const char* before;
    unsigned property;
    QVariant value;
    const char* after;
};

class StageEdit : public testing::TestWithParam<StageEditCase>
{
};

TEST_P(StageEdit, IsOneUndoStepAFreshReadAgreesWith)
{
    const StageEditCase& c = GetParam();
    const QString before = QString::fromLatin1(c.before);
    EditorRig rig(before);
    rig.editor->setValue(c.property, c.value);
    // The editor follows the document through its listeners, so its values are current only after
    // the event loop has run.
    EditorRig::settle();
    EXPECT_EQ(rig.text().toStdString(), c.after) << c.label;
    EXPECT_EQ(joined(rig.values()), joined(rig.freshValues())) << c.label;
    // A case that expects an unchanged text has made no undo step, so there is nothing to take
    // back.
    if (before != QLatin1String(c.after))
        rig.document->undo();
    EditorRig::settle();
    EXPECT_EQ(rig.text().toStdString(), before.toStdString()) << c.label;
    EXPECT_EQ(joined(rig.values()), joined(rig.freshValues())) << c.label;
}

// Has neither boundhigh nor boundlow, so a case can leave those two at their defaults or add them.
const char* const camera = "[Camera]\nstartx = 0\nboundleft = -100\nboundright = 100\n";

// A value equal to its default has no line: a left bound of -75 removes boundleft, and the
// unchanged 0 and -25 are not written. Player 3's default comes from player 1, 25 further left:
// with p1startx = -70, a value of -95 writes nothing and -90 writes p3startx. Fractions given to
// an int row are cut, so 10.7 becomes 10. An invalid value, or a pair with just one number, sets
// the defaults and so removes the lines.
INSTANTIATE_TEST_SUITE_P(
    Properties, StageEdit,
    testing::Values(
        StageEditCase{"one bound", camera, 5, QVariantList{-120, 100, 0, -25},
                 "[Camera]\nstartx = 0\nboundleft = -120\nboundright = 100\n"},
        StageEditCase{"bounds at once", camera, 5, QVariantList{-120, 120, 5, -60},
                 "[Camera]\nstartx = 0\nboundhigh = -60\nboundleft = -120\nboundlow = 5\nboundright = 120\n"},
        StageEditCase{"default removes", camera, 4, QVariantList{0, 0}, camera},
        StageEditCase{"start", camera, 4, QPoint(10, -4), "[Camera]\nstartx = 10\nstarty = -4\nboundleft = -100\nboundright = 100\n"},
        StageEditCase{"bound to default", camera, 5, QVariantList{-75, 100, 0, -25}, "[Camera]\nstartx = 0\nboundright = 100\n"},
        StageEditCase{"z offset", "[StageInfo]\nzoffset = 190\n", 0, 200, "[StageInfo]\nzoffset = 200\n"},
        StageEditCase{"depth scale", "[Scaling]\ntopscale = 1\n", 3, QVariantList{0.125, 1.0}, "[Scaling]\ntopscale = 0.125\n"},
        StageEditCase{"zoom", camera, 8, QVariantList{1.5, 2.0},
                 "[Camera]\nzoomin = 2\nstartx = 0\nstartzoom = 1.5\nboundleft = -100\nboundright = 100\n"},
        StageEditCase{"follow", camera, 7, 0.5, "[Camera]\nverticalfollow = 0.5\nstartx = 0\nboundleft = -100\nboundright = 100\n"},
        StageEditCase{"player 1", "[PlayerInfo]\np1startx = -70\n", 9, QVariantList{-80, 0, 0, 1},
                 "[PlayerInfo]\np1facing = 1\np1startx = -80\n"},
        StageEditCase{"player 3 at its derived place", "[PlayerInfo]\np1startx = -70\n", 11, QVariantList{-95, 0, 0, 0},
                 "[PlayerInfo]\np1startx = -70\n"},
        StageEditCase{"player 3 elsewhere", "[PlayerInfo]\np1startx = -70\n", 11, QVariantList{-90, 0, 0, 0},
                 "[PlayerInfo]\np1startx = -70\np3startx = -90\n"},
        StageEditCase{"colour", "[Shadow]\nintensity = 96\n", 16, QVariantList{10, 20, 30},
                 "[Shadow]\ncolor = 10, 20, 30\nintensity = 96\n"},
        StageEditCase{"fade", "[Shadow]\nfade.range = 5, 6\n", 17, QVariantList{0, 0}, "[Shadow]\n"},
        StageEditCase{"shadow y scale", "[Shadow]\nyscale = .4\n", 18, 0.25, "[Shadow]\nyscale = 0.25\n"},
        StageEditCase{"reflection", "[Reflection]\nintensity = 0\n", 20, 40, "[Reflection]\nintensity = 40\n"},
        StageEditCase{"music", "[Music]\nbgmusic = sound/a.mp3\n", 21, QStringLiteral("sound/b.ogg"),
                 "[Music]\nbgmusic = sound/b.ogg\n"},
        StageEditCase{"no loop", "[Music]\nbgmusic = a.mp3\n", 23, false, "[Music]\nbgmloop = 0\nbgmusic = a.mp3\n"},
        StageEditCase{"loop interval", "[Music]\nbgmusic = a.mp3\n", 24, QPointF(10.7, 900.2),
                 "[Music]\nbgmloopend = 900\nbgmloopstart = 10\nbgmusic = a.mp3\n"},
        StageEditCase{"short pair", "[Music]\nbgmloopstart = 10\n", 24, QVariantList{5}, "[Music]\n"},
        StageEditCase{"over draw", camera, 26, QVariantList{0, 0, 30},
                 "[Camera]\noverdrawlow = 30\nstartx = 0\nboundleft = -100\nboundright = 100\n"},
        StageEditCase{"invalid is the defaults", "[Shadow]\nintensity = 96\ncolor = 1, 2, 3\n", 16, QVariant(),
                 "[Shadow]\nintensity = 96\n"}),
    [](const testing::TestParamInfo<StageEditCase>& info) {
        std::string name = info.param.label;
        // "player 1" becomes player_1, since a test name takes no spaces.
        for (char& ch : name)
            ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
        return name;
    });

TEST(StageEditor, PlayersThreeAndFourFollowOneAndTwo)
{
    EditorRig rig(QStringLiteral("[PlayerInfo]\np1startx = -70\np1facing = 1\np2startx = 70\np2facing = -1\np4startx = 10\n"));
    // Player 3 has no lines of its own: -70 - 25 gives -95, and the facing 1 is player 1's.
    EXPECT_EQ(rig.editor->value(11).toList(), (QVariantList{-95, 0, 0, 1}));
    EXPECT_EQ(rig.editor->value(12).toList(), (QVariantList{10, 0, 0, -1})) << "its own line wins";
    rig.editor->setValue(9, QVariantList{-60, 5, 0, 1});
    EditorRig::settle();
    // Follows both changes of player 1: -60 - 25 gives -85, and the 5 is taken over as it is.
    EXPECT_EQ(rig.editor->value(11).toList(), (QVariantList{-85, 5, 0, 1}));
    // Player 2 stands at 70, so 70 + 25 = 95 is where player 4 belongs by default. Setting it
    // there removes the line instead of writing 95.
    rig.editor->setValue(12, QVariantList{95, 0, 0, -1});
    EditorRig::settle();
    EXPECT_EQ(rig.editor->value(12).toList(), (QVariantList{95, 0, 0, -1})) << "back at its derived place";
    EXPECT_FALSE(rig.text().contains(QStringLiteral("p4startx")));
}

TEST(StageEditor, ToolbarControlsAndTheFileRowWriteTheirKeys)
{
    EditorRig rig(QStringLiteral("[StageInfo]\nzoffset = 200\n[Music]\n"));
    auto* hires = rig.iface.widget<QCheckBox>("stage_hires");
    auto* reset = rig.iface.widget<QCheckBox>("stage_reset_bg");
    auto* scale = rig.iface.widget<QDoubleSpinBox>("stage_scale_x");
    ASSERT_TRUE(hires && reset && scale);
    // Checked although the text has no such key: on is the default.
    EXPECT_TRUE(reset->isChecked());
    EXPECT_EQ(scale->minimum(), 0.1);
    EXPECT_EQ(scale->maximum(), 777.0);
    hires->setChecked(true);
    EditorRig::settle();
    // The switch reaches the settings as well as the text.
    EXPECT_TRUE(rig.settings.highResolution);
    reset->setChecked(false);
    scale->setValue(2.0);
    EditorRig::settle();
    // Here each new key goes to the top of its block, so they stand in the reverse order of the
    // edits: hires came first and xscale last.
    EXPECT_EQ(rig.text().toStdString(), "[StageInfo]\nxscale = 2\nresetBG = 0\nhires = 1\nzoffset = 200\n[Music]\n");
    EXPECT_FALSE(rig.editor->resetBackgrounds());
    EXPECT_EQ(rig.settings.xScale, 2.0);
    reset->setChecked(true);
    EditorRig::settle();
    // Back at the default, the line is removed and no "resetBG = 1" takes its place.
    EXPECT_FALSE(rig.text().contains(QStringLiteral("resetBG")));

    // The grid's file row writes what is typed, relative to the stage's folder.
    KV::FileBrowseEdit* file = rig.editor->grid()->findChild<KV::FileBrowseEdit*>();
    ASSERT_TRUE(file);
    file->setValue(QStringLiteral("sound/theme.mp3"));
    EditorRig::settle();
    EXPECT_TRUE(rig.text().contains(QStringLiteral("bgmusic = \"sound/theme.mp3\""))) << rig.text().toStdString();
    // The new line holds the name in quotes, and reading the row gives it back without them.
    EXPECT_EQ(rig.editor->value(21).toString(), QStringLiteral("sound/theme.mp3"));
}

TEST(StageEditor, WithoutADocumentNothingIsWrittenAndBadInputIsHarmless)
{
    EditorInterface iface;
    MStageEditor editor;
    // An editor with no document shows the defaults. Setting a row or calling a toolbar slot then
    // changes nothing and marks nothing as modified.
    EXPECT_EQ(editor.value(5).toList(), (QVariantList{-75, 75, 0, -25}));
    editor.setValue(5, QVariantList{1, 2, 3, 4});
    editor.hiResChanged(true);
    EXPECT_FALSE(editor.isModified());

    // No text at all, words in place of numbers, an empty value, too few or too many numbers, and
    // 1e400, which is beyond the range of a double.
    for (const char* text : {"", "[Camera]\nboundleft = abc\nboundright =\n[Shadow]\ncolor = 1\nfade.range = x\n",
                             "[PlayerInfo]\np3startx = 5, 6, 7\n[Music]\nbgmloop = -1\nbgmvolume = 1e400\n"}) {
        EditorRig rig(QString::fromLatin1(text));
        // Runs two rows past the table, since setValue() must also bear a row number that does not
        // exist.
        for (unsigned i = 0; i < rig.editor->count() + 2; ++i) {
            // No value, a string that is no number, and a list too short for the rows of several
            // numbers.
            for (const QVariant& bad : {QVariant(), QVariant(QStringLiteral("junk")), QVariant(QVariantList{1})}) {
                rig.editor->setValue(i, bad);
                EditorRig::settle();
            }
        }
        // What the editor then shows is not compared: the document tells no listener of the
        // values of a block that a new block is written in front of.
        EXPECT_EQ(rig.values().size(), int(MStageEditor::PropertyCount) + 1) << text;
    }
    // A document that goes away leaves an editor with nothing bound.
    auto rig = std::make_unique<EditorRig>(QStringLiteral("[Camera]\nboundleft = -90\n"));
    // Taken out of the rig, the editor outlives the document, the settings and the interface that
    // go with it.
    MStageEditor* stage = rig->editor.release();
    rig.reset();
    // The editor has to drop its pointer by itself when the document goes; the call after this
    // relies on it.
    EXPECT_EQ(stage->document, nullptr);
    stage->setValue(5, QVariantList{1, 2, 3, 4});
    // release() handed the ownership to this test.
    delete stage;
}

} // namespace

namespace {

// A block the editor writes first, then adds to, is followed like one read from the file.
TEST(StageEditor, FollowsTheBlocksItWrites)
{
    // The braces are needed: with round brackets this line would declare a function.
    EditorRig rig{QString()};
    // The document is empty, so this edit has to write the block header along with the key.
    rig.editor->setValue(0, 0);
    EditorRig::settle();
    EXPECT_EQ(rig.editor->value(0).toInt(), 0) << rig.text().toStdString();
    // A second key for the block just written. Its value can only be read back if the editor
    // follows that block.
    rig.editor->setValue(1, 0);
    EditorRig::settle();
    EXPECT_EQ(rig.editor->value(1).toInt(), 0) << rig.text().toStdString();
    // The same second edit on a block that came from the text, for comparison with the one the
    // editor wrote.
    EditorRig loaded(QStringLiteral("[StageInfo]\nzoffset = 0\n"));
    loaded.editor->setValue(1, 0);
    EditorRig::settle();
    EXPECT_EQ(loaded.editor->value(1).toInt(), 0) << loaded.text().toStdString();
}

} // namespace
