/*
 * Shows dialogs over the main window and measures their laid-out widgets, so that text standing
 * off its icon or cut short in its column fails a test. The first dialog is built here and shown
 * without blocking. The second is modal, so it is measured inside a ModalAnswers callback while
 * toolsOptions() is still running, and the numbers are checked after it returns.
 */
#include "window/modalanswers.h"
#include "window/windowtest.h"

#include "support/kvtest.h"

#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

namespace {

// Under the program's style sheet the question's text stands beside its icon, not across
// the box.
TEST_F(WindowTest, AMessageBoxShowsItsTextBesideItsIcon)
{
    window->show();
    QMessageBox box(QMessageBox::Question, QStringLiteral("Open palette"),
                    QStringLiteral("This image is color indexed. Do you want to load the palette?"),
                    QMessageBox::Yes | QMessageBox::No, window.get());
    box.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
    const auto* icon = box.findChild<QLabel*>(QStringLiteral("qt_msgboxex_icon_label"));
    const auto* text = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    ASSERT_TRUE(icon && text);
    // mapTo brings both labels into the box's coordinates. The icon's right edge comes from its
    // pixmap, since the label itself may be wider than its picture.
    const int iconRight = icon->mapTo(&box, QPoint(icon->pixmap()->width(), 0)).x();
    EXPECT_LT(text->mapTo(&box, QPoint()).x() - iconRight, 40) << "the gap between icon and text";
    box.grab().save(KVTest::outputPath(QStringLiteral("messagebox.png")));
}

// Every function of the shortcut list reads whole.
TEST_F(WindowTest, TheShortcutListShowsEachFunctionWhole)
{
    window->show();
    // Both stay 0 if the callback gives up early; the check that needed is above 0 catches that,
    // as 0 >= 0 would pass.
    int needed = 0;
    int shown = 0;
    ModalAnswers answers;
    answers.then([&](QWidget* dialog) {
        auto* table = dialog->findChild<QTableView*>(QStringLiteral("atalhos"));
        auto* tabs = dialog->findChild<QTabWidget*>(QStringLiteral("tabWidget"));
        auto* page = dialog->findChild<QWidget*>(QStringLiteral("intfTab"));
        if (!table || !tabs || !page)
            return false;
        tabs->setCurrentWidget(page);
        QTest::qWait(0);
        // The size hint is protected in QTableView but public in its base class, hence the cast;
        // the call is virtual and still reaches the table's own version.
        needed = static_cast<const QAbstractItemView*>(table)->sizeHintForColumn(0);
        shown = table->horizontalHeader()->sectionSize(0);
        dialog->grab().save(KVTest::outputPath(QStringLiteral("shortcuts.png")));
        static_cast<QDialog*>(dialog)->reject();
        return true;
    });
    window->toolsOptions();
    EXPECT_EQ(answers.titles, QStringList{QStringLiteral("Options")});
    EXPECT_GT(needed, 0);
    EXPECT_GE(shown, needed);
}

} // namespace
