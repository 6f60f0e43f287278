#include "twoplayer/toolrig.h"

#include "plugin/mengine.h"
#include "twoplayer/twoplayerview.h"

#include "kv/archive/filesystemarchive.h"
#include "kv/code/animationcode.h"
#include "kv/code/animations.h"
#include "kv/code/framecode.h"
#include "kv/project/project.h"
#include "kv/render/renderwidget.h"
#include "support/kvtest.h"

#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QTest>

#include <gtest/gtest.h>

namespace TwoPlayerTest {

ToolInterface::ToolInterface() : resources(KVTest::sourcePath())
{
    editors.insert(QStringLiteral("sprites"), &sprites);
    editors.insert(QStringLiteral("animations"), &animations);
    setFiles(true, true);
}

ToolInterface::~ToolInterface()
{
    // The interface releases what open() put in the list, so a test must not release such a
    // project itself.
    for (KV::Project* project : projects)
        project->release();
    projects.clear();
}

QString ToolInterface::trText(unsigned id) const
{
    if (id == 0)
        return QStringLiteral("Error!");
    if (id == 1)
        return QStringLiteral("XML error '%1' at line, %2, column %3");
    return AnimEditorTest::EditorInterface::trText(id);
}

KV::Project* ToolInterface::open(const QString& definition)
{
    KV::Project* project = MEngine::instance(QStringLiteral("mugen"))
                               ->createProjectFromFile(nullptr, *KV::FileSystemArchive::instance(),
                                                       KVTest::fixturePath(definition), nullptr, 0x6);
    // A failed load is returned as null but not listed, so the list holds no null entries for the
    // destructor to trip over.
    if (project)
        projects << project;
    return project;
}

void ToolInterface::setFiles(bool hasSprites, bool hasAnimations)
{
    sprites.switcher.setVisible(hasSprites);
    animations.switcher.setVisible(hasAnimations);
}

int addAction(KV::Animations& list, int number, std::initializer_list<int> frameTimes)
{
    // Number 200 with times 3 and 5 gives the header "[Begin Action 200]" and then the lines "0,0,
    // 0,0, 3" and "0,0, 0,0, 5".
    QString code = QStringLiteral("[Begin Action %1]").arg(number);
    for (int time : frameTimes)
        code += QStringLiteral("\n0,0, 0,0, %1").arg(time);
    KV::AnimationCode* added = list.add(QString::number(number));
    if (!added)
        return -1;
    added->setCode(code);
    return list.find(0, number);
}

QList<int> times(const KV::AnimationCode& animation)
{
    QList<int> out;
    for (const KV::FrameCode* frame : animation.frames())
        out << frame->delay();
    return out;
}

void expectPlayersShown(QDialog& dialog, TwoPlayerView& view, const QString& shot)
{
    dialog.show();
    // A failed assertion leaves just this function; the calling test goes on unless it checks for
    // fatal failures.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    // The smallest resolution keeps the players' ground inside a view cut short by the screen.
    dialog.findChild<QComboBox*>(QStringLiteral("res"))->setCurrentIndex(0);
    const QImage preview = view.widget()->grab().toImage();
    // The background and rulers are grey; the characters bring coloured pixels.
    int coloured = 0;
    for (int y = 0; y < preview.height(); ++y)
        for (int x = 0; x < preview.width(); ++x) {
            const QColor pixel = preview.pixelColor(x, y);
            // Grey has saturation 0 and is not counted. The value bound drops near-black pixels,
            // where tiny channel differences already give a high saturation: (4,2,2) has
            // saturation 127 but value 4.
            coloured += pixel.hsvSaturation() > 80 && pixel.value() > 60;
        }
    EXPECT_GE(coloured, 400);
    QDir().mkpath(KVTest::outputPath());
    EXPECT_TRUE(dialog.grab().save(KVTest::outputPath(shot)));
}

} // namespace TwoPlayerTest
