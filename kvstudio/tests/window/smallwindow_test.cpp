// The main window at 1280 x 720 under every shipped preset, as a new user meets it: every
// toolbar button and panel control in reach, none squeezed, cut off or lying over another.
#include "window/windowtest.h"

#include "managers/configmanager.h"
#include "shell/eengine.h"
#include "shell/names.h"
#include "widgets/epanelwidget.h"

#include "kv/editor/editor.h"
#include "support/kvtest.h"
#include "support/messageboxcloser.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QStackedLayout>
#include <QTabBar>
#include <QToolBar>
#include <QToolButton>

#include <string>
#include <vector>

namespace {

// A file and the editor that shows it; no file stands for the emulator page.
struct Shown
{
    const char* file;
    int fileType;
    const char* editor;
};

const Shown s_shown[] = {
    {"chars/ryuu/ryuu.def", 0, "definitions"}, {"chars/ryuu/ryuu.cmd", 6, "commands"},
    {"chars/ryuu/ryuu.cns", 4, "states"},      {"chars/ryuu/ryuu.air", 3, "animations"},
    {"chars/ryuu/ryuu.sff", 1, "sprites"},     {"chars/ryuu/ryuu.snd", 2, "sounds"},
    {"stages/pacman.def", 7, "backgrounds"},   {nullptr, 0, "emulator"},
};

// The widgets a user reads or works: the leaves of a panel's layout.
bool isControl(const QWidget* widget)
{
    return qobject_cast<const QAbstractButton*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget)
           || qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QComboBox*>(widget)
           || qobject_cast<const QLabel*>(widget) || qobject_cast<const QAbstractSlider*>(widget)
           || qobject_cast<const QAbstractItemView*>(widget);
}

// Inside a control of its own (a spin box's line edit, a combo box's button, a view's bar).
bool isPartOfAControl(const QWidget* widget, const QWidget* panel)
{
    for (const QWidget* above = widget->parentWidget(); above && above != panel; above = above->parentWidget())
        if (isControl(above) || qobject_cast<const QScrollArea*>(above))
            return true;
    return false;
}

class SmallWindow : public WindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        window->resize(1280, 720);
        window->show();
        window->openProject(content(QStringLiteral("stages/pacman.def")));
        openRyuu();
    }

    void applyPreset(const char* preset)
    {
        KVS::ConfigManager::instance()->values[QLatin1String(KVS::Names::preset)] = QString::fromLatin1(preset);
        MessageBoxCloser closer;
        window->applyConfig();
        EXPECT_TRUE(closer.texts.isEmpty()) << preset << ": " << qPrintable(closer.texts.join(QLatin1Char('\n')));
    }

    void show(const Shown& shown)
    {
        if (shown.file)
            EXPECT_TRUE(window->navigateTo(content(QLatin1String(shown.file)), shown.fileType, 0u, 0u, false));
        else
            window->switchEditor(mugen()->editor(QLatin1String(shown.editor)));
        // The panels fit their width to their pages once those are laid out.
        for (int i = 0; i < 4; ++i)
            QApplication::processEvents();
        ASSERT_STREQ(window->currentEditor() ? window->currentEditor()->name() : "", shown.editor);
    }

    // Every button of every shown toolbar lies within its bar, with an icon, and no button
    // waits behind the bar's extension arrow.
    void expectToolBarsInReach()
    {
        for (QToolBar* bar : window->findChildren<QToolBar*>()) {
            if (!bar->isVisible())
                continue;
            const auto* more = bar->findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button"));
            EXPECT_FALSE(more && more->isVisible()) << "buttons hidden behind the arrow of the bar at " << bar->y();
            for (QAction* action : bar->actions()) {
                QWidget* button = bar->widgetForAction(action);
                if (action->isSeparator() || !action->isVisible() || !qobject_cast<QToolButton*>(button))
                    continue;
                const QString name = action->objectName().isEmpty() ? action->text() : action->objectName();
                EXPECT_TRUE(button->isVisible()) << qPrintable(name);
                EXPECT_TRUE(bar->rect().contains(button->geometry())) << qPrintable(name);
                EXPECT_FALSE(action->icon().isNull()) << qPrintable(name) << " has no icon";
            }
        }
    }

    // The shown page of a side panel: each control as large as it needs, within the
    // panel's width (its height scrolls), and over no other control.
    void expectPanelInReach(QStackedLayout* stack)
    {
        QWidget* page = stack->currentWidget();
        if (!page || !page->isVisible())
            return;
        QScrollArea* area = nullptr;
        for (QWidget* above = page; above && !area; above = above->parentWidget())
            area = qobject_cast<QScrollArea*>(above);
        ASSERT_TRUE(area);
        const int width = area->viewport()->width();
        std::vector<std::pair<QWidget*, QRect>> controls;
        for (QWidget* control : page->findChildren<QWidget*>()) {
            if (!control->isVisible() || !isControl(control) || isPartOfAControl(control, page))
                continue;
            const QString name = control->objectName();
            const QRect where(control->mapTo(page, QPoint()), control->size());
            // As a layout takes it: a least size of its own (a style sheet's) before the hints.
            // Qt's grid shares a spanned item's width in whole pixels, one short at worst.
            const QSize least = control->minimumSizeHint().boundedTo(control->sizeHint());
            const QSize own = control->minimumSize();
            const int leastWidth = own.width() > 0 ? own.width() : least.width() - 1;
            const int leastHeight = own.height() > 0 ? own.height() : least.height();
            EXPECT_GE(control->width(), std::min(leastWidth, width))
                << qPrintable(name) << " squeezed to " << control->width() << " of " << leastWidth << " wide";
            EXPECT_GE(control->height(), leastHeight)
                << qPrintable(name) << " squeezed to " << control->height() << " of " << leastHeight << " high";
            EXPECT_GT(control->width(), 0) << qPrintable(name);
            EXPECT_GE(where.left(), 0) << qPrintable(name) << " cut off at the left";
            EXPECT_LE(where.right(), width - 1) << qPrintable(name) << " cut off at the right (" << where.right()
                                                << " in " << width << ")";
            for (const auto& [other, rect] : controls)
                EXPECT_FALSE(rect.intersects(where))
                    << qPrintable(name) << " lies over " << qPrintable(other->objectName());
            controls.emplace_back(control, where);
        }
    }

    // The panes of the main row lie side by side, none over another, in the window as it
    // was sized.
    void expectPanesApart()
    {
        EXPECT_EQ(window->size(), QSize(1280, 720)) << "the panes widened the window";
        QWidget* row = window->extraPanelStack()->parentWidget();
        while (row && !qobject_cast<EPanelWidget*>(row))
            row = row->parentWidget();
        ASSERT_TRUE(row && row->parentWidget());
        std::vector<QWidget*> panes;
        for (QWidget* pane : row->parentWidget()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            if (pane->isVisible() && pane->width() > 0 && pane->height() > 0)
                panes.push_back(pane);
        for (size_t i = 0; i < panes.size(); ++i) {
            EXPECT_TRUE(window->rect().contains(QRect(panes[i]->mapTo(window.get(), QPoint()), panes[i]->size())))
                << panes[i]->metaObject()->className() << " " << qPrintable(panes[i]->objectName()) << " outside the window";
            for (size_t j = 0; j < i; ++j)
                EXPECT_FALSE(panes[i]->geometry().intersects(panes[j]->geometry()))
                    << panes[i]->metaObject()->className() << " " << qPrintable(panes[i]->objectName()) << " over "
                    << panes[j]->metaObject()->className() << " " << qPrintable(panes[j]->objectName());
        }
    }
};

TEST_F(SmallWindow, EveryPresetKeepsEveryToolBarAndPanelInReach)
{
    QDir().mkpath(KVTest::outputPath());
    for (const char* preset : s_presets) {
        applyPreset(preset);
        for (const Shown& shown : s_shown) {
            SCOPED_TRACE(std::string(preset) + ", " + shown.editor);
            show(shown);
            expectToolBarsInReach();
            expectPanelInReach(window->editorPanelStack());
            expectPanelInReach(window->extraPanelStack());
            expectPanesApart();
            const QString file =
                KVTest::outputPath(QStringLiteral("small_%1_%2.png").arg(QLatin1String(preset), QLatin1String(shown.editor)));
            EXPECT_TRUE(window->grab().toImage().save(file)) << qPrintable(file);
        }
        // Each page of the bottom panel, beside the states editor's code.
        show(s_shown[2]);
        auto* tabs = window->findChild<QTabBar*>(QStringLiteral("bottom_tabs"));
        QWidget* bottom = window->findChild<QWidget*>(QStringLiteral("bottom_panel"));
        ASSERT_TRUE(tabs && bottom);
        for (int tab = 0; tab < tabs->count(); ++tab) {
            SCOPED_TRACE(std::string(preset) + ", bottom tab " + std::to_string(tab));
            tabs->setCurrentIndex(tab);
            bottom->show();
            for (int i = 0; i < 4; ++i)
                QApplication::processEvents();
            expectPanesApart();
            const QString file = KVTest::outputPath(QStringLiteral("small_%1_bottom%2.png").arg(QLatin1String(preset)).arg(tab));
            EXPECT_TRUE(window->grab().toImage().save(file)) << qPrintable(file);
        }
        bottom->hide();
    }
}

} // namespace
