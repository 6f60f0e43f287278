#include "options/mengineoptions.h"
#include "widgets/clickablelabel.h"
#include "widgets/keyedit.h"

#include "support/messageboxcloser.h"
#include "support/nullengine.h"
#include "support/nullinterface.h"

#include <QApplication>
#include <QColorDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>

namespace {

// Published while it lives; the engines' settings files go to a folder of its own.
class SettingsInterface : public KVTest::NullInterface
{
public:
    SettingsInterface() { setGlobalInterface(this); }
    QString settingsPath() const override { return m_folder.path(); }

private:
    QTemporaryDir m_folder;
};

const int ctrlK = int(Qt::CTRL) | Qt::Key_K;

TEST(ColorStyleTest, DarkColoursGetWhiteText)
{
    const struct
    {
        QColor color;
        const char* style;
    } cases[] = {
        {QColor(255, 128, 0), "QLabel { background-color : #ff8000; color : black; }"},
        {QColor(0, 255, 255), "QLabel { background-color : #00ffff; color : black; }"},
        {QColor(0, 0, 128), "QLabel { background-color : #000080; color : white; }"},
        // Weighted sums 123000 and 122886, either side of the threshold.
        {QColor(0, 174, 183), "QLabel { background-color : #00aeb7; color : black; }"},
        {QColor(0, 174, 182), "QLabel { background-color : #00aeb6; color : white; }"},
        {QColor(), "QLabel { background-color : #000000; color : white; }"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(colorStyle(c.color), QString::fromLatin1(c.style)) << c.style;
}

TEST(ClickableLabelTest, ReportsLeftClicksOnly)
{
    ClickableLabel label(QStringLiteral("swatch"), nullptr);
    int clicks = 0;
    QObject::connect(&label, &ClickableLabel::clicked, [&] { ++clicks; });
    QTest::mouseClick(&label, Qt::RightButton);
    QTest::mouseClick(&label, Qt::MiddleButton);
    EXPECT_EQ(clicks, 0);
    QTest::mouseClick(&label, Qt::LeftButton);
    EXPECT_EQ(clicks, 1);
}

// One engine with its options object and a page built on demand.
class EngineOptionsTest : public ::testing::Test
{
protected:
    void buildPage()
    {
        page = std::make_unique<QWidget>();
        options->registerCustomOptions(page.get());
        page->show();
    }

    KeyEdit* keyEdit(int player, const char* label) const
    {
        const QList<QGroupBox*> groups = page->findChildren<QGroupBox*>();
        QFormLayout* form = nullptr;
        for (QGroupBox* group : groups)
            if (group->title() == QStringLiteral("P%1 controls:").arg(player))
                form = qobject_cast<QFormLayout*>(group->layout());
        for (int row = 0; form && row < form->rowCount(); ++row) {
            auto* name = qobject_cast<QLabel*>(form->itemAt(row, QFormLayout::LabelRole)->widget());
            if (name->text() == QLatin1String(label))
                return qobject_cast<KeyEdit*>(form->itemAt(row, QFormLayout::FieldRole)->widget());
        }
        return nullptr;
    }

    ClickableLabel* swatch(const char* text) const
    {
        for (ClickableLabel* label : page->findChildren<ClickableLabel*>())
            if (label->text() == QLatin1String(text))
                return label;
        return nullptr;
    }

    // Types the key combinations and waits for the editor to finish, as it does a moment
    // after the last key is released.
    static void type(KeyEdit* edit, std::initializer_list<int> keys)
    {
        ASSERT_NE(edit, nullptr);
        QSignalSpy finished(edit, &QKeySequenceEdit::editingFinished);
        for (int key : keys)
            QTest::keyClick(edit, Qt::Key(key & ~Qt::KeyboardModifierMask),
                            Qt::KeyboardModifier(key & Qt::KeyboardModifierMask));
        ASSERT_TRUE(finished.wait(3000));
    }

    // Accepts the next colour dialog with `color`.
    static void answerColorDialog(const QColor& color)
    {
        QTimer::singleShot(0, [color] {
            auto* dialog = qobject_cast<QColorDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            dialog->setCurrentColor(color);
            dialog->accept();
        });
    }

    SettingsInterface interface;
    std::unique_ptr<KVTest::NullEngine> engine = std::make_unique<KVTest::NullEngine>(QStringLiteral("mugen"));
    std::unique_ptr<MEngineOptions> options = std::make_unique<MEngineOptions>(*engine);
    std::unique_ptr<QWidget> page;
};

TEST_F(EngineOptionsTest, FreshPageShowsTheDefaults)
{
    buildPage();
    ASSERT_NE(swatch("Attack"), nullptr);
    ASSERT_NE(swatch("Collision"), nullptr);
    EXPECT_EQ(swatch("Attack")->styleSheet(), colorStyle(QColor(255, 128, 0)));
    EXPECT_EQ(swatch("Collision")->styleSheet(), colorStyle(QColor(0, 255, 255)));
    EXPECT_EQ(swatch("Attack")->frameShape(), QFrame::Panel);
    EXPECT_EQ(swatch("Attack")->frameShadow(), QFrame::Sunken);
    const struct
    {
        int player;
        const char* label;
        int key;
    } defaults[] = {
        {1, "Left", Qt::Key_A},      {1, "Right", Qt::Key_D}, {1, "Up", Qt::Key_W}, {1, "Down", Qt::Key_S},
        {1, "A", Qt::Key_F},         {1, "Z", Qt::Key_Y},     {1, "Start", Qt::Key_U},
        {2, "Left", Qt::Key_Left},   {2, "Down", Qt::Key_Down}, {2, "A", Qt::Key_4}, {2, "Z", Qt::Key_9},
        {2, "Start", Qt::Key_0},
    };
    for (const auto& d : defaults) {
        KeyEdit* edit = keyEdit(d.player, d.label);
        ASSERT_NE(edit, nullptr) << d.player << d.label;
        EXPECT_EQ(edit->keySequence(), QKeySequence(d.key)) << d.player << d.label;
    }
    EXPECT_EQ(page->findChildren<KeyEdit*>().size(), 22);
    // Defaults live in the editors: nothing is stored until the user changes something.
    EXPECT_TRUE(engine->options().isEmpty());
}

TEST_F(EngineOptionsTest, KeyPressStoresTheFirstChordOnly)
{
    buildPage();
    KeyEdit* edit = keyEdit(1, "A");
    ASSERT_NE(edit, nullptr);
    type(edit, {ctrlK, int(Qt::CTRL) | Qt::Key_L});
    EXPECT_EQ(edit->keySequence(), QKeySequence(ctrlK, int(Qt::CTRL) | Qt::Key_L));
    EXPECT_EQ(engine->option(QStringLiteral("p1_a")).toInt(), ctrlK);
    // Clearing the editor keeps the stored key.
    edit->clear();
    EXPECT_EQ(engine->option(QStringLiteral("p1_a")).toInt(), ctrlK);
    EXPECT_EQ(engine->options().size(), 1);
}

TEST_F(EngineOptionsTest, ShowingLoadsTheStoredKeyWithoutWritingIt)
{
    // As read from the settings file: text, which a write would turn into an int.
    engine->setOption(QStringLiteral("p1_a"), QString::number(ctrlK));
    engine->setOption(QStringLiteral("p2_b"), 0);
    buildPage();
    EXPECT_EQ(keyEdit(1, "A")->keySequence(), QKeySequence(ctrlK));
    EXPECT_EQ(engine->option(QStringLiteral("p1_a")).userType(), int(QMetaType::QString));
    // A stored 0 keeps the editor's default.
    EXPECT_EQ(keyEdit(2, "B")->keySequence(), QKeySequence(Qt::Key_5));
}

TEST_F(EngineOptionsTest, ChosenColourStylesTheSwatchAndIsStored)
{
    buildPage();
    answerColorDialog(QColor(0, 0, 128));
    QTest::mouseClick(swatch("Collision"), Qt::LeftButton);
    EXPECT_EQ(engine->option(QStringLiteral("clsn2def")).value<QColor>(), QColor(0, 0, 128));
    EXPECT_EQ(options->clsn2Default(), QColor(0, 0, 128));
    EXPECT_EQ(swatch("Collision")->styleSheet(), QStringLiteral("QLabel { background-color : #000080; color : white; }"));
    EXPECT_EQ(swatch("Attack")->styleSheet(), colorStyle(QColor(255, 128, 0)));
}

TEST_F(EngineOptionsTest, CancelledColourDialogChangesNothing)
{
    buildPage();
    MessageBoxCloser closer;
    QTest::mouseClick(swatch("Attack"), Qt::LeftButton);
    EXPECT_EQ(closer.titles.size(), 1);
    EXPECT_TRUE(engine->options().isEmpty());
    EXPECT_EQ(swatch("Attack")->styleSheet(), colorStyle(QColor(255, 128, 0)));
}

TEST_F(EngineOptionsTest, StoredValueThatIsNoColourGivesAnInvalidColour)
{
    engine->setOption(QStringLiteral("clsn1def"), QStringLiteral("not a colour"));
    EXPECT_FALSE(options->clsn1Default().isValid());
    EXPECT_EQ(options->clsn2Default(), QColor(0, 255, 255));
    buildPage();
    EXPECT_EQ(swatch("Attack")->styleSheet(), colorStyle(QColor()));
}

TEST_F(EngineOptionsTest, OptionsSurviveTheSettingsFile)
{
    buildPage();
    type(keyEdit(2, "Start"), {Qt::Key_Space});
    answerColorDialog(QColor(10, 20, 30));
    QTest::mouseClick(swatch("Attack"), Qt::LeftButton);
    page.reset();
    options.reset();
    // The engine writes its settings file when it goes and reads it when it comes.
    engine.reset();
    engine = std::make_unique<KVTest::NullEngine>(QStringLiteral("mugen"));
    options = std::make_unique<MEngineOptions>(*engine);
    EXPECT_EQ(engine->option(QStringLiteral("p2_start")).toInt(), int(Qt::Key_Space));
    EXPECT_EQ(options->clsn1Default(), QColor(10, 20, 30));
    buildPage();
    EXPECT_EQ(keyEdit(2, "Start")->keySequence(), QKeySequence(Qt::Key_Space));
    EXPECT_EQ(keyEdit(1, "Start")->keySequence(), QKeySequence(Qt::Key_U));
    EXPECT_EQ(swatch("Attack")->styleSheet(), colorStyle(QColor(10, 20, 30)));
}

} // namespace
