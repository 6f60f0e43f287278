// pacman.def and the title of the 3S system.def played in the graphics pane, on whichever
// target the pane makes: OpenGL under a display (QT_QPA_PLATFORM=xcb), else the painter.
// KV_SCREENSHOT_DIR names a folder for the pictures.
#include "bgview/viewrig.h"

#include "support/spriterecords.h"

#include "kv/graphics/timelinewidget.h"
#include "support/glsupport.h"

#include <QApplication>
#include <QDir>
#include <QSet>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

using BgViewTest::ViewRig;

// The distinct colours inside the stage's screen, as the pane shows it.
int screenColours(const QImage& shot, QRect screen)
{
    // Sampling every second pixel both ways reads about a quarter of the screen, so the result is
    // a lower bound on the colours shown.
    QSet<QRgb> colours;
    // Clipping keeps pixel() inside the image. If the screen and the shot do not overlap, the
    // loops do not run and the count is 0.
    const QRect inside = screen.intersected(shot.rect());
    for (int y = inside.top(); y <= inside.bottom(); y += 2)
        for (int x = inside.left(); x <= inside.right(); x += 2)
            colours.insert(shot.pixel(x, y));
    return colours.size();
}

// Asks for a minimum number of colours, not an exact picture, so the same check holds for both
// targets.
TEST(BackgroundViewPictures, PacmanAndTheTitleScreen)
{
    // Declared outside the loop so that it outlives each rig, and left empty when OpenGL is not
    // available.
    std::unique_ptr<KVTest::TexturesOn> textures;
    if (KVTest::openGLAvailable())
        textures.reset(new KVTest::TexturesOn);
    KVTest::ResetView reset;
    const struct
    {
        const char* fixture;
        const char* word;
        unsigned tick;
        const char* picture;
        int colours;
    } shots[] = {{"stages/pacman.def", "", 40, "pacman", 4}, {"data/3S/system.def", "TitleBG", 240, "title", 16}};
    for (const auto& s : shots) {
        ViewRig rig(false);
        ASSERT_TRUE(rig.open(QString::fromLatin1(s.fixture), QString::fromLatin1(s.word))) << s.fixture;
        rig.view->activate();
        // A paused timeline stays on the chosen tick while events are processed for the shot.
        rig.view->setState(MBackgroundView::Pause);
        QWidget* pane = rig.workspace.widget();
        pane->resize(800, 600);
        pane->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(pane));
        rig.renderer().zoomActual();
        // The origin is set through a static call, not on one renderer, so each shot sets it
        // again.
        KV::GraphicsRenderer::setOrigin(QPoint(400, 60));
        rig.timeLine().setCurrentTick(s.tick, true);
        rig.workspace.update();
        QApplication::processEvents();
        // RGB32 has no varying alpha, so equal colours count once.
        const QImage shot = pane->grab().toImage().convertToFormat(QImage::Format_RGB32);
        ASSERT_FALSE(shot.isNull());
        const QString folder = qEnvironmentVariable("KV_SCREENSHOT_DIR");
        const QString target = rig.renderer().isOpenGL() ? QStringLiteral("opengl") : QStringLiteral("painter");
        // Saved before the colour check, so a failing shot still leaves its picture.
        if (!folder.isEmpty())
            shot.save(QDir(folder).filePath(QStringLiteral("bgview-%1-%2.png").arg(QLatin1String(s.picture), target)));

        QWidget* surface = rig.renderer().widget();
        ASSERT_TRUE(surface);
        // The screen rectangle is relative to the renderer's widget but the shot covers the whole
        // pane, hence the shift by the widget's place in it.
        const QRect screen = rig.renderer().screenRect.toRect().translated(surface->mapTo(pane, QPoint()));
        EXPECT_GE(screenColours(shot, screen), s.colours) << s.picture << " " << target.toStdString();
        pane->hide();
    }
}

} // namespace
