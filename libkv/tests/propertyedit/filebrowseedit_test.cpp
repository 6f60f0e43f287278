// The file browse edit: the completion folder, its list and prefix, the validator, and the
// paths a picked file is written as.
#include "kv/archive/filesystemarchive.h"
#include "kv/filebrowse/filebrowseedit.h"
#include "kv/models/filemodel.h"

#include <QApplication>
#include <QCompleter>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

class FileBrowse : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        root = folder.path() + QStringLiteral("/p");
        for (const char* file : {"sprites/a.sff", "sprites/b.txt", "chars/kfm/sprites/kfm.sff", "stages/x.def"}) {
            const QString path = root + QLatin1Char('/') + QLatin1String(file);
            QDir().mkpath(QFileInfo(path).path());
            QFile out(path);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        }
        QDir().mkpath(root + QStringLiteral("/sprites/sub"));
    }

    static KV::FileModel* model(KV::FileBrowseEdit& edit)
    {
        return static_cast<KV::FileModel*>(edit.findChild<QCompleter*>()->model());
    }
    static QStringList listed(KV::FileBrowseEdit& edit) { return model(edit)->stringList(); }

    QTemporaryDir folder;
    QString root;
};

// Picks `path` in the next file dialog, or cancels it when `path` is empty; polls until
// the dialog shows, however slowly it comes up.
class DialogAnswer
{
public:
    explicit DialogAnswer(const QString& path)
    {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this, path] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            m_timer.stop();
            if (path.isEmpty()) {
                dialog->reject();
                return;
            }
            // A dialog leaves its name line as it is while that line has the focus, which it
            // takes once the window is activated: the pick would then find no file.
            if (QWidget* focused = dialog->focusWidget())
                focused->clearFocus();
            dialog->selectFile(path);
            QMetaObject::invokeMethod(dialog, "accept");
        });
        m_timer.start();
    }

private:
    QTimer m_timer;
};

} // namespace

TEST_F(FileBrowse, ListsTheTypedFolderFoldersFirst)
{
    KV::FileBrowseEdit edit;
    edit.setBasePath(KV::FileSystemArchive::instance(), root);
    edit.setValue(QStringLiteral("sprites/x"));
    // The folder is listed by the time the change returns.
    EXPECT_EQ(listed(edit), QStringList({QStringLiteral("sub"), QStringLiteral("a.sff"), QStringLiteral("b.txt")}));
    const QModelIndex entry = model(edit)->index(1, 0);
    EXPECT_EQ(entry.data(Qt::EditRole).toString(), QStringLiteral("sprites/a.sff"));
    EXPECT_EQ(entry.data(Qt::DisplayRole).toString(), QStringLiteral("a.sff"));

    // A filter lists the folder again with only its files.
    edit.setFilter(QStringLiteral("*.sff"));
    EXPECT_EQ(listed(edit), QStringList({QStringLiteral("sub"), QStringLiteral("a.sff")}));
}

TEST_F(FileBrowse, PrefixFollowsTheFolderPart)
{
    struct Case
    {
        const char* text;
        const char* prefix;
        const char* firstEntry;
    };
    // "x" lies in the folder of the empty text the base path was set with.
    const Case cases[] = {
        {"x", "./", "chars"},
        {"sprites/", "sprites/", "sub"},
        {"chars/kfm/sprites/k", "chars/kfm/sprites/", "kfm.sff"},
    };
    for (const Case& c : cases) {
        KV::FileBrowseEdit edit;
        edit.setBasePath(KV::FileSystemArchive::instance(), root);
        edit.setValue(QLatin1String(c.text));
        const QStringList entries = listed(edit);
        ASSERT_FALSE(entries.isEmpty()) << c.text;
        EXPECT_EQ(entries.first(), QLatin1String(c.firstEntry)) << c.text;
        EXPECT_EQ(model(edit)->prefix(), QLatin1String(c.prefix)) << c.text;
    }
}

TEST_F(FileBrowse, SameFolderIsNotListedAgain)
{
    KV::FileBrowseEdit edit;
    edit.setBasePath(KV::FileSystemArchive::instance(), root);
    edit.setValue(QStringLiteral("sprites/x"));
    listed(edit);
    QSignalSpy changed(&edit, &KV::FileBrowseEdit::valueChanged);
    QSignalSpy lists(model(edit), &QAbstractItemModel::modelReset);
    edit.setValue(QStringLiteral("sprites/y"));
    edit.setBasePath(KV::FileSystemArchive::instance(), root);
    EXPECT_EQ(lists.size(), 0);
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed.at(0).at(0).toString(), QStringLiteral("sprites/y"));
}

TEST_F(FileBrowse, BadInputListsNothing)
{
    KV::FileBrowseEdit edit;
    edit.setBasePath(KV::FileSystemArchive::instance(), root + QStringLiteral("/missing"));
    edit.setValue(QStringLiteral("a/b/c"));
    EXPECT_TRUE(listed(edit).isEmpty());

    // Reserved characters cannot be typed; a set value goes in as it is.
    auto* line = edit.findChild<QLineEdit*>();
    line->clear();
    QTest::keyClicks(line, QStringLiteral("a<b>c:d|e?f*g\"h"));
    EXPECT_EQ(line->text(), QStringLiteral("abcdefgh"));
    edit.setValue(QStringLiteral("a|b"));
    EXPECT_EQ(edit.value(), QStringLiteral("a|b"));
}

TEST_F(FileBrowse, PickedFilesAreWrittenRelativeToTheBase)
{
    int otherArchive = 0;
    struct Case
    {
        bool fileSystem;
        const char* picked;
        const char* written;
    };
    const Case cases[] = {
        {true, "chars/kfm/sprites/kfm.sff", "sprites/kfm.sff"},
        {true, "stages/x.def", "../../stages/x.def"},
        {false, "stages/x.def", nullptr},
    };
    for (const Case& c : cases) {
        KV::FileBrowseEdit edit;
        // Only compared, never called: any other address stands for another archive.
        KV::Archive* archive = c.fileSystem ? static_cast<KV::Archive*>(KV::FileSystemArchive::instance())
                                            : reinterpret_cast<KV::Archive*>(&otherArchive);
        edit.setBasePath(archive, root + QStringLiteral("/chars/kfm"));
        const QString picked = root + QLatin1Char('/') + QLatin1String(c.picked);
        QSignalSpy changed(&edit, &KV::FileBrowseEdit::valueChanged);
        const DialogAnswer answer(picked);
        edit.findChild<QToolButton*>()->click();
        EXPECT_EQ(edit.value(), c.written ? QLatin1String(c.written) : picked) << c.picked;
        EXPECT_EQ(changed.size(), 1);
    }

    // A cancelled dialog changes nothing.
    KV::FileBrowseEdit edit;
    edit.setValue(QStringLiteral("kept"));
    const DialogAnswer cancel{QString()};
    edit.findChild<QToolButton*>()->click();
    EXPECT_EQ(edit.value(), QStringLiteral("kept"));
}
