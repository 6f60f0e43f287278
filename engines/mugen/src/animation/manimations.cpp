/*
 * Shortens an animation document without changing which boxes its frames show. The pass over each
 * animation handles the two box kinds separately, carrying along the last list it kept and the
 * default in force, while a backward scan made beforehand tells which frames rely on a default.
 * Comments above the headers are cleared once all lists are folded, and the lines saved are the
 * difference in block count.
 */
#include "manimations.h"

#include "animation/mclsnlist.h"
#include "animation/mframe.h"

#include "kv/code/animationcode.h"
#include "kv/code/codedocument.h"

#include <QVector>

namespace {

using Boxes = QVector<QRect>;

// No list gives no boxes. The order is kept, so the same boxes in another order do not compare
// equal.
Boxes boxesOf(const MCLSNList* list)
{
    Boxes out;
    for (unsigned i = 0, n = list ? list->count() : 0; i < n; ++i)
        out << list->at(i)->rect();
    return out;
}

// Null when the frame has no list of this kind.
MCLSNList* listOf(const KV::AnimationCode* animation, unsigned row, unsigned kind)
{
    const KV::ContactBoxCode::BoxType type = KV::ContactBoxCode::BoxType(kind);
    return static_cast<MCLSNList*>(animation->frameAt(row)->contactBoxes(type));
}

// For each frame: whether a frame without a list of `kind` comes after it before the next
// frame with a default list (such frames take the default in force).
QVector<bool> listlessAfter(const KV::AnimationCode* animation, unsigned kind)
{
    const int n = int(animation->frameCount());
    QVector<bool> out(n, false);
    bool listless = false;
    for (int row = n - 1; row >= 0; --row) {
        // Stored before the frame's own list is looked at, as the answer is about later frames
        // only. With a default list, no list and a default list in frames 0 to 2, the result is
        // true, false, false.
        out[row] = listless;
        const MCLSNList* list = listOf(animation, unsigned(row), kind);
        if (!list)
            listless = true;
        else if (list->isDefault())
            listless = false;
    }
    return out;
}

} // namespace

QString MAnimations::codeText() const
{
    return QStringLiteral("[Begin Action %1]\n");
}

// The object must come from new and must not be used afterwards.
void MAnimations::deleteThis()
{
    delete this;
}

void MAnimations::optimizeBoxes(KV::AnimationCode* animation, unsigned kind)
{
    // Computed once: a fold edits only the current frame and an earlier one, so the answers for
    // rows further on stay right.
    const QVector<bool> later = listlessAfter(animation, kind);
    // The boxes of the last default list before the current frame: frames without a list
    // of their own show them.
    Boxes inForce;
    // The last frame whose list was kept; -1 before the first.
    int reference = -1;
    Boxes referenceBoxes;
    for (unsigned row = 0; row < animation->frameCount(); ++row) {
        MCLSNList* current = listOf(animation, row, kind);
        if (!current)
            continue;
        const Boxes boxes = boxesOf(current);
        const auto* frame = static_cast<const MFrame*>(animation->frameAt(row));
        if (reference >= 0 && !current->isDefault() && boxes == referenceBoxes && !frame->listAbove(kind, true)) {
            MCLSNList* kept = listOf(animation, unsigned(reference), kind);
            // Frames that show the default in force would show the new one instead.
            const bool takers = row > unsigned(reference) + 1 || later.at(int(row));
            // A list can become the default if it is one already, if no frame would pick it up, or
            // if those frames show the same boxes anyway. With equal own lists in frames 0, 1 and
            // 2, row 1 makes the list of frame 0 the default and clears its own; row 2 then finds
            // a default and is cleared too.
            if (kept->isDefault() || !takers || inForce == referenceBoxes) {
                kept->setDefault(true);
                current->clear();
                inForce = referenceBoxes;
                // The reference stays where it is, so the next frame is compared with the same
                // kept list.
                continue;
            }
        }
        if (current->isDefault())
            inForce = boxes;
        reference = int(row);
        referenceBoxes = boxes;
    }
}

void MAnimations::removeStrayComments(const KV::AnimationCode* animation)
{
    KV::CodeDocument* doc = document();
    const QString name = animation->name();
    // Climbs from the header to the nearest line that belongs to a node, or to the start of the
    // document. Comments that contain the name stay; an empty name is contained in each line, so
    // nothing is deleted then.
    for (QTextBlock line = animation->block().previous(); line.isValid() && !doc->nodeInBlock(line);) {
        // Taken before the deletion, after which `line` may no longer be valid.
        const QTextBlock above = line.previous();
        if (line.text().startsWith(QLatin1Char(';')) && !line.text().contains(name)) {
            QTextCursor cursor(doc);
            cursor.setPosition(line.position());
            // A block's length includes its line end, so the whole line goes and leaves no empty
            // one.
            cursor.setPosition(line.position() + line.length(), QTextCursor::KeepAnchor);
            doc->insertOnCursor(QString(), cursor);
        }
        line = above;
    }
}

int MAnimations::optimize()
{
    KV::CodeDocument* doc = document();
    const int before = doc->blockCount();
    doc->beginChange();
    for (unsigned i = 0; i < count(); ++i) {
        optimizeBoxes(at(i), 1);
        optimizeBoxes(at(i), 2);
    }
    for (unsigned i = 0; i < count(); ++i)
        removeStrayComments(at(i));
    doc->endChange();
    return before - doc->blockCount();
}
