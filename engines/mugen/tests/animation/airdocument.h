#pragma once

// An AIR document read by the engine's parser with its animation list, and the shapes of
// its node tree that a fresh read of the same text must give again.

#include "animation/manimations.h"
#include "support/enginedocument.h"

#include <QString>
#include <QStringList>

class MFrame;

namespace AirTest {

class AirDocument
{
public:
    explicit AirDocument(const QString& text = QString(), quint32 version = 0x02000000);
    ~AirDocument();
    AirDocument(const AirDocument&) = delete;
    AirDocument& operator=(const AirDocument&) = delete;

    // From a file below the content fixtures; false when it cannot be read.
    bool load(const QString& fixture);
    void setText(const QString& text);
    QString text() const;

    MAnimations& animations() const { return *m_animations; }
    EngineDocument& document() const { return *m_document; }
    MFrame* frame(unsigned animation, unsigned row) const;
    // tree() of the document's own nodes.
    QStringList tree() const;

private:
    EngineDocument* m_document;
    MAnimations* m_animations;
};

// Every animation with its name and frames, each frame with its flag lines and box lists
// as the nodes give them; one line per animation.
QStringList tree(const MAnimations& animations);
// The node tree of a fresh read of the document's text.
QStringList freshTree(const AirDocument& document);
// The boxes each frame shows when played: its own list, else the last default list of its
// animation before it; one line per animation.
QStringList effectiveBoxes(const MAnimations& animations);

} // namespace AirTest
