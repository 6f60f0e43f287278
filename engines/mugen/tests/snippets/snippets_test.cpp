/*
 * Expands the engine's snippets through the shared snippet manager and has the state file parser
 * read each result, so a broken snippet shows up under its name.
 */
#include "support/enginedocument.h"
#include "support/nullinterface.h"

#include "kv/code/textcodecs.h"
#include "kv/snippets/snippetmanager.h"
#include "support/kvtest.h"

#include <QApplication>
#include <QDialog>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Every installed snippet expands (its field dialog accepted as it opens) into code without
// placeholders that the engine's parser reads without errors.
TEST(EngineSnippets, EveryInstalledSnippetExpandsIntoValidCode)
{
    KV::TextCodecs::initialize();
    KVTest::NullInterface iface;
    SnippetManager& manager = *SnippetManager::instance();
    manager.update(KVTest::sourcePath(QStringLiteral("engines/mugen/snippets")));
    ASSERT_GE(manager.rowCount(), 5);
    // Expanding a snippet blocks in its modal dialog, so the accepting must come from a timer that
    // fires inside the dialog's own event loop. A tick that finds no modal dialog does nothing.
    QTimer accepter;
    QObject::connect(&accepter, &QTimer::timeout, [] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
            dialog->accept();
    });
    accepter.start(5);
    for (int row = 0; row < manager.rowCount(); ++row) {
        const QString name = manager[row];
        QString code = manager.snippet(iface, unsigned(row));
        ASSERT_FALSE(code.isEmpty()) << name.toStdString();
        EXPECT_FALSE(code.contains(QLatin1Char('@'))) << name.toStdString();
        EXPECT_TRUE(code.contains(QStringLiteral("CURSOR"))) << name.toStdString();
        // The cursor marker is no valid code, so a plain number takes its place before parsing.
        code.replace(QStringLiteral("CURSOR"), QStringLiteral("1"));
        // A snippet without its own state header is put into a minimal state, which gives the
        // parser a section to attach it to.
        if (!code.startsWith(QLatin1String("[Statedef")))
            code.prepend(QStringLiteral("[Statedef 200]\ntype = S\n"));
        EngineDocument doc(MCodeFile::StateFile);
        doc.fromString(code);
        EXPECT_EQ(0, doc.fileMessages()->count(KV::Message::Error))
            << name.toStdString() << "\n" << doc.messages().join(QLatin1Char('\n')).toStdString();
    }
}

} // namespace
