/*
 * Builds a languages folder on disk and checks how the shared LanguageManager scans it, switches
 * languages and reports changes. update() reads the info.xml files, setActive() installs a
 * folder's translation files and emits langChanged, and Translation::Unit shows which texts are in
 * effect. The manager outlives each test, so its state is cleared and the folder deleted at the
 * end. A MessageBoxCloser answers the error box that the malformed info file causes.
 */
#include "managers/languagemanager.h"
#include "shell/application.h"
#include "shell/translation.h"

#include "support/messageboxcloser.h"
#include "support/kvtest.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// Language folders below the resource folder the program sees, removed afterwards.
class Languages : public ::testing::Test
{
protected:
    Languages() : root(Application::resourceFolder() + QStringLiteral("/languages"))
    {
        // This body runs after the members are built, so the closer is already active when the
        // first scan meets the broken file.
        QDir(root).removeRecursively();
        addLanguage(QStringLiteral("en-us"), "<language><name value=\"English\"/></language>");
        addLanguage(QStringLiteral("de-de"),
                    "<language><name value=\"Deutsch\"/><meta><author value=\"A. Autor\"/></meta>"
                    "<contact/></language>");
        // QFile::copy needs the de-de folder, which the call above has created. The upper-case QM
        // checks that the suffix is matched in either case.
        for (const char* file : {"main.qm", "qtbase.QM"})
            QFile::copy(KVTest::sourcePath(QStringLiteral("kvstudio/tests/data/language/")) + QLatin1String(file),
                        root + QStringLiteral("/de-de/") + QLatin1String(file));
        QFile readme(root + QStringLiteral("/de-de/readme.txt"));
        readme.open(QIODevice::WriteOnly);
        // Two folders that must not be listed: this one has no info.xml, and the next has a root
        // element other than language.
        QDir(root).mkpath(QStringLiteral("no-info"));
        addLanguage(QStringLiteral("without"), "<other><name value=\"Nobody\"/></other>");
        addLanguage(QStringLiteral("broken"), "<language><name value=\"Broken\"/><author value=\"x\">");
        // The first use scans already.
        KVS::LanguageManager::instance();
        // That first scan may have reported the broken file; forgetting it lets the test count its
        // own boxes only.
        ok.titles.clear();
    }

    ~Languages() override
    {
        // The manager would otherwise keep listing languages whose folders are about to be
        // deleted.
        KVS::LanguageManager::instance()->clear();
        QDir(root).removeRecursively();
    }

    void addLanguage(const QString& id, const char* info)
    {
        QDir(root).mkpath(id);
        QFile file(root + QLatin1Char('/') + id + QStringLiteral("/info.xml"));
        file.open(QIODevice::WriteOnly);
        file.write(info);
    }

    const QString root;
    MessageBoxCloser ok{QMessageBox::Ok};
};

// One case: the languages folder is shared by every step.
TEST_F(Languages, ScanSwitchAndRescan)
{
    KVS::LanguageManager* manager = KVS::LanguageManager::instance();
    {
        SCOPED_TRACE("folders with a language, in name order");
        // Five folders give three languages: broken, de-de and en-us at 0 to 2. A malformed file
        // costs one error box but keeps its folder in the list.
        manager->update();
        EXPECT_EQ(ok.titles, QStringList{QStringLiteral("Error!")});
        ASSERT_EQ(manager->languages().size(), 3);
        EXPECT_EQ(manager->id(0), QStringLiteral("broken"));
        EXPECT_EQ(manager->languages().at(0)->name, QStringLiteral("Broken")) << "read before the error";
        EXPECT_EQ(manager->id(1), QStringLiteral("de-de"));
        EXPECT_EQ(manager->languages().at(1)->author, QStringLiteral("A. Autor"));
        EXPECT_TRUE(manager->languages().at(1)->contact.isEmpty());
        EXPECT_EQ(manager->id(2), QStringLiteral("en-us"));
        // Indexes just outside 0 to 2 give an empty id, and find() answers -1 when the letter case
        // differs.
        EXPECT_TRUE(manager->id(-1).isEmpty());
        EXPECT_TRUE(manager->id(3).isEmpty());
        EXPECT_EQ(manager->find(QStringLiteral("de-de")), 1);
        EXPECT_EQ(manager->find(QStringLiteral("DE-DE")), -1);
    }
    {
        SCOPED_TRACE("every translation file installed, the last name wins");
        manager->update();
        QSignalSpy changed(manager, &KVS::LanguageManager::langChanged);
        const Translation::Unit* texts = Translation::Unit::instance();

        manager->setActive(QStringLiteral("de-de"));
        EXPECT_EQ(changed.count(), 1);
        EXPECT_EQ(manager->active(), QStringLiteral("de-de"));
        // Qt searches the translator installed last first, so the order of installation decides
        // which file supplies this text.
        EXPECT_EQ(texts->trText(22), QStringLiteral("Vorhaben")) << "qtbase.QM sorts after main.qm";
        EXPECT_EQ(texts->trText(39), QStringLiteral("Bearbeiten"));

        // An unknown id empties active() but emits no signal, so listeners are not told to
        // refresh.
        manager->setActive(QStringLiteral("xx-xx"));
        EXPECT_EQ(changed.count(), 1);
        EXPECT_TRUE(manager->active().isEmpty());
        EXPECT_EQ(texts->trText(39), QStringLiteral("Bearbeiten")) << "an unknown id keeps the texts on screen";

        // The en-us folder has no translation files, so the switch brings back the built-in source
        // texts.
        manager->setActive(QStringLiteral("en-us"));
        EXPECT_EQ(changed.count(), 2);
        EXPECT_EQ(texts->trText(39), QStringLiteral("Edit"));

        manager->setActive(QStringLiteral("de-de"));
        // Removing the translators changes the texts only; the active id stays de-de.
        manager->clearTranslators();
        EXPECT_EQ(texts->trText(22), QStringLiteral("Project"));
        EXPECT_EQ(manager->active(), QStringLiteral("de-de"));
    }
    {
        SCOPED_TRACE("a rescan activates the active language again");
        manager->update();
        // Activated before the spy exists, so the single signal counted below comes from the
        // rescan.
        manager->setActive(QStringLiteral("de-de"));
        QSignalSpy changed(manager, &KVS::LanguageManager::langChanged);
        manager->update();
        EXPECT_EQ(changed.count(), 1);
        EXPECT_EQ(Translation::Unit::instance()->trText(39), QStringLiteral("Bearbeiten"));
    }
}

TEST(ShippedLanguages, TheDefaultLanguageIsOffered)
{
    const QString root = Application::resourceFolder() + QStringLiteral("/languages");
    // This test has no fixture, so it clears the folder itself; QFile::copy also refuses to
    // overwrite an existing target.
    QDir(root).removeRecursively();
    QDir(root).mkpath(QStringLiteral("en-us"));
    ASSERT_TRUE(QFile::copy(KVTest::stagePath(QStringLiteral("Resources/languages/en-us/info.xml")),
                            root + QStringLiteral("/en-us/info.xml")));
    KVS::LanguageManager* manager = KVS::LanguageManager::instance();
    manager->update();
    ASSERT_EQ(manager->languages().size(), 1);
    EXPECT_EQ(manager->languages().at(0)->id, QStringLiteral("en-us"));
    EXPECT_EQ(manager->languages().at(0)->name, QStringLiteral("English (United States)"));
    manager->clear();
    QDir(root).removeRecursively();
}

} // namespace
