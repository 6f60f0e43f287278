/*
 * Opens the library's file dialog on a temporary folder with one long-named file and checks that
 * the columns after the first are wide enough for their content and end inside the view. The open
 * call blocks until the dialog closes, so whileShown() must queue the checks before it; they run
 * in the dialog's own event loop.
 */
#include "support/kvtest.h"

#include "kv/widgets/filedialogs.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Runs `look` on the file dialog once it shows the files of its folder, then cancels it.
void whileShown(const std::function<void(QFileDialog&)>& look)
{
    QTimer::singleShot(0, [look] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        auto* view = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
        auto* model = dialog->findChild<QFileSystemModel*>();
        // QFileSystemModel reads folders in a background thread, so the rows arrive some time
        // after the dialog appears.
        if (view && model)
            QTest::qWaitFor([&] { return model->rowCount(view->rootIndex()) > 0; }, 5000);
        look(*dialog);
        // A failed ASSERT in `look` returns only from `look`, so the dialog is still cancelled and
        // the blocked call can return.
        dialog->reject();
    });
}

TEST(FileDialog, ItsListShowsEveryColumnWhole)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QFile file(folder.filePath(QStringLiteral("a rather long sprite sheet name.png")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(123456, 'x'));
    file.close();

    bool looked = false;
    whileShown([&](QFileDialog& dialog) {
        auto* view = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
        ASSERT_NE(view, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        view->grab().save(KVTest::outputPath(QStringLiteral("filedialog.png")));
        const QHeaderView* header = view->header();
        // QTreeView makes sizeHintForColumn() protected; it is public in the base class.
        const QAbstractItemView* list = view;
        for (int column = 1; column < header->count(); ++column) {
            if (header->isSectionHidden(column))
                continue;
            EXPECT_GE(header->sectionSize(column), list->sizeHintForColumn(column)) << column;
            EXPECT_LE(header->sectionViewportPosition(column) + header->sectionSize(column), view->viewport()->width())
                << column;
        }
        looked = true;
    });
    EXPECT_TRUE(KV::getOpenFileName(nullptr, QStringLiteral("Open"), folder.path(), QStringLiteral("Images (*.png)"))
                    .isEmpty());
    // Fails if the checks never ran or an ASSERT cut them short.
    EXPECT_TRUE(looked);
}

} // namespace
