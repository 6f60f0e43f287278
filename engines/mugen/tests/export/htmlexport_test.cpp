/*
 * Exports characters to HTML in a temporary folder, then reads back the page, its pictures and the
 * report. The export fills the "!kv name!" placeholders of a layout, writes pictures to "images"
 * beside the page and turns command notation into key images through HTMLText. Its result has two
 * levels: missing pictures or key images set a flag in the report while the page is still written
 * and true returned, whereas PageFailed comes with false and leaves the disk as it was. The
 * helpers at the top supply the layout, the export settings and file access for the tests below.
 */
#include "export/htmlexport.h"
#include "export/htmltext.h"

#include "animation/manimation.h"
#include "animation/manimations.h"
#include "animeditor/manimfileeditor.h"
#include "media/mpalettes.h"
#include "media/msprites.h"
#include "plugin/mengine.h"
#include "project/mproject.h"
#include "support/projectfixture.h"

#include "kv/core/jobstats.h"
#include "kv/image/gifimage.h"
#include "support/kvtest.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

using Project = std::unique_ptr<MProject, ProjectTest::ProjectDeleter>;

// The kind is the folder name under layouts: "char" gives layouts/char/Classic/layout.html in the
// source tree.
QString layoutOf(const char* kind)
{
    return KVTest::sourcePath(QStringLiteral("engines/mugen/layouts/%1/Classic/layout.html").arg(QLatin1String(kind)));
}

// Settings that the tests share; a test that needs others changes fields in its own copy. The
// homepage holds a bare & so that the page shows whether typed text was escaped. Its 300 frames at
// 60 per second make five seconds.
MProject::HTMLInfo characterInfo()
{
    MProject::HTMLInfo info;
    info.layout = layoutOf("char");
    info.email = QStringLiteral("me@example.com");
    info.homepage = QStringLiteral("https://example.com/?a=1&b=2");
    info.title = QStringLiteral("Thanks");
    info.text = QStringLiteral("line one<br/>line two");
    info.frameRate = 60;
    info.duration = 300;
    return info;
}

// A file that cannot be opened reads as empty, so a missing page fails the comparison with its
// expected text.
QByteArray read(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// ASSERT_TRUE returns from the function it stands in, so a failure here is recorded but the
// calling test runs on. Opening with WriteOnly empties a file that exists, and the bytes are
// flushed when the QFile goes out of scope.
void write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

bool loadGif(const QString& path, KV::GIFImage& gif)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && gif.load(&file);
}

// Dereferences without a check, so the project must have its sprite file.
MSprites& spritesOf(MProject& project)
{
    return *static_cast<MSprites*>(project.file(MProject::SpriteFile));
}

// One character and what its page must come with. The palette numbers are in ascending order, as
// the test collects them by counting up.
struct CharacterCase
{
    const char* definition;
    QVector<int> palettes; // the palettes that get a GIF
    // Whether big.png, and below it small.png, is expected in the images folder.
    bool big;
    bool small;
};

// GoogleTest finds this overload through the argument's type and prints the path in place of the
// struct's raw bytes.
void PrintTo(const CharacterCase& c, std::ostream* out)
{
    *out << c.definition;
}

class CharacterPage : public testing::TestWithParam<CharacterCase>
{
protected:
    // GoogleTest builds a new fixture object for each parameter, so no character finds the files
    // of the one before.
    QTemporaryDir dir;
};

// The three differ in how many palettes they have: twelve, two and one. The twelve also select the
// comparison of two palettes' GIFs further down.
INSTANTIATE_TEST_SUITE_P(Fixtures, CharacterPage,
                         testing::Values(CharacterCase{"chars/raptor/raptor.def", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12},
                                                       true, true},
                                         CharacterCase{"chars/ryuu/ryuu.def", {1, 2}, true, true},
                                         CharacterCase{"chars/sonic/sonic.def", {1}, true, true}));

// Without the emulator each palette of the character is drawn by the animation writer.
TEST_P(CharacterPage, WritesPortraitsPalettesKeysAndCommands)
{
    const CharacterCase& c = GetParam();
    Project project(ProjectTest::open(KVTest::fixturePath(QString::fromUtf8(c.definition))));
    ASSERT_TRUE(project);
    MSprites& sprites = spritesOf(*project);
    // These values are taken before the export and compared at the end: drawing in other palettes
    // must leave the remap table, the modified flag and the undo stack as they were.
    QAbstractItemModel* remap = sprites.palettes()->remapModel();
    const int remapRows = remap->rowCount();
    const bool modified = sprites.isModified();
    const int undoSteps = sprites.content()->undoStack.count();

    QVector<MProject::CommandInfo> commands = project->exportCommands();
    // The next two lines overwrite entries 0 and 1, so the list must have them.
    ASSERT_GE(commands.size(), 2);
    // The last member says whether the command goes on the page. This one must not appear; the
    // second tries directions, and the third puts markup characters in both the name and the
    // notation.
    commands[0] = {QStringLiteral("Left out"), QStringLiteral("a"), false};
    commands[1] = {QStringLiteral("Quarter circle"), QStringLiteral("~D, DF, F, x"), true};
    commands.append({QStringLiteral("<b>\"Fire\" & ice</b>"), QStringLiteral("x>y"), true});
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("images")));
    // Stands for a file the user already has under a key image's name; the export must not
    // overwrite it.
    write(dir.filePath(QStringLiteral("images/a.png")), "mine");

    // The two dots matter: the picture prefix ends at the first one, so the GIFs are called
    // my_anim_1.gif and not my.char_anim_1.gif.
    const QString page = dir.filePath(QStringLiteral("my.char.html"));
    MProject::HTMLReport report;
    ASSERT_TRUE(project->exportToHTML(page, characterInfo(), commands, nullptr, &report));
    EXPECT_EQ(report.failures, 0u) << report.messages.join(QLatin1Char('\n')).toStdString();

    const QString html = QString::fromUtf8(read(page));
    // No placeholder may be left over, whether or not there was something to fill it with.
    EXPECT_FALSE(html.contains(QLatin1String("!kv")));
    EXPECT_TRUE(html.contains(QStringLiteral("<title>%1 - character</title>").arg(project->name().toHtmlEscaped())));
    EXPECT_TRUE(html.contains(QLatin1String("https://example.com/?a=1&b=2")));
    EXPECT_TRUE(html.contains(QLatin1String("line one<br/>line two")));
    EXPECT_TRUE(html.contains(QLatin1String(">Author: <"))) << "the identity's labels are spelled right";
    // A palette the character lacks leaves nothing on the page, no empty box.
    EXPECT_FALSE(html.contains(QRegularExpression(QStringLiteral("<div>\\s*</div>"))));

    const QDir images(dir.filePath(QStringLiteral("images")));
    EXPECT_EQ(images.exists(QStringLiteral("big.png")), c.big);
    EXPECT_EQ(images.exists(QStringLiteral("small.png")), c.small);
    EXPECT_EQ(html.contains(QLatin1String("<img src=\"images/big.png\">")), c.big);
    for (const char* key : HTMLExport::KeyImages)
        EXPECT_TRUE(images.exists(QLatin1String(key))) << key;
    EXPECT_EQ(read(images.filePath(QStringLiteral("a.png"))), QByteArray("mine"));

    // The chosen animation as the animation writer draws it, palette 1.
    const MAnimations& animations = *static_cast<MAnimations*>(project->file(MProject::AnimationFile));
    // find(0, 0) gives the place in the list that at() needs. This is the animation the page
    // shows, so it can serve as the measure for the exported GIFs.
    const auto* standing = static_cast<const MAnimation*>(animations.at(unsigned(animations.find(0, 0))));
    // Lies beside the page, not in "images", so it cannot be taken for an exported picture.
    const QString reference = dir.filePath(QStringLiteral("reference.gif"));
    ASSERT_TRUE(MAnimFileEditor::saveGIF(standing, 1.0f, 1.0f, reference));
    KV::GIFImage expected;
    ASSERT_TRUE(loadGif(reference, expected));
    QVector<int> written;
    // All twelve numbers are tried, not just the expected ones, so that a GIF too many shows up in
    // the comparison with c.palettes as well as one too few.
    for (int p = 1; p <= 12; ++p) {
        const QString name = QStringLiteral("my_anim_%1.gif").arg(p);
        if (!images.exists(name))
            continue;
        written.append(p);
        EXPECT_TRUE(html.contains(QStringLiteral("<img src=\"images/%1\">").arg(name)));
        KV::GIFImage gif;
        ASSERT_TRUE(loadGif(images.filePath(name), gif)) << p;
        // Has to stop the test on a mismatch, because the loop below uses the same index for both
        // lists. The delays are compared and not the pixels, whose colours depend on the palette.
        ASSERT_EQ(gif.frames.size(), expected.frames.size()) << p;
        for (int i = 0; i < gif.frames.size(); ++i)
            EXPECT_EQ(gif.frames.at(i).delay, expected.frames.at(i).delay) << p << " frame " << i;
    }
    EXPECT_EQ(written, c.palettes);
    // raptor's palettes differ: each GIF is drawn in its own.
    if (c.palettes.size() == 12) {
        // Equal files would mean that the palette number was used in the name but not in the
        // drawing.
        EXPECT_NE(read(images.filePath(QStringLiteral("my_anim_1.gif"))),
                  read(images.filePath(QStringLiteral("my_anim_2.gif"))));
    }

    // The leading ~ has no picture and stays as text, as do the commas; D, DF, F and x turn into
    // images, DF as a single one.
    EXPECT_TRUE(html.contains(QLatin1String("Quarter circle<br/>~<img src=\"images/d.png\"/>, <img "
                                            "src=\"images/df.png\"/>, <img src=\"images/f.png\"/>, <img "
                                            "src=\"images/x.png\"/><br/>")));
    EXPECT_FALSE(html.contains(QLatin1String("Left out")));
    // The name is escaped as a whole. In "x>y" the two buttons become images and the sign between
    // them becomes &gt;.
    EXPECT_TRUE(html.contains(QLatin1String("&lt;b&gt;&quot;Fire&quot; &amp; ice&lt;/b&gt;<br/><img src=\"images/x.png\"/>"
                                            "&gt;<img src=\"images/y.png\"/><br/>")));

    EXPECT_EQ(remap->rowCount(), remapRows);
    EXPECT_EQ(sprites.isModified(), modified);
    EXPECT_EQ(sprites.content()->undoStack.count(), undoSteps);
}

// A command as the definition writes it and the exact HTML it must give.
struct MarkupCase
{
    const char* notation;
    const char* markup;
};

// Buttons and directions become key images, the diagonals first, with their hold and
// direction prefixes; the rest is escaped text.
TEST(CommandMarkup, MapsTheNotationSymbolBySymbol)
{
    // In "/$B" the slash turns into the hold class, the $ disappears and the direction B becomes
    // b2.png, because b.png belongs to the button b. A prefix with no key after it is plain text,
    // as in "a/ $". Letter case therefore decides between direction and button, while a number
    // such as the 30 in "~30$D" is copied.
    const MarkupCase cases[] = {
        {"~D, DF, F, x", "~<img src=\"images/d.png\"/>, <img src=\"images/df.png\"/>, <img src=\"images/f.png\"/>, "
                         "<img src=\"images/x.png\"/>"},
        // A held key is marked for the layout; the direction prefix leaves nothing.
        {"/$B, a+b",
         "<img class=\"hold\" src=\"images/b2.png\"/>, <img src=\"images/a.png\"/>+<img src=\"images/b.png\"/>"},
        {"/F,a", "<img class=\"hold\" src=\"images/f.png\"/>,<img src=\"images/a.png\"/>"},
        {"$D", "<img src=\"images/d.png\"/>"},
        {"a/ $", "<img src=\"images/a.png\"/>/ $"},
        {"UB, UF, DB, U", "<img src=\"images/ub.png\"/>, <img src=\"images/uf.png\"/>, <img src=\"images/db.png\"/>, "
                          "<img src=\"images/u.png\"/>"},
        {"s", "<img src=\"images/s.png\">"},
        {"~30$D>F, c", "~30<img src=\"images/d.png\"/>&gt;<img src=\"images/f.png\"/>, <img src=\"images/c.png\"/>"},
        {"y<z & \"Q\"", "<img src=\"images/y.png\"/>&lt;<img src=\"images/z.png\"/> &amp; &quot;q&quot;"},
    };
    for (const MarkupCase& c : cases)
        EXPECT_EQ(HTMLText::commandMarkup(QString::fromUtf8(c.notation)).toStdString(), c.markup) << c.notation;
}

// The second argument puts the name in <strong>, the third ends the command with <hr/> in place of
// <br/>. The command marked false leaves nothing behind, not even a separator.
TEST(CommandMarkup, ListsIncludedCommandsWithTheirSeparators)
{
    const QVector<MProject::CommandInfo> commands = {{QStringLiteral("<Fire & \"Ice\">"), QStringLiteral("x"), true},
                                                     {QStringLiteral("hidden"), QStringLiteral("a"), false}};
    EXPECT_EQ(HTMLText::commandList(commands, true, true).toStdString(),
              "<strong>&lt;Fire &amp; &quot;Ice&quot;&gt;</strong><br/><img src=\"images/x.png\"/><hr/>");
    EXPECT_EQ(HTMLText::commandList(commands, false, false).toStdString(),
              "&lt;Fire &amp; &quot;Ice&quot;&gt;<br/><img src=\"images/x.png\"/><br/>");
}

// A layout in UTF-8 with a byte-order mark reads the same under any locale and the page is
// written in UTF-8 without one.
TEST(HTMLExportText, TheLayoutIsReadAndThePageWrittenAsUtf8)
{
    QTemporaryDir dir;
    Project project(ProjectTest::open(KVTest::fixturePath(QStringLiteral("chars/raptor/raptor.def"))));
    ASSERT_TRUE(project);
    const QString layout = dir.filePath(QStringLiteral("layout.html"));
    // The first three bytes are the byte-order mark and \xC3\xA9 is é in UTF-8. Read in a one-byte
    // encoding, each é would become two characters. The last placeholder has a name that the
    // export does not know, and it must vanish like the others.
    write(layout, QByteArray("\xEF\xBB\xBF<title>\xC3\xA9t\xC3\xA9</title> !kv author! !kv anim1! !kv nothing!"));
    MProject::HTMLInfo info = characterInfo();
    info.layout = layout;
    const QString page = dir.filePath(QStringLiteral("page.html"));
    MProject::HTMLReport report;
    ASSERT_TRUE(project->exportToHTML(page, info, {}, nullptr, &report));
    // That layout brings no key images.
    EXPECT_EQ(report.failures, unsigned(MProject::HTMLReport::KeyImagesFailed));
    // One message for each key image that is not beside the layout: the seven buttons a, b, c, x,
    // y, z and s and the eight directions, the same fifteen pictures that the notation cases above
    // use.
    EXPECT_EQ(report.messages.size(), 15);
    // The plug-in's exported entry writes the same page.
    const QByteArray member = read(page);
    // Writes over the same path, so the first result has to be read before this call.
    ASSERT_TRUE(exportProjectToHTML(project.get(), page, info, {}, nullptr));
    EXPECT_EQ(read(page), member);
    // The mark is looked for in the raw bytes, since QString::fromUtf8() drops a leading one and
    // would hide it.
    const QByteArray bytes = read(page);
    EXPECT_FALSE(bytes.startsWith("\xEF\xBB\xBF"));
    EXPECT_TRUE(bytes.contains("</title>")) << bytes.toStdString();
    EXPECT_TRUE(QString::fromUtf8(bytes).contains(QStringLiteral("\u00e9t\u00e9</title>")));
    EXPECT_FALSE(bytes.contains("!kv"));
}

// The user's texts are markup for the user's own page, so a typed link stays a link; what
// the definition brings comes from outside and stays text.
TEST(HTMLExportText, TypedMarkupStaysMarkupAndDefinitionTextsAreEscaped)
{
    QTemporaryDir dir;
    const QDir raptor(KVTest::fixturePath(QStringLiteral("chars/raptor")));
    // The character's other files are linked, not copied. Definitions are left out because a
    // changed raptor.def is written below, and writing through a link would alter the fixture
    // itself.
    for (const QString& name : raptor.entryList(QDir::Files))
        if (!name.endsWith(QLatin1String(".def")))
            ASSERT_TRUE(QFile::link(raptor.filePath(name), dir.filePath(name))) << name.toStdString();
    QByteArray definition = read(raptor.filePath(QStringLiteral("raptor.def")));
    // If the fixture's wording changes, replace() finds nothing and does not complain; the
    // comparison at the end then fails.
    definition.replace("Name= \"Raptor\"", "Name= \"<Raptor>\"").replace("Lord Sinistro", "Lord & <S>");
    write(dir.filePath(QStringLiteral("raptor.def")), definition);
    Project project(ProjectTest::open(dir.filePath(QStringLiteral("raptor.def"))));
    ASSERT_TRUE(project);
    const QString layout = dir.filePath(QStringLiteral("layout.html"));
    // The brackets show where one value ends and the next begins, and would show an empty one as
    // [].
    write(layout, "[!kv charname!][!kv author!][!kv homepage!][!kv email!][!kv titletext!][!kv text!]");
    MProject::HTMLInfo info = characterInfo();
    info.layout = layout;
    info.homepage = QStringLiteral("<a href=\"https://example.com/?a=1&b=2\">home</a>");
    info.email = QStringLiteral("<a href=\"mailto:me@example.com\">me</a>");
    info.title = QStringLiteral("<em>Thanks</em>");
    info.text = QStringLiteral("see <a href=\"https://example.com\">this</a><br/>& that");
    const QString page = dir.filePath(QStringLiteral("page.html"));
    // No report is passed: this layout has no key images beside it either, but that does not make
    // the call return false.
    ASSERT_TRUE(project->exportToHTML(page, info, {}, nullptr));
    // The name and the author come from the definition and are escaped; the homepage, email, title
    // and text come from the info and appear exactly as typed, with their bare & too.
    EXPECT_EQ(read(page).toStdString(),
              "[&lt;Raptor&gt;][Lord &amp; &lt;S&gt;][<a href=\"https://example.com/?a=1&b=2\">home</a>]"
              "[<a href=\"mailto:me@example.com\">me</a>][<em>Thanks</em>]"
              "[see <a href=\"https://example.com\">this</a><br/>& that]");
}

// What the user types is put in as it is: a placeholder in it is not filled.
TEST(HTMLExportText, TypedPlaceholdersStayText)
{
    QTemporaryDir dir;
    Project project(ProjectTest::open(KVTest::fixturePath(QStringLiteral("chars/raptor/raptor.def"))));
    ASSERT_TRUE(project);
    const QString layout = dir.filePath(QStringLiteral("layout.html"));
    write(layout, "[!kv titletext!][!kv email!][!kv author!]");
    MProject::HTMLInfo info = characterInfo();
    info.layout = layout;
    // Tries a placeholder that the layout also uses further on. Filling one name after another
    // across the whole page would replace the typed one as well.
    info.title = QStringLiteral("!kv author!");
    // A value that holds its own placeholder would be caught if the result were searched again
    // after filling.
    info.email = QStringLiteral("<!kv email!>");
    const QString page = dir.filePath(QStringLiteral("page.html"));
    ASSERT_TRUE(project->exportToHTML(page, info, {}, nullptr));
    // The third bracket shows that the same placeholder is filled when it comes from the layout.
    EXPECT_EQ(read(page).toStdString(), "[!kv author!][<!kv email!>][Lord Sinistro]");
}

// Counts what the export reports.
struct Progress : KV::JobStats
{
    // Messages are checked through HTMLReport, so they are dropped here.
    void error(const QString&) override {}
    void setMaximum(unsigned value) override { maximum = value; }
    void setValue(unsigned value) override { current = value; }
    // Steps are counted apart from the current value, which setValue() could move in one jump; the
    // test expects both to reach the maximum.
    void incrementValue() override { ++current, ++steps; }
    // The export is never interrupted, so it has to run through all its steps.
    bool wasCancelled() const override { return false; }
    unsigned maximum = 0;
    unsigned current = 0;
    unsigned steps = 0;
};

// Pictures that cannot be written are said and left out of the page; the progress still
// makes all its steps.
TEST(HTMLExportFailures, UnwritablePicturesAreReportedAndLeftOut)
{
    QTemporaryDir dir;
    Project project(ProjectTest::open(KVTest::fixturePath(QStringLiteral("chars/raptor/raptor.def"))));
    ASSERT_TRUE(project);
    // A folder where the file should go.
    for (const char* blocked : {"images/big.png", "images/my_anim_3.gif"})
        ASSERT_TRUE(QDir(dir.path()).mkpath(QLatin1String(blocked)));
    MProject::HTMLReport report;
    Progress progress;
    const QString page = dir.filePath(QStringLiteral("my.html"));
    ASSERT_TRUE(project->exportToHTML(page, characterInfo(), {}, &progress, &report));
    EXPECT_EQ(report.failures, unsigned(MProject::HTMLReport::PicturesFailed));
    // The messages come in the order of writing, the portrait before the palettes, and the two
    // checks below rely on it.
    ASSERT_EQ(report.messages.size(), 2);
    EXPECT_TRUE(report.messages.at(0).contains(QLatin1String("big.png")));
    EXPECT_TRUE(report.messages.at(1).contains(QLatin1String("my_anim_3.gif")));
    const QString html = QString::fromUtf8(read(page));
    // The page must not point to a picture that was not written, even though something with that
    // name exists in the folder.
    EXPECT_FALSE(html.contains(QLatin1String("images/big.png")));
    EXPECT_FALSE(html.contains(QLatin1String("images/my_anim_3.gif")));
    // A failed picture does not stop those after it: small.png follows big.png, and the fourth GIF
    // follows the third.
    EXPECT_TRUE(html.contains(QLatin1String("images/small.png")));
    EXPECT_TRUE(html.contains(QLatin1String("images/my_anim_4.gif")));
    // Two portraits and twelve palette GIFs make 14. The two that failed count as steps too,
    // otherwise the progress would stop at 12.
    EXPECT_EQ(progress.maximum, 14u);
    EXPECT_EQ(progress.steps, 14u);
    EXPECT_EQ(progress.current, 14u);
}

// A character without pictures still gets its page, with nothing where the pictures go.
TEST(HTMLExportFailures, ACharacterWithoutSpritesGetsItsPageWithoutPictures)
{
    QTemporaryDir dir;
    // A new character has no pictures to draw from, but unlike in the refused cases below its
    // export succeeds.
    Project project(static_cast<MProject*>(ProjectTest::engine().createProject(nullptr, MProject::Character, 0x6)));
    ASSERT_TRUE(project);
    MProject::HTMLReport report;
    const QString page = dir.filePath(QStringLiteral("new.html"));
    ASSERT_TRUE(project->exportToHTML(page, characterInfo(), project->exportCommands(), nullptr, &report));
    // Exactly this flag: the key images come from the layout's folder and do not depend on the
    // character, so they must not be reported.
    EXPECT_EQ(report.failures, unsigned(MProject::HTMLReport::PicturesFailed));
    const QDir images(dir.filePath(QStringLiteral("images")));
    EXPECT_FALSE(images.exists(QStringLiteral("big.png")));
    EXPECT_FALSE(images.exists(QStringLiteral("small.png")));
    EXPECT_TRUE(images.entryList({QStringLiteral("*.gif")}).isEmpty());
    const QString html = QString::fromUtf8(read(page));
    EXPECT_FALSE(html.contains(QLatin1String("!kv")));
    EXPECT_FALSE(html.contains(QLatin1String("<img src=\"images/big")));
}

// One input that makes the export refuse. The fields are independent switches, and each case below
// sets just one of them.
struct BadInput
{
    const char* name;
    // Any other value is the type given to createProject().
    int projectType;   // -1: raptor
    int withoutFile; // a member type taken from the project, -1 none
    bool missingLayout;
    bool pageInFile;   // the page's folder is a file
    unsigned failures;
};

void PrintTo(const BadInput& c, std::ostream* out)
{
    *out << c.name;
}

class RefusedExport : public testing::TestWithParam<BadInput>
{
protected:
    // Holds the old page, and in one case the place where the layout is looked for.
    QTemporaryDir dir;
};

// The cases cover what the export needs before it can write: the character's files, the layout, a
// folder for the page and a project of a supported kind. They all expect the same flag, so the
// name printed by PrintTo tells them apart.
INSTANTIATE_TEST_SUITE_P(
    Inputs, RefusedExport,
    testing::Values(BadInput{"no sprite archive", -1, MProject::SpriteFile, false, false, MProject::HTMLReport::PageFailed},
                    BadInput{"no animations", -1, MProject::AnimationFile, false, false, MProject::HTMLReport::PageFailed},
                    BadInput{"unreadable layout", -1, -1, true, false, MProject::HTMLReport::PageFailed},
                    BadInput{"unwritable folder", -1, -1, false, true, MProject::HTMLReport::PageFailed},
                    BadInput{"screenpack", MProject::Motif, -1, false, false, MProject::HTMLReport::PageFailed}));

// A refused export says why and leaves the page that was there.
TEST_P(RefusedExport, SaysWhyAndLeavesThePage)
{
    const BadInput& c = GetParam();
    Project project(c.projectType < 0
                        ? ProjectTest::open(KVTest::fixturePath(QStringLiteral("chars/raptor/raptor.def")))
                        : static_cast<MProject*>(ProjectTest::engine().createProject(nullptr, c.projectType, 0x6)));
    ASSERT_TRUE(project);
    // Takes the file out of the opened project, so the fixture on disk stays complete for the
    // other tests.
    if (c.withoutFile >= 0)
        project->removeFile(c.withoutFile, 0);
    MProject::HTMLInfo info = characterInfo();
    // Nothing writes a layout into the temporary folder, so this path names a file that does not
    // exist.
    if (c.missingLayout)
        info.layout = dir.filePath(QStringLiteral("layout.html"));
    QString page = dir.filePath(QStringLiteral("page.html"));
    // Has to come before the path is extended: page.html is then an ordinary file, and in
    // page.html/page.html it stands where a folder is needed, so the page cannot be created.
    write(page, "old page");
    if (c.pageInFile)
        page += QStringLiteral("/page.html");
    MProject::HTMLReport report;
    EXPECT_FALSE(project->exportToHTML(page, info, project->exportCommands(), nullptr, &report));
    EXPECT_EQ(report.failures, c.failures);
    // One reason and no more: a refused export must not go on to report pictures or key images as
    // well.
    ASSERT_EQ(report.messages.size(), 1);
    EXPECT_FALSE(report.messages.first().isEmpty());
    // Reads the first path and not `page`, which may have been extended above.
    EXPECT_EQ(read(dir.filePath(QStringLiteral("page.html"))), QByteArray("old page"));
    // The refusal has to come before anything is written, so not even an empty images folder may
    // be there.
    EXPECT_FALSE(QDir(dir.filePath(QStringLiteral("images"))).exists());
}

} // namespace
