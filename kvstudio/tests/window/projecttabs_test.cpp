#include "window/windowtest.h"

#include "support/kvtest.h"

#include "kv/project/project.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTabBar>

#include <iterator>
#include <map>
#include <string>

namespace {

// Copies every file of the folder `from` into the new folder `to`.
bool copyFolder(const QString& from, const QString& to)
{
    if (!QDir().mkpath(to))
        return false;
    for (const QString& name : QDir(from).entryList(QDir::Files))
        if (!QFile::copy(from + QLatin1Char('/') + name, to + QLatin1Char('/') + name))
            return false;
    return true;
}

// The window's objects by class, once the deletions it has asked for are done.
std::map<std::string, int> objectsByClass(const QWidget& window)
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    std::map<std::string, int> classes;
    for (const QObject* object : window.findChildren<QObject*>())
        ++classes[object->metaObject()->className()];
    return classes;
}

QStringList tabTexts(const QTabBar* tabs)
{
    QStringList texts;
    for (int tab = 0; tab < tabs->count(); ++tab)
        texts << tabs->tabText(tab);
    return texts;
}

TEST_F(WindowTest, TabsOfProjectsWithTheSameNameShowTheirFolders)
{
    window->show();
    KV::Project* first = openRyuu();
    ASSERT_TRUE(first);
    const QString name = first->name();
    auto* tabs = window->findChild<QTabBar*>(QStringLiteral("project_tabs"));
    ASSERT_TRUE(tabs);
    EXPECT_EQ(tabTexts(tabs), QStringList{name}) << "one project keeps its plain name";

    const QString copy = content(QStringLiteral("copies/ryuu"));
    ASSERT_TRUE(copyFolder(content(QStringLiteral("chars/ryuu")), copy));
    window->openProject(copy + QStringLiteral("/ryuu.def"));
    ASSERT_EQ(window->projectCount(), 2u);
    // Both folders are named ryuu: the tabs show the folders' paths.
    EXPECT_EQ(tabTexts(tabs), (QStringList{QStringLiteral("%1 (%2)").arg(name, QDir::toNativeSeparators(
                                                                                   content(QStringLiteral("chars/ryuu")))),
                                           QStringLiteral("%1 (%2)").arg(name, QDir::toNativeSeparators(copy))}));
    window->grab().save(KVTest::outputPath(QStringLiteral("projecttabs.png")));

    const QString other = content(QStringLiteral("copies/ryuu2"));
    ASSERT_TRUE(copyFolder(copy, other));
    window->openProject(other + QStringLiteral("/ryuu.def"));
    ASSERT_EQ(window->projectCount(), 3u);
    EXPECT_EQ(tabs->tabText(2), QStringLiteral("%1 (ryuu2)").arg(name)) << "a folder name of its own is enough";

    window->closeProject(window->currentProject(), false);
    window->closeProject(window->currentProject(), false);
    EXPECT_EQ(tabTexts(tabs), QStringList{name}) << "alone again, the name is plain";
}

// Each open and close of a project, as through its tab's close button, leaves the window
// as the first one did (no selection models of the views that showed it, no toolbar
// separators of its engine).
TEST_F(WindowTest, ClosingAProjectLeavesNothingOfItInTheWindow)
{
    window->show();
    auto* tabs = window->findChild<QTabBar*>(QStringLiteral("project_tabs"));
    ASSERT_TRUE(tabs);
    std::map<std::string, int> afterFirst;
    for (int round = 0; round < 3; ++round) {
        ASSERT_TRUE(openRyuu());
        emit tabs->tabCloseRequested(tabs->currentIndex());
        ASSERT_EQ(window->projectCount(), 0u);
        if (round == 0)
            afterFirst = objectsByClass(*window);
    }
    // The classes whose count changed: after the first round, now.
    const std::map<std::string, int> now = objectsByClass(*window);
    std::map<std::string, std::pair<int, int>> changed;
    for (const auto& entry : afterFirst)
        changed[entry.first].first = entry.second;
    for (const auto& entry : now)
        changed[entry.first].second = entry.second;
    for (auto entry = changed.begin(); entry != changed.end();)
        entry = entry->second.first == entry->second.second ? changed.erase(entry) : std::next(entry);
    EXPECT_TRUE(changed.empty()) << ::testing::PrintToString(changed);
}

} // namespace
