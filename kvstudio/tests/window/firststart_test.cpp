#include "window/modalanswers.h"
#include "window/windowtest.h"

#include "support/kvtest.h"

#include <QDir>
#include <QFileDialog>
#include <QScreen>

namespace {

TEST_F(WindowTest, FirstStartOpensOnTheScreenLargeEnoughForItsPanes)
{
    const QRect screen = window->screen()->availableGeometry();
    const QRect frame = window->frameGeometry();
    EXPECT_TRUE(screen.contains(window->geometry())) << window->geometry().x() << "," << window->geometry().y();
    EXPECT_GE(frame.top(), screen.top());
    EXPECT_GE(window->width(), screen.width() * 3 / 4);
    EXPECT_GE(window->height(), screen.height() * 3 / 4);
}

TEST_F(WindowTest, OpenDialogsStartInTheLastFolderElseAtHome)
{
    QStringList folders;
    auto folderOf = [&folders](QWidget* widget) {
        auto* dialog = qobject_cast<QFileDialog*>(widget);
        if (!dialog)
            return false;
        folders << dialog->directory().absolutePath();
        dialog->reject();
        return true;
    };
    {
        ModalAnswers answers;
        answers.then(folderOf);
        window->fileOpen();
    }
    ASSERT_TRUE(openRyuu());
    {
        ModalAnswers answers;
        answers.then(folderOf).then(folderOf);
        window->fileOpenSingle();
        window->fileOpenArchive();
    }
    const QString ryuu = QFileInfo(content(QStringLiteral("chars/ryuu/ryuu.def"))).absolutePath();
    EXPECT_EQ(folders, (QStringList{QDir::homePath(), ryuu, ryuu}));
}

} // namespace
