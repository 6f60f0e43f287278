// Text sprite lists: sheets shared by rects, palettes by id or from the image, and the
// message of every fault.
#include "engine/platform/mfile.h"
#include "engine/platform/mgraphicssystem.h"
#include "engine/platform/msprites.h"
#include "engine/spritesetptr.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <regex>
#include <string>

namespace {

using Engine::MGraphicsSystem;

using EngineTest::SetPtr;

// A 4 x 2 8-bit PCX, pixel (x, y) = 1 + x + 4 y, with a palette of red = index.
QByteArray sheet()
{
    // The header. The lower bounds stay zero, so the upper bounds 3 and 1 give a width of 4 and a
    // height of 2, in one plane of 8 bits with 4 bytes per line.
    QByteArray bytes(128, 0);
    bytes[0] = 10;
    bytes[2] = 1;
    bytes[3] = 8;
    bytes[8] = 3;
    bytes[10] = 1;
    bytes[65] = 1;
    bytes[66] = 4;
    // The pixel values 1 to 8 are below 192, so each is stored as it is, without a run count.
    for (int i = 0; i < 8; ++i)
        bytes += char(1 + i);
    // The marker byte that must stand right before the 768 palette bytes at the end of the file.
    bytes += char(12);
    for (int i = 0; i < 256; ++i)
        bytes += QByteArray(1, char(i)) + QByteArray(2, 0);
    return bytes;
}

// GoogleTest builds a new fixture for each test, so every test has its own folder with fresh
// copies of the sheet and the palette file.
class SpriteLists : public testing::Test
{
protected:
    void SetUp() override
    {
        MGraphicsSystem::release();
        write("sheet.pcx", sheet());
        QByteArray act;
        // 256 triples of red, green and blue, 768 bytes without any header.
        for (int i = 0; i < 256; ++i)
            act += QByteArray(1, char(i)) + QByteArray(1, char(7)) + QByteArray(1, 0);
        write("colours.act", act);
    }

    void write(const char* name, const QByteArray& bytes)
    {
        QFile file(dir.filePath(QString::fromLatin1(name)));
        // A fatal assertion is only possible in a function returning void, and it leaves just this
        // helper, not the test. The file closes at the end of the function, so the bytes are on
        // disk before a loader opens it.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    // Loads the list text; `message` receives what the loader reported.
    SetPtr load(const char* list, std::string* message = nullptr)
    {
        write("list.txt", list);
        // The folder goes to the loader with its final slash, because the lists name their files
        // without a path.
        const QByteArray base = QFile::encodeName(dir.path() + QLatin1Char('/'));
        std::unique_ptr<Engine::MFile, void (*)(Engine::MFile*)> file(Engine::MFile::create(),
                                                                       [](Engine::MFile* f) { f->release(); });
        const QByteArray path = QFile::encodeName(dir.filePath(QStringLiteral("list.txt")));
        // Leaves `message` untouched, as nothing has been captured yet.
        if (!file->open(path.constData(), "rb"))
            return nullptr;
        // GoogleTest allows one stderr capture at a time, so no return may come between this line
        // and the one that collects the text.
        testing::internal::CaptureStderr();
        SetPtr set(Engine::MSprites::fromFile(file.get(), base.constData(), nullptr, nullptr));
        const std::string said = testing::internal::GetCapturedStderr();
        if (message)
            *message = said;
        return set;
    }

    // Removes the folder and the files in it when the test ends.
    QTemporaryDir dir;
};

TEST_F(SpriteLists, SheetsAndPalettes)
{
    // Expected palette slots: 1,1 in 0 and 1,2 in 1 from the two palette sections, then 9,9 in 2,
    // taken from the sheet because no section defines it.
    const SetPtr set = load("[Palette]\nid = 1,1\nfile = colours.act\n"
                            "[Sprite]\nid = 0,0\nfile = sheet.pcx\naxis = 1,2\npalette = 1,1\n"
                            "[Sprite]\nid = 0,1\nfile = sheet.pcx\naxis = 0,0\nrect = 2,0,2,2\npalette = 9,9\n"
                            "[palette]\nid = 1,2\nfile = colours.act\n");
    ASSERT_NE(set, nullptr);
    ASSERT_EQ(set->m_sprites->count(), 2u);
    // Palette sections come first wherever they stand; the second shares the first's file.
    ASSERT_EQ(set->m_palettes->count(), 3u);
    EXPECT_EQ(set->m_palettes->itemAt(1)->m_data, set->m_palettes->itemAt(0)->m_data);
    const Engine::MSprite* whole = set->m_sprites->itemAt(0);
    const Engine::MSprite* part = set->m_sprites->itemAt(1);
    // m_palette is a slot, not an id: palette 1,1 was added first.
    EXPECT_EQ(whole->m_palette, 0);
    EXPECT_EQ(whole->m_axis.y, 2);
    // One bitmap, two draw sizes; the second's palette is the image's own, under its id.
    EXPECT_EQ(part->m_data, whole->m_data);
    // Just one of the two sprites may free the shared bitmap data.
    EXPECT_FALSE(part->ownsData());
    EXPECT_EQ(part->m_width, 2);
    // The rect starts at x = 2 of a sheet 4 pixels wide: 2 / 4.
    EXPECT_FLOAT_EQ(part->m_texCoords[0], 0.5f);
    EXPECT_EQ(set->m_palettes->find(9, 9), part->m_palette);
}

TEST_F(SpriteLists, EveryFaultHasItsMessage)
{
    struct Case
    {
        // A list, and the exact text its loading must report. An empty message means that the load
        // fails silently.
        const char* list;
        const char* message;
    };
    // Each list is right up to the parameter it tests, since the first fault ends the load with a
    // single message. Palette faults come before sprite faults: the second list also has an empty
    // sprite section, yet just the palette is reported. Sections are numbered from 1 within their
    // kind, and an id or axis with one number counts as missing. A sprite without a palette gets
    // the same message as one with a negative id.
    const Case cases[] = {
        {"[Palette]\nid = 1,1\nfile = colours.act\n", "Need at least 1 sprite\n"},
        {"[Palette]\nfile = colours.act\n[Sprite]\n", "Palette 1 missing id parameter\n"},
        {"[Palette]\nid = -1,1\n[Sprite]\n", "Invalid id for Palette 1\n"},
        {"[Palette]\nid = 1,1\n[Sprite]\n", "Palette 1 missing file parameter\n"},
        {"[Sprite]\nid = 0,0\nfile = sheet.pcx\naxis = 0,0\npalette = 1,1\n[Sprite]\nid = 1\n",
         "Sprite 2 missing id parameter\n"},
        {"[Sprite]\nid = 0,-2\n", "Invalid id for Sprite 1\n"},
        {"[Sprite]\nid = 0,0\n", "Sprite 1 missing file parameter\n"},
        {"[Sprite]\nid = 0,0\nfile = sheet.pcx\naxis = 3\n", "Sprite 1 missing axis parameter\n"},
        {"[Sprite]\nid = 0,0\nfile = sheet.pcx\naxis = 0,0\npalette = -1,0\n", "Invalid palette for Sprite 1\n"},
        {"[Sprite]\nid = 0,0\nfile = sheet.pcx\naxis = 0,0\n", "Invalid palette for Sprite 1\n"},
        {"[Sprite]\nid = 0,0\nfile = sheet.pcx\naxis = 0,0\npalette = 1,1\nnpot = extend 2\n",
         "Invalid NPOT mode 'extend 2' for Sprite 1\n"},
        {"[Sprite]\nid = 0,0\nfile = missing.pcx\naxis = 0,0\npalette = 1,1\n", ""},
    };
    for (const Case& c : cases) {
        std::string message;
        EXPECT_EQ(load(c.list, &message), nullptr) << c.list;
        EXPECT_EQ(message, c.message) << c.list;
    }
    std::string message;
    // Mode names may be in capitals. The same list fails above with `extend 2`, so it is the mode
    // alone that decides.
    EXPECT_NE(load("[Sprite]\nid = 0,0\nfile = sheet.pcx\naxis = 0,0\npalette = 1,1\nnpot = STRETCH\n", &message),
              nullptr);
    EXPECT_EQ(message, "");
}

// Truncated and damaged lists load, or fail with one of the messages above or none.
TEST_F(SpriteLists, DamagedListsLoadOrGiveOneMessage)
{
    // Uses both section kinds, the shared sheet, a rect and an npot mode, so that damage can reach
    // the parsing of each.
    const QByteArray whole = "[Palette]\nid = 1,1\nfile = colours.act\n"
                             "[Sprite]\nid = 0,0\nfile = sheet.pcx\naxis = 1,2\npalette = 1,1\n"
                             "[Sprite]\nid = 0,1\nfile = sheet.pcx\naxis = 0,0\nrect = 2,0,2,2\npalette = 9,9\n"
                             "npot = extend\n";
    // The mode is quoted as it was read and may hold a line break, which a dot would not match.
    // The pattern has to cover the whole text, so two messages in a row fail as well.
    const std::regex messages("(Need at least 1 sprite|Palette \\d+ missing (id|file) parameter"
                              "|Invalid id for (Palette|Sprite) \\d+|Sprite \\d+ missing (id|file|axis) parameter"
                              "|Invalid palette for Sprite \\d+|Invalid NPOT mode '[\\s\\S]*' for Sprite \\d+"
                              "|Sprite \\d+ missing palette)\n");
    std::mt19937 random(216);
    int reported = 0;
    for (int round = 0; round < 200; ++round) {
        // The + 1 lets the uncut text through too: lengths run from 0 to the full size.
        QByteArray bytes = whole.left(int(random() % std::uint32_t(whole.size() + 1)));
        // Odd rounds write any byte, even rounds just printable ones, 32 to 126. A zero byte also
        // cuts the list short there, because load() takes a C string.
        for (int k = 0; k < 4 && !bytes.isEmpty(); ++k)
            bytes[int(random() % std::uint32_t(bytes.size()))] = char(round % 2 ? random() : 32 + random() % 95);
        std::string message;
        const SetPtr set = load(bytes.constData(), &message);
        if (set) {
            // A list that loads must not have reported anything.
            EXPECT_EQ(message, "") << bytes.constData();
        } else if (!message.empty()) {
            ++reported;
            EXPECT_TRUE(std::regex_match(message, messages)) << message;
        }
    }
    // Guards against a test that proves nothing: were nearly all damaged lists to load or fail
    // silently, the pattern would hardly be tried.
    EXPECT_GT(reported, 20);
}

} // namespace
