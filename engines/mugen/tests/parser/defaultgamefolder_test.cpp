// The definition texts of the emulator's own game folder, each read in the role the folder
// gives it, parse without a message.
#include "parser/corpusunits.h"
#include "support/enginedocument.h"

#include "support/kvtest.h"

#include <gtest/gtest.h>

namespace {

TEST(DefaultGameFolderFiles, ParseWithoutMessages)
{
    // The trailing slash matters: role paths are relative to the root and are joined to it below
    // with a plain +.
    const QString root = KVTest::sourcePath(QStringLiteral("engines/mugen/simul/"));
    QStringList read;
    QStringList messages;
    for (const CorpusUnits::Role& role : CorpusUnits::roles(root)) {
        read << role.path;
        EngineDocument document(role.kind);
        document.setVersion(role.version);
        document.fromString(CorpusUnits::readText(root + role.path));
        KV::Messages* list = document.fileMessages();
        for (int i = 0, n = list->count(KV::Message::All); i < n; ++i) {
            const KV::Message& m = list->at(unsigned(i), KV::Message::All);
            // Message lines count from zero, so one is added to give the line an editor shows.
            messages << QStringLiteral("%1:%2: %3").arg(role.path).arg(m.line + 1).arg(m.text);
        }
    }
    // An empty message list proves little if the walk found nothing, so these files must be among
    // the roles read; others may join them without a change here.
    for (const char* file : {"data/system.def", "data/select.def", "data/fight.def",
                             "data/fightfx.air", "data/common1.cns", "stages/plain.def"})
        EXPECT_TRUE(read.contains(QLatin1String(file))) << file << " was not read";
    EXPECT_EQ(messages.join(QLatin1Char('\n')).toStdString(), "");
}

} // namespace
