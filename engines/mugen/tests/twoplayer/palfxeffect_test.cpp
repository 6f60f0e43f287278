/*
 * Checks how a PalFXEffect recolours a palette, how it prints itself as controller text and how it
 * fills its fields from XML templates. The colour cases share one table: each row changes a
 * default effect, mapped() sends a single palette entry through apply(), and the three channels
 * are compared. The template tests read into an effect and then look at its fields, so they show
 * both what a template sets and what it leaves alone.
 */
#include "twoplayer/palfxeffect.h"

#include "support/kvtest.h"

#include <QBuffer>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

struct Colour
{
    int red, green, blue;
};

// Entry 0 of a palette holding `in`, through `effect` at `tick`.
Colour mapped(const PalFXEffect& effect, Colour in, int tick = 0)
{
    KV::RGBA base[256];
    KV::RGBA out[256];
    base[0] = KV::RGBA{std::uint8_t(in.red), std::uint8_t(in.green), std::uint8_t(in.blue), 7};
    effect.apply(base, out, tick);
    // Recolouring must leave alpha as it was, so this is checked in every case that goes through
    // here.
    EXPECT_EQ(out[0].alpha, 7);
    return Colour{out[0].red, out[0].green, out[0].blue};
}

struct ApplyCase
{
    const char* name;
    void (*set)(PalFXEffect&);
    Colour in;
    int tick;
    Colour out;
};

// In the half colour row each channel moves halfway to the grey level (10 + 20 + 31) / 3 = 20, and
// 25.5 truncates to 25. With a period of 60 the sine peaks at tick 15, 50 + 128 = 178, and bottoms
// at tick 45, 200 - 128 = 72. In the last row (100 + 20) * 128 / 256 = 60; multiplying first would
// give 70.
const ApplyCase applyCases[] = {
    {"defaults keep the colour", [](PalFXEffect&) {}, {10, 200, 31}, 0, {10, 200, 31}},
    {"colour 0 is grey", [](PalFXEffect& e) { e.color = 0; }, {255, 0, 0}, 0, {85, 85, 85}},
    {"grey inverted", [](PalFXEffect& e) { e.color = 0; e.invert = true; }, {255, 0, 0}, 0, {170, 170, 170}},
    {"half colour truncates", [](PalFXEffect& e) { e.color = 128; }, {10, 20, 31}, 0, {15, 20, 25}},
    {"mul 512 holds at 255", [](PalFXEffect& e) { e.mul[0] = 512; }, {200, 0, 0}, 0, {255, 0, 0}},
    {"mul -256 gives 0", [](PalFXEffect& e) { e.mul[0] = -256; }, {200, 0, 0}, 0, {0, 0, 0}},
    {"sine up at a quarter period", [](PalFXEffect& e) { e.sine[0] = 128; e.period = 60; }, {50, 0, 0}, 15, {178, 0, 0}},
    {"sine down at three quarters", [](PalFXEffect& e) { e.sine[0] = 128; e.period = 60; }, {200, 0, 0}, 45, {72, 0, 0}},
    {"add then multiply", [](PalFXEffect& e) { e.add[2] = 20; e.mul[2] = 128; }, {0, 0, 100}, 0, {0, 0, 60}},
};

TEST(PalFXEffect, AppliesTheStepToEachEntry)
{
    for (const ApplyCase& c : applyCases) {
        SCOPED_TRACE(c.name);
        PalFXEffect effect;
        c.set(effect);
        const Colour out = mapped(effect, c.in, c.tick);
        EXPECT_EQ(out.red, c.out.red);
        EXPECT_EQ(out.green, c.out.green);
        EXPECT_EQ(out.blue, c.out.blue);
    }
}

TEST(PalFXEffect, DefaultControllerText)
{
    EXPECT_EQ(PalFXEffect().controllerText(),
              QStringLiteral("[State 0, PalFXWiz]\ntype = PalFX\ntrigger1 = \ntime = \nadd = 0,0,0\nmul = 256,256,256\n"
                             "sinadd = 0,0,0,1\ninvertall = 0\ncolor = 256\n"));
    PalFXEffect effect;
    effect.add[0] = -3;
    effect.sine[2] = 9;
    effect.period = 60;
    effect.invert = true;
    effect.color = 0;
    EXPECT_TRUE(effect.controllerText().endsWith(
        QStringLiteral("add = -3,0,0\nmul = 256,256,256\nsinadd = 0,0,9,60\ninvertall = 1\ncolor = 0\n")));
}

PalFXEffect::ReadResult read(PalFXEffect& effect, const char* xml)
{
    QBuffer buffer;
    buffer.setData(xml);
    buffer.open(QIODevice::ReadOnly);
    return effect.readTemplate(buffer);
}

TEST(PalFXEffect, TemplatesSetWhatTheyName)
{
    PalFXEffect effect;
    // Set by hand before the first read, to show that reading changes only the named fields and
    // does not reset the effect.
    effect.add[1] = 5;
    EXPECT_TRUE(read(effect, "<x><palfx><invert/></palfx></x>").message.isEmpty());
    EXPECT_TRUE(effect.invert);
    EXPECT_EQ(effect.add[1], 5);
    read(effect, "<palfx><invert value=\"True\"/></palfx>");
    EXPECT_FALSE(effect.invert);
    // Elements count at any depth inside palfx. Red is clamped from 600 to 512, and the channels
    // not named stay at 256.
    read(effect, "<palfx><group><mul red=\"600\"/></group></palfx>");
    EXPECT_EQ(effect.mul[0], 512);
    EXPECT_EQ(effect.mul[1], 256);
    EXPECT_EQ(effect.mul[2], 256);
    read(effect, "<palfx><sin green=\"x\"/><color/></palfx><add red=\"9\"/>");
    EXPECT_EQ(effect.sine[1], 0);
    EXPECT_EQ(effect.period, 1);
    EXPECT_EQ(effect.color, 256);
    EXPECT_EQ(effect.add[0], 0) << "an element outside palfx sets nothing";
}

TEST(PalFXEffect, ABrokenTemplateKeepsWhatItReadAndSaysWhere)
{
    PalFXEffect effect;
    // The second line is complete and keeps its effect; the unquoted attribute on the third stops
    // the reader there.
    const PalFXEffect::ReadResult result = read(effect, "<palfx>\n<add red=\"12\"/>\n<mul red=</palfx>");
    EXPECT_FALSE(result.message.isEmpty());
    EXPECT_EQ(result.line, 3);
    EXPECT_EQ(effect.add[0], 12);
}

TEST(PalFXEffect, EveryShippedTemplateLoads)
{
    const QDir folder(KVTest::sourcePath(QStringLiteral("engines/mugen/palFX")));
    const QStringList files = folder.entryList(QDir::Files);
    // An exact count, so adding or removing a template in that folder means changing this number
    // too.
    EXPECT_EQ(files.size(), 12);
    for (const QString& name : files) {
        SCOPED_TRACE(name.toStdString());
        QFile file(folder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        PalFXEffect effect;
        EXPECT_TRUE(effect.readTemplate(file).message.isEmpty());
        EXPECT_NE(effect.controllerText(), PalFXEffect().controllerText()) << "each template is its own effect";
    }
}

} // namespace
