// Real backgrounds: every stage of both fixture sets reads, or fails naming its missing
// sprite file; the 3S screenpack's screens read with its sprites.
#include "engine/gameplay/background/mbgdef.h"
#include "engine/platform/mfile.h"
#include "engine/platform/msprites.h"
#include "engine/platform/mtextfile.h"

#include "gameplay/bgsupport.h"
#include "support/kvtest.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The current folder is the set's root while it lives, as the game folder is in a run.
class CurrentFolder
{
public:
    // The old folder is read in the initialiser, before the body changes it; the other way round
    // the destructor would return to the wrong one.
    explicit CurrentFolder(const QString& root) : m_previous(QDir::currentPath()) { QDir::setCurrent(root); }
    ~CurrentFolder() { QDir::setCurrent(m_previous); }
    // A copy would set the folder back when it dies, while the first object still relies on it.
    CurrentFolder(const CurrentFolder&) = delete;
    CurrentFolder& operator=(const CurrentFolder&) = delete;

private:
    QString m_previous;
};

struct TextFile
{
    // The file object ends with the constructor, so later reading works on text alone. Callers
    // have to check loaded first, as nothing is thrown on failure.
    explicit TextFile(const QString& path)
    {
        Engine::MFile file;
        loaded = file.open(QFile::encodeName(path).constData(), "rb") && text.load(file, 0);
    }
    Engine::MTextFile text;
    bool loaded = false;
};

TEST(BGContent, EveryStageReadsOrNamesItsMissingSprites)
{
    int read = 0;
    for (const QString& root : {KVTest::fixturePath(QString()), KVTest::corpusPath(QString())}) {
        // Has to come before the iterator, which searches the relative folder "stages". It ends
        // with each round, so the folder is set back before the next root is entered.
        const CurrentFolder folder(root);
        QDirIterator it(QStringLiteral("stages"), {QStringLiteral("*.def")}, QDir::Files);
        while (it.hasNext()) {
            const QString path = it.next();
            TextFile stage(path);
            ASSERT_TRUE(stage.loaded) << path.toStdString();
            // The parameter read next is looked up in the section chosen here.
            ASSERT_TRUE(stage.text.selectSection("BGdef"));
            // A missing parameter comes back as null, which a std::string must not be built from.
            const std::string spr = stage.text.parameterValue("spr") ? stage.text.parameterValue("spr") : "";
            // Emptied for each stage, because the log is compared whole below.
            BGTest::clearLog();
            // No sprites are passed in, so the stage has to load those named by its own spr
            // parameter.
            const auto definition = Engine::MBGDef::parse(nullptr, &stage.text, "BG", "stages", false, nullptr,
                                                          nullptr, nullptr);
            const std::string log = BGTest::loggedText();
            if (definition) {
                ++read;
                EXPECT_GT(definition->elements->count(), 0u) << path.toStdString();
                EXPECT_EQ(log.find("Error"), std::string::npos) << path.toStdString() << log;
                // One tick runs the elements and controllers on real data; no values are compared.
                definition->tick();
                continue;
            }
            // A stage may fail for one reason only, and the log must hold nothing besides that
            // message.
            EXPECT_EQ(log, "Error reading sprite " + spr + "\n") << path.toStdString();
            // Just the file name of spr is kept and looked for beside the stage, because the
            // parameter may name a folder of its own.
            const QString sff = QFileInfo(path).dir().filePath(QFileInfo(QFile::decodeName(spr.c_str())).fileName());
            EXPECT_FALSE(QFileInfo::exists(sff)) << path.toStdString();
        }
    }
    // Without a fixed total the test would also pass if all stages failed for want of sprites. The
    // number changes when stages or their sprite files are added or removed.
    EXPECT_EQ(read, 8) << "the stages whose sprite files are here";
}

TEST(BGContent, ScreenpackScreensReadWithItsSprites)
{
    const CurrentFolder folder(KVTest::fixturePath(QString()));
    // Declared before the definitions that point to these sprites, so they are released after the
    // definitions are gone.
    std::unique_ptr<Engine::MSprites, BGTest::SpritesRelease> sprites(
        Engine::MSprites::fromFile("data/3S/system.sff", nullptr));
    ASSERT_NE(sprites, nullptr);
    TextFile system(QStringLiteral("data/3S/system.def"));
    ASSERT_TRUE(system.loaded);
    // All four screens are read from one loaded text, so a parse must not depend on where the one
    // before it stopped. The prefix selects the sections.
    for (const char* prefix : {"TitleBG", "SelectBG", "VersusBG", "OptionBG"}) {
        BGTest::clearLog();
        const auto definition = Engine::MBGDef::parse(nullptr, &system.text, prefix, "data/3S", false,
                                                      sprites.get(), nullptr, nullptr);
        ASSERT_NE(definition, nullptr) << prefix << ": " << BGTest::loggedText();
        // The sprites passed in are used as they are, not loaded again.
        EXPECT_EQ(definition->sprites, sprites.get());
        EXPECT_GT(definition->elements->count(), 1u) << prefix;
    }
}

} // namespace
