// Hostile documents and values: the setters and listeners keep working and never crash.
#include "document/documenttest.h"

#include "nodes/mgroup.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

using namespace DocumentTest;

namespace {

// Writes once through the setter of each value kind, then writes boundleft again and ends with a
// raw setValue(). The text goes into the two string values, so the caller decides how hostile they
// are.
void everySetter(MCodeDocument& doc, const QString& text)
{
    const quint32 camera = key("Camera");
    doc.changeIntValue(camera, key("boundleft"), 5, 0);
    doc.changeRealValue(camera, key("tension"), 1.5, 0);
    doc.changeStringValue(key("Info"), key("name"), text, QString());
    doc.changeUStringValue(key("Info"), key("author"), text, QString());
    doc.changePointValue(key("StageInfo"), key("localcoord"), QPoint(1, 2), QPoint());
    doc.changeVecValue(camera, key("startzoom"), {1.0, 2.0}, {0.0, 0.0});
    // Zero is also the default passed here, so this write takes boundleft out again; the test on
    // an empty document expects the key gone and ValueRemoved as the last report.
    doc.changeIntValue(camera, key("boundleft"), 0, 0);
    doc.setValue(0xFFFFFFFF, 0xFFFFFFFF, 14, 1, true);
}

TEST(DocumentBadInput, SettersOnAnEmptyDocument)
{
    Document doc(MCodeFile::StageFile);
    Listener listener(doc, {{key("Camera"), key("boundleft")}});
    everySetter(doc, QStringLiteral("x"));
    ASSERT_NE(doc.group(key("Camera")), nullptr);
    EXPECT_EQ(doc.group(key("Camera"))->valueFromKeyInt(key("boundleft")), nullptr);
    // An assertion, because first() and last() below need a list that isn't empty.
    ASSERT_GE(listener.reports.size(), 2);
    EXPECT_EQ(listener.reports.first().reason, MCodeDocument::ValueAdded);
    EXPECT_EQ(listener.reports.last().reason, MCodeDocument::ValueRemoved);
    // The document began empty, so undoing every step must lead back to empty text.
    while (doc.isUndoAvailable())
        doc.undo();
    EXPECT_TRUE(doc.toPlainText().isEmpty());
}

TEST(DocumentBadInput, AMegabyteLine)
{
    // 1 << 20 is 1048576 digits, far more than an int can hold, and boundleft gets them as its
    // value.
    const QString line(1 << 20, QLatin1Char('7'));
    Document doc(MCodeFile::StageFile, QStringLiteral("[Camera]\nboundleft = ") + line + QStringLiteral("\n[Info]\nname = ") + line);
    everySetter(doc, line);
    // The source text has the name without quotes, so finding it quoted shows that the setter
    // wrote it.
    EXPECT_TRUE(doc.toPlainText().contains(QStringLiteral("name = \"") + line + QLatin1Char('"')));
}

TEST(DocumentBadInput, BinaryText)
{
    // The fixed seed gives the same characters on each run, so a failure can be repeated.
    QRandomGenerator random(7);
    QString text;
    for (int i = 0; i < 20000; ++i)
        text += QChar(ushort(random.bounded(256)));
    // The right side is built before the append, so the noise stands both before and after the
    // Camera header.
    text += QStringLiteral("\n[Camera]\n") + text;
    Document doc(MCodeFile::StageFile, text);
    Listener listener(doc, {{key("Camera"), key("boundleft")}});
    everySetter(doc, text.left(300));
    doc.undo();
    // Reaching this line is the check; the resulting text isn't compared.
    SUCCEED();
}

} // namespace
