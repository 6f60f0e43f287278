/*
 * Tests a dialog that keeps named copies of the clipboard. Copy, cut and paste are handed to the
 * editor through execAction, and the tests play the editor's part by connecting to that signal.
 * After a copy or cut the dialog takes what the editor left on the clipboard, asks for a name and
 * appends an entry to its EClipboardManager. The last test uses that list without the dialog.
 */
#include "dialogs/clipdlg.h"

#include "support/messageboxcloser.h"

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QInputDialog>
#include <QListView>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

class ClipboardRing : public ::testing::Test
{
protected:
    void select(int row)
    {
        auto* list = dialog.findChild<QListView*>(QStringLiteral("list"));
        list->selectionModel()->select(dialog.items()->index(row), QItemSelectionModel::ClearAndSelect);
    }

    void click(const char* name) { dialog.findChild<QPushButton*>(QLatin1String(name))->click(); }

    // Answers the next name prompt with `name`.
    void answer(const QString& name)
    {
        // Has to be armed before the click, because the prompt runs its own event loop and click()
        // returns after it closes. If no input dialog is active after 50 ms, nothing happens and
        // the prompt stays unanswered.
        QTimer::singleShot(50, [name] {
            if (auto* prompt = qobject_cast<QInputDialog*>(QApplication::activeModalWidget())) {
                prompt->setTextValue(name);
                prompt->accept();
            }
        });
    }

    QString name(int row) { return dialog.items()->data(dialog.items()->index(row), Qt::DisplayRole).toString(); }

    ClipDlg dialog{nullptr};
    // Declared after the dialog it listens to, since members are constructed in order.
    QSignalSpy actions{&dialog, &ClipDlg::execAction};
};

TEST_F(ClipboardRing, CopyKeepsWhatTheEditorPutOnTheClipboard)
{
    QObject::connect(&dialog, &ClipDlg::execAction, [](EClipboardManager::Action action) {
        // Writing for Copy alone leaves the clipboard untouched on Paste, so the text checked
        // after bPaste comes from the stored entry.
        if (action == EClipboardManager::Copy)
            QApplication::clipboard()->setText(QStringLiteral("copied text"));
    });
    answer(QStringLiteral("first"));
    click("bCopy");
    // Names need not be unique: the second "first" becomes a row of its own.
    answer(QStringLiteral("first"));
    click("bCopy");
    ASSERT_EQ(dialog.items()->rowCount(), 2);
    EXPECT_EQ(name(0), QStringLiteral("first"));
    EXPECT_EQ(name(1), QStringLiteral("first"));
    EXPECT_EQ(actions.first().first().value<EClipboardManager::Action>(), EClipboardManager::Copy);

    // Overwrites the clipboard, so that pasting has to bring the stored text back.
    QApplication::clipboard()->setText(QStringLiteral("other"));
    select(1);
    click("bPaste");
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("copied text"));
    EXPECT_EQ(actions.last().first().value<EClipboardManager::Action>(), EClipboardManager::Paste);

    select(0);
    click("bRemove");
    EXPECT_EQ(dialog.items()->rowCount(), 1);
}

TEST_F(ClipboardRing, NothingIsAskedWhenTheEditorLeftTheClipboardEmpty)
{
    MessageBoxCloser closer;
    // Nobody answers execAction here. The old text must be gone afterwards, or the dialog would
    // store it as if it had just been cut.
    QApplication::clipboard()->setText(QStringLiteral("stale"));
    click("bCut");
    EXPECT_EQ(closer.titles.size(), 0);
    EXPECT_EQ(dialog.items()->rowCount(), 0);
    EXPECT_TRUE(QApplication::clipboard()->text().isEmpty());
    EXPECT_EQ(actions.first().first().value<EClipboardManager::Action>(), EClipboardManager::Cut);
}

TEST_F(ClipboardRing, AnEmptyNameOrCancelStoresNothing)
{
    QObject::connect(&dialog, &ClipDlg::execAction, [] { QApplication::clipboard()->setText(QStringLiteral("cut text")); });
    // Accepts the prompt with an empty name, which is refused just like a cancel.
    answer(QString());
    click("bCut");
    {
        // Limited to the second cut, so it cannot close the first prompt before answer() has
        // accepted it. Its one title shows that the prompt did open.
        MessageBoxCloser closer;
        click("bCut");
        EXPECT_EQ(closer.titles.size(), 1);
    }
    EXPECT_EQ(dialog.items()->rowCount(), 0);
}

TEST(ClipboardItems, ImagesAndEmptyValuesAndRowsOutOfRange)
{
    EClipboardManager items;
    QImage image(2, 2, QImage::Format_RGB32);
    image.fill(Qt::red);
    QApplication::clipboard()->setImage(image);
    items.append(QStringLiteral("picture"));
    // An empty clipboard is stored as well: "nothing" becomes row 1, and copying that row empties
    // the clipboard of the image.
    QApplication::clipboard()->clear();
    items.append(QStringLiteral("nothing"));
    items.copy(0);
    EXPECT_EQ(QApplication::clipboard()->image().pixelColor(0, 0), QColor(Qt::red));
    items.copy(1);
    EXPECT_TRUE(QApplication::clipboard()->image().isNull());
    // With two rows, 5 is out of range; copy() and remove() both leave the list as it is.
    items.copy(5);
    items.remove(5);
    EXPECT_EQ(items.rowCount(), 2);
    EXPECT_FALSE(items.data(items.index(0), Qt::EditRole).isValid());
}

} // namespace
