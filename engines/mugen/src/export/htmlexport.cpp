/*
 * Fills an HTML layout with a project's texts and with pictures written beside the page. A run
 * first checks the project, reads the layout and opens the page, then collects one text per
 * placeholder in m_values, and at the end builds the page from layout and values. A character gets
 * portraits, up to twelve palette animations and a command list; a stage or storyboard gets one
 * still and, when the layout asks for it, a recording. Failed pictures, key images or emulator
 * runs only add to the report: the page is still written without them.
 */
#include "htmlexport.h"

#include "animation/manimation.h"
#include "animation/manimations.h"
#include "animeditor/manimfileeditor.h"
#include "document/mcodedocument.h"
#include "export/htmlrecorder.h"
#include "export/htmltext.h"
#include "media/mpalettes.h"
#include "media/msprite.h"
#include "media/msprites.h"
#include "nodes/mgroup.h"
#include "nodes/mvalue.h"
#include "parser/mdescriptorids.h"

#include "kv/code/framecode.h"
#include "kv/core/jobstats.h"
#include "kv/image/imageprocessing.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTextCodec>

namespace {

constexpr int PaletteCount = 12;
// Two portraits and twelve palettes: portrait() and each palette pass advance the progress by one,
// so this changes together with PaletteCount.
constexpr unsigned CharacterSteps = 14;

QString trProject(const char* text)
{
    return QCoreApplication::translate("MProject", text);
}

// The last value of the key in [Info] as text; empty when the block or the key is missing.
QString infoValue(const MCodeDocument& document, quint32 key)
{
    const MGroup* info = document.group(MDescriptorIds::Block::Info);
    const MValue* value = info ? info->valueFromKeyInt(key) : nullptr;
    return value ? value->asString() : QString();
}

bool frameHasSprite(const KV::AnimationCode& animation)
{
    for (unsigned i = 0; i < animation.frameCount(); ++i)
        if (animation.frameAt(i)->sprite())
            return true;
    return false;
}

// True once one frame's sprite has 8-bit indexed pixels, the kind that takes its colours from a
// palette; frames without a sprite are passed over.
bool showsIndexedSprite(const KV::AnimationCode& animation)
{
    for (unsigned i = 0; i < animation.frameCount(); ++i) {
        const KV::Sprite* sprite = animation.frameAt(i)->sprite();
        if (sprite && sprite->imageInformation().format == QImage::Format_Indexed8)
            return true;
    }
    return false;
}

// The remap row the palettes are drawn through, gone again with the scope.
class TopRemapRow
{
public:
    // The row goes in at index 0 and is taken out at index 0 again, so no other row may be
    // inserted above it while this object lives.
    explicit TopRemapRow(QAbstractItemModel* model) : m_model(model) { m_model->insertRows(0, 1); }
    ~TopRemapRow() { m_model->removeRows(0, 1); }
    TopRemapRow(const TopRemapRow&) = delete;
    TopRemapRow& operator=(const TopRemapRow&) = delete;
    void setDestination(int number) { m_model->setData(m_model->index(0, 3), number, Qt::EditRole); }

private:
    QAbstractItemModel* m_model;
};

} // namespace

// The file names are the same in the layout's folder, where they are read, and in the picture
// folder, where they are copied to.
const char* const HTMLExport::KeyImages[15] = {"a.png",  "b.png",  "c.png",  "x.png",  "y.png",
                                                "z.png",  "s.png",  "ub.png", "uf.png", "db.png",
                                                "df.png", "u.png",  "d.png",  "f.png",  "b2.png"};

// Project, info and commands are kept as references and must outlive the export; stats may be
// null, and is tested before each use here.
HTMLExport::HTMLExport(const MProject& project, const QString& fileName, const MProject::HTMLInfo& info,
                       const QVector<MProject::CommandInfo>& commands, KV::JobStats* stats)
    : m_project(project), m_fileName(fileName), m_info(info), m_commands(commands), m_stats(stats)
{
}

bool HTMLExport::run(MProject::HTMLReport& report)
{
    // Set before anything else, since fail() writes through this pointer and prepare() already
    // reports.
    m_report = &report;
    // Nothing is written before every check has passed; the page is replaced at the end.
    QSaveFile page(m_fileName);
    if (!prepare(page))
        return false;
    fillIdentity();
    if (m_project.type() == MProject::Character)
        exportCharacter();
    else
        exportScene(QLatin1String(m_project.type() == MProject::Stage ? "stage" : "scene"));
    return writePage(page);
}

// The page is opened only after project and layout have passed. When a later step fails, the
// QSaveFile is destroyed without a commit and an existing page stays as it was.
bool HTMLExport::prepare(QSaveFile& page)
{
    const int type = m_project.type();
    if (type != MProject::Character && type != MProject::Stage && type != MProject::Storyboard) {
        fail(MProject::HTMLReport::PageFailed, trProject("This project cannot be exported to HTML."));
        return false;
    }
    auto& project = const_cast<MProject&>(m_project);
    auto selected = [&project](int fileType) {
        // With value() a selection outside the list comes back as null, and dynamic_cast passes
        // null on, so a missing file and one of another class end in the same message.
        return project.filesByType(fileType).value(int(project.selectedFile(fileType)));
    };
    m_sprites = dynamic_cast<MSprites*>(selected(MProject::SpriteFile));
    m_animations = dynamic_cast<MAnimations*>(selected(MProject::AnimationFile));
    if (!m_sprites || !m_animations) {
        fail(MProject::HTMLReport::PageFailed, trProject("The project has no sprite archive or no animations."));
        return false;
    }
    if (!readLayout())
        return false;
    if (!page.open(QIODevice::WriteOnly)) {
        fail(MProject::HTMLReport::PageFailed, trProject("Cannot write the page %1.").arg(m_fileName));
        return false;
    }
    const QFileInfo file(m_fileName);
    // Cut at the first dot: "kfm.v2.html" gives "kfm", and the picture of palette 3 becomes
    // "kfm_anim_3.gif".
    m_base = file.fileName().section(QLatin1Char('.'), 0, 0);
    // The closing slash is needed, because imageFile() simply joins this and the file name.
    m_images = file.absolutePath() + QStringLiteral("/images/");
    if (!QDir().mkpath(m_images)) {
        fail(MProject::HTMLReport::PageFailed, trProject("Cannot make the folder %1.").arg(m_images));
        return false;
    }
    return true;
}

bool HTMLExport::readLayout()
{
    QFile layout(m_info.layout);
    if (!layout.open(QIODevice::ReadOnly)) {
        fail(MProject::HTMLReport::PageFailed, trProject("Cannot read the layout %1.").arg(m_info.layout));
        return false;
    }
    // UTF-8 whatever the locale; a byte-order mark says otherwise.
    const QByteArray bytes = layout.readAll();
    m_page = QTextCodec::codecForUtfText(bytes, QTextCodec::codecForName("UTF-8"))->toUnicode(bytes);
    return true;
}

void HTMLExport::fillIdentity()
{
    const MCodeDocument& main = *m_project.mainDocument();
    const QString name = HTMLText::escaped(m_project.name());
    const QString date = HTMLText::escaped(infoValue(main, MDescriptorIds::Key::VersionDate));
    const QString author = HTMLText::escaped(infoValue(main, MDescriptorIds::Key::Author));
    const QString version = HTMLText::escaped(infoValue(main, MDescriptorIds::Key::MugenVersion));
    // A match is replaced whole, so the value for "<title>" has to bring the tag back;
    // "<title></title>" in the layout becomes the tag, the name and the layout's own closing tag.
    const QPair<const char*, QString> values[] = {
        {"<title>", QStringLiteral("<title>") + name},
        {"!kv displayname!", name},
        {"!kv titlename!", trProject("Name: ")},
        {"!kv titledate!", trProject("Date: ")},
        {"!kv titleversion!", trProject("Version: ")},
        {"!kv titleauthor!", trProject("Author: ")},
        {"!kv charname!", name},
        {"!kv chardate!", date},
        {"!kv mugenversion!", version},
        {"!kv author!", author},
        {"!kv titleanim!", trProject("Palettes: ")},
        {"!kv titleemail!", trProject("E-mail:")},
        {"!kv titlehomepage!", trProject("Home-page:")},
        // The user's own texts are markup as typed; only the definition's are escaped.
        {"!kv email!", m_info.email},
        {"!kv homepage!", m_info.homepage},
        {"!kv titletext!", m_info.title},
        {"!kv text!", m_info.text},
    };
    for (const auto& value : values)
        replace(QLatin1String(value.first), value.second);
}

void HTMLExport::exportCharacter()
{
    if (m_stats)
        m_stats->setMaximum(CharacterSteps);
    portrait(QStringLiteral("!kv bigportrait!"), KV::SubItem{9000, 1}, QStringLiteral("big.png"));
    portrait(QStringLiteral("!kv smallportrait!"), KV::SubItem{9000, 0}, QStringLiteral("small.png"));
    if (m_info.useEmulator)
        palettesWithEmulator();
    else
        palettesWithoutEmulator();
    replace(QStringLiteral("!kv titlecomm!"), trProject("Commands:"));
    copyKeyImages();
    replace(QStringLiteral("!kv commands!"), HTMLText::commandList(m_commands, m_info.boldNames, m_info.horizontalLine));
    // The palette methods can return early without their progress steps, so the end is set here
    // whatever happened.
    if (m_stats)
        m_stats->setValue(CharacterSteps);
}

// A sprite that the archive lacks leaves an empty text and is no failure; only a picture that
// cannot be saved is reported. The progress advances even when the layout has no such placeholder,
// which keeps the total of steps right.
void HTMLExport::portrait(const QString& placeholder, KV::SubItem id, const QString& file)
{
    if (m_page.contains(placeholder)) {
        const int index = m_sprites->find(0, QVariant::fromValue(id));
        QString element;
        if (index >= 0) {
            const QImage image = m_sprites->sprite(unsigned(index))->image(MSprite::RemappedPalette);
            if (image.save(imageFile(file), "PNG"))
                element = imageElement(file);
            else
                fail(MProject::HTMLReport::PicturesFailed, trProject("Cannot write %1.").arg(imageFile(file)));
        }
        replace(placeholder, element);
    }
    progress();
}

// Palette 1 counts as present without a lookup; any other is looked up by group 1 and its number,
// so palette 5 is {1, 5}.
bool HTMLExport::hasPalette(int number) const
{
    return number == 1 || m_sprites->palettes()->find(0, QVariant::fromValue(KV::SubItem{1, number})) >= 0;
}

// Records the palettes one after another in a single emulator run: enter the fight with the
// palette, skip the lead-in, record, reset the round. When the run stops, the method returns, and
// placeholders not yet reached have no value, which filledPage() turns into empty text.
void HTMLExport::palettesWithEmulator()
{
    HTMLRecorder recorder(m_project, m_info);
    if (!recorder.start()) {
        fail(MProject::HTMLReport::EmulatorFailed, trProject("The emulator did not start: no palette was recorded."));
        return;
    }
    for (int p = 1; p <= PaletteCount; ++p) {
        const QString placeholder = QStringLiteral("!kv anim%1!").arg(p);
        QString element;
        // A palette that the layout does not name or the character does not have costs no emulator
        // time.
        if (m_page.contains(placeholder) && hasPalette(p)) {
            if (!recorder.enterFight(p) || !recorder.skip(m_info.frameStart)) {
                // A stopped run records no later palette either.
                fail(MProject::HTMLReport::EmulatorFailed,
                     trProject("The emulator stopped before palette %1 was recorded; later palettes are missing.").arg(p));
                return;
            }
            QVector<GIFFrame> frames;
            // No stats are passed, as the progress of a character counts palettes and not ticks.
            const bool complete = recorder.record(frames, true, nullptr);
            const QString written = writeRecording(QStringLiteral("%1_anim_%2").arg(m_base).arg(p), frames, true);
            if (!complete) {
                // The cut recording is on disk, but this and the later palettes stay unfilled.
                fail(MProject::HTMLReport::EmulatorFailed,
                     trProject("The emulator stopped while palette %1 was recorded; later palettes are missing.").arg(p));
                return;
            }
            // Without the reset the next enterFight() could find the round already in its fight
            // state and stop after one step.
            recorder.resetRound();
            element = written;
        }
        replace(placeholder, element);
        progress();
    }
}

// The casts are unchecked and rely on this list holding MAnimation objects.
const MAnimation* HTMLExport::chosenAnimation() const
{
    const int standing = m_animations->find(0, 0);
    if (standing >= 0 && frameHasSprite(*m_animations->at(unsigned(standing))))
        return static_cast<const MAnimation*>(m_animations->at(unsigned(standing)));
    for (const KV::AnimationCode* animation : m_animations->animations())
        if (frameHasSprite(*animation))
            return static_cast<const MAnimation*>(animation);
    return nullptr;
}

void HTMLExport::palettesWithoutEmulator()
{
    const MAnimation* animation = chosenAnimation();
    if (!animation) {
        fail(MProject::HTMLReport::PicturesFailed, trProject("No animation shows a sprite: no palette was drawn."));
        return;
    }
    // Without an indexed sprite another palette would change nothing, so only palette 1 is drawn
    // and 2 to 12 are left empty.
    const bool indexed = showsIndexedSprite(*animation);
    // One row serves the whole loop: each pass rewrites its destination before saveGIF() draws,
    // and the row is removed when the method returns.
    TopRemapRow remap(m_sprites->palettes()->remapModel());
    for (int p = 1; p <= PaletteCount; ++p) {
        const QString placeholder = QStringLiteral("!kv anim%1!").arg(p);
        QString element;
        if (m_page.contains(placeholder) && hasPalette(p) && (p == 1 || indexed)) {
            remap.setDestination(p);
            const QString name = QStringLiteral("%1_anim_%2.gif").arg(m_base).arg(p);
            if (MAnimFileEditor::saveGIF(animation, 1.0f, 1.0f, imageFile(name)))
                element = imageElement(name);
            else
                fail(MProject::HTMLReport::PicturesFailed, trProject("Cannot write %1.").arg(imageFile(name)));
        }
        replace(placeholder, element);
        progress();
    }
}

void HTMLExport::copyKeyImages()
{
    const QString folder = QFileInfo(m_info.layout).absolutePath() + QLatin1Char('/');
    for (const char* key : KeyImages) {
        const QString name = QLatin1String(key);
        // QFile::copy() does not overwrite and returns false when the target exists, so without
        // this test a second export into the same folder would report every key image.
        if (QFile::exists(imageFile(name)))
            continue;
        if (!QFile::copy(folder + name, imageFile(name)))
            fail(MProject::HTMLReport::KeyImagesFailed, trProject("Cannot copy the key image %1.").arg(folder + name));
    }
}

// The kind names both placeholders: "stage" fills "!kv stage!" with the still and "!kv
// stage_anim!" with the recording.
void HTMLExport::exportScene(const QString& kind)
{
    HTMLRecorder recorder(m_project, m_info);
    if (!recorder.start()) {
        fail(MProject::HTMLReport::EmulatorFailed, trProject("The emulator did not start: no picture was made."));
        return;
    }
    recorder.skip(1);
    // One step for each tick of the recording and three for the progress() calls below: a duration
    // of 120 gives 123. Without a recording the last setValue() covers the rest.
    const unsigned steps = unsigned(m_info.duration) + 3;
    if (m_stats)
        m_stats->setMaximum(steps);
    recorder.skip(m_info.frameStart);
    progress();
    // Taken before the recording and without stepping the run, so the still shows the moment at
    // which the recording begins.
    QImage still = recorder.still();
    KV::cropImage(still, nullptr, 0);
    const QString picture = m_base + QStringLiteral(".png");
    progress();
    if (still.save(imageFile(picture), "PNG"))
        replace(QStringLiteral("!kv %1!").arg(kind), imageElement(picture));
    else
        fail(MProject::HTMLReport::PicturesFailed, trProject("Cannot write %1.").arg(imageFile(picture)));
    const QString animation = QStringLiteral("!kv %1_anim!").arg(kind);
    if (m_page.contains(animation)) {
        QVector<GIFFrame> frames;
        if (!recorder.record(frames, false, m_stats))
            fail(MProject::HTMLReport::EmulatorFailed, trProject("The emulator stopped before the recording ended."));
        // A recording cut short is written too, from the captures made until then.
        replace(animation, writeRecording(m_base, frames, false));
        progress();
    }
    if (m_stats)
        m_stats->setValue(steps);
}

QString HTMLExport::writeRecording(const QString& name, const QVector<GIFFrame>& frames, bool crop)
{
    const QString file = name + QStringLiteral(".gif");
    // The delay is in hundredths of a second: a rate of 20 gives 5. A rate of zero or less counts
    // as 1, which avoids a division by zero and gives 100.
    if (generateGif(imageFile(file), frames, 100.0f / float(qMax(1, m_info.frameRate)), m_info.sharedPalette, crop))
        return imageElement(file);
    // Blank captures crop to nothing, so say that reason too.
    fail(MProject::HTMLReport::PicturesFailed,
         trProject("Cannot write %1: the recording shows nothing or the file cannot be saved.").arg(imageFile(file)));
    return QString();
}

QString HTMLExport::filledPage() const
{
    // One pass over the layout: a text put in is never read for placeholders again, and what
    // could not be filled is left empty rather than shown as a placeholder.
    static const QRegularExpression placeholder(QStringLiteral("<title>|!kv [^!]*!"));
    QString out;
    out.reserve(m_page.size());
    int from = 0;
    // Text between two matches is copied as it stands. With "X" for "!kv text!", the layout "a!kv
    // text!b" gives "a", then "X", then goes on at position 10 with "b".
    for (QRegularExpressionMatchIterator it = placeholder.globalMatch(m_page); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        out += m_page.midRef(from, match.capturedStart() - from);
        const QString found = match.captured();
        // A "<title>" without a value stays in the page, as dropping the tag would break the
        // markup; other unknown names become empty.
        out += m_values.value(found, found == QLatin1String("<title>") ? found : QString());
        from = match.capturedEnd();
    }
    return out + m_page.midRef(from);
}

bool HTMLExport::writePage(QSaveFile& page)
{
    const QByteArray bytes = filledPage().toUtf8();
    // A short write ends the test before commit(), so a partly written page never takes the place
    // of the old one.
    if (page.write(bytes) != bytes.size() || !page.commit()) {
        fail(MProject::HTMLReport::PageFailed, trProject("Cannot write the page %1.").arg(m_fileName));
        return false;
    }
    return true;
}

// Only remembers the text. The layout in m_page stays unchanged, so the contains() tests work in
// any order of calls; a second text for the same placeholder takes the place of the first.
void HTMLExport::replace(const QString& placeholder, const QString& text)
{
    m_values.insert(placeholder, text);
}

// Failures are bits joined with OR, so several kinds can stand in one report, while each message
// is kept. It does not end the export; the caller decides whether to return.
void HTMLExport::fail(unsigned failure, const QString& message)
{
    m_report->failures |= failure;
    m_report->messages.append(message);
}

void HTMLExport::progress()
{
    if (m_stats)
        m_stats->incrementValue();
}

QString HTMLExport::imageFile(const QString& name) const
{
    return m_images + name;
}

// The path is relative to the page and names the folder made in prepare(), so page and pictures
// can be moved together.
QString HTMLExport::imageElement(const QString& name)
{
    return QStringLiteral("<img src=\"images/%1\">").arg(name);
}
