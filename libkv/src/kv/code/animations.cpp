/*
 * Presents a document's animations as model rows. insert(), add(), duplicate() and remove() change
 * only the text; the nodes that appear or vanish when it is parsed come back through insertChild()
 * and removeChild(), which update m_list and send the model signals. move() is the exception: it
 * takes the row out itself and announces a single move, so its own edits must not be announced
 * again.
 */
#include "animations.h"

#include "kv/code/animationcode.h"
#include "kv/code/codedocument.h"

namespace KV {
namespace {

const QString identifier = QStringLiteral("Identifier");

// A null animation yields an empty text, so callers may pass at() of a row past the end.
QString identifierOf(const AnimationCode* animation)
{
    return animation ? animation->property(identifier).toString() : QString();
}

// selectedText() separates lines with this character, not with a line feed, so copied text is
// tested and joined with it.
const QChar lineBreak(QChar::ParagraphSeparator);

} // namespace

struct Animations::List
{
    QList<AnimationCode*> animations;
    // Set while move() runs: the re-parsed copy goes in without model signals.
    bool moving = false;
};

Animations::Animations(CodeDocument* document) : CodeNodeFile(document), m_list(new List) {}

Animations::~Animations()
{
    delete m_list;
}

const QList<AnimationCode*>& Animations::animations() const
{
    return m_list->animations;
}

unsigned Animations::count() const
{
    return unsigned(m_list->animations.size());
}

AnimationCode* Animations::at(unsigned int row) const
{
    return row < count() ? m_list->animations.at(int(row)) : nullptr;
}

int Animations::indexOf(const AnimationCode* animation) const
{
    return m_list->animations.indexOf(const_cast<AnimationCode*>(animation));
}

int Animations::find(unsigned int start, const QVariant& id) const
{
    // Compared as text, not by value: 200 finds "200" but not "0200".
    const QString wanted = id.toString();
    for (unsigned row = start; row < count(); ++row) {
        if (identifierOf(at(row)) == wanted)
            return int(row);
    }
    return -1;
}

AnimationCode* Animations::insert(unsigned int row, const QString& number)
{
    if (row >= count())
        return add(number);
    document()->insertBefore(at(row), codeText().arg(number), false);
    // The former animation at `row` has moved down by one, so the row now holds the one just
    // parsed.
    return at(row);
}

AnimationCode* Animations::add(const QString& number)
{
    document()->insert(codeText().arg(number));
    return m_list->animations.isEmpty() ? nullptr : m_list->animations.last();
}

void Animations::duplicate(unsigned int row, const QString& number)
{
    const AnimationCode* source = at(row);
    if (!source)
        return;
    QString text = source->selectAll().selectedText();
    if (!number.isEmpty()) {
        const QString header = codeText().trimmed();
        // Header and number are replaced together, so the same number elsewhere in the animation
        // stays: with a template "[A %1]", "[A 200]" becomes "[A 210]".
        text.replace(header.arg(identifierOf(source)), header.arg(number), Qt::CaseInsensitive);
    }
    CodeDocument* doc = document();
    QTextCursor cursor(doc);
    if (const CodeNode* next = source->next(CodeNode::Animation, 0)) {
        cursor.setPosition(next->block().position());
    } else {
        cursor.movePosition(QTextCursor::End);
        // The copy must not run into the last line.
        if (!cursor.block().text().isEmpty())
            text.prepend(lineBreak);
    }
    doc->insertOnCursor(text, cursor);
}

void Animations::move(unsigned int from, unsigned int to)
{
    if (from == to || from >= count() || to >= count())
        return;
    AnimationCode* source = at(from);
    // Taken before the removal below, after which these lines are gone.
    QString text = source->selectAll().selectedText();
    // The last animation of a text without a final line break ends in a character.
    if (text.endsWith(lineBreak))
        text.chop(1);

    m_list->moving = true;
    // Qt counts the destination before the row is taken out: moving row 0 to row 2 of three means
    // "in front of row 3".
    beginMoveRows(QModelIndex(), int(from), int(from), QModelIndex(), int(from < to ? to + 1 : to));
    CodeDocument* doc = document();
    doc->beginChange();
    // With the row already gone, removeChild() finds nothing for this node and sends no removal
    // inside the announced move.
    m_list->animations.removeAt(int(from));
    source->remove(true);
    // count() is now one lower, so `to` equals it when the animation becomes the last: of three,
    // moving 0 to 2 inserts after the new row 1.
    if (to == count())
        doc->insertAfter(to == 0 ? nullptr : at(to - 1), text, false);
    else
        doc->insertBefore(at(to), text, false);
    doc->endChange();
    endMoveRows();
    m_list->moving = false;
}

void Animations::beginChange()
{
    document()->beginChange();
}

void Animations::endChange()
{
    document()->endChange();
}

void Animations::remove(unsigned int row)
{
    if (AnimationCode* animation = at(row))
        animation->remove(true);
}

int Animations::compare(unsigned int left, unsigned int right) const
{
    const QString a = identifierOf(at(left));
    const QString b = identifierOf(at(right));
    bool aNumber = false;
    bool bNumber = false;
    // Fails for empty text, letters or values beyond 64 bits, which then count as text. By value
    // "200" comes before "1000"; as text it would come after.
    const qlonglong x = a.toLongLong(&aNumber, 10);
    const qlonglong y = b.toLongLong(&bNumber, 10);
    if (aNumber && bNumber)
        return x < y ? -1 : 1;
    if (!aNumber && !bNumber)
        return QString::compare(a, b, Qt::CaseInsensitive) < 0 ? -1 : 1;
    return 1;
}

int Animations::rowCount(const QModelIndex&) const
{
    return int(count());
}

QVariant Animations::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || unsigned(index.row()) >= count() || role != Qt::DisplayRole
        || document()->isCodeBeingChanged())
        return QVariant();
    return at(unsigned(index.row()))->displayName();
}

void Animations::insertChild(CodeNode* node, unsigned int row)
{
    if (node->type() != CodeNode::Animation)
        return;
    const int at = row < count() ? int(row) : int(count());
    if (!m_list->moving)
        beginInsertRows(QModelIndex(), at, at);
    m_list->animations.insert(at, static_cast<AnimationCode*>(node));
    if (!m_list->moving)
        endInsertRows();
}

void Animations::removeChild(CodeNode* node)
{
    if (node->type() != CodeNode::Animation)
        return;
    // Compared as nodes: `node` may be an animation that is being destroyed.
    int row = m_list->animations.size() - 1;
    while (row >= 0 && static_cast<CodeNode*>(m_list->animations.at(row)) != node)
        --row;
    // Reached in move(), which has dropped the row beforehand.
    if (row < 0)
        return;
    beginRemoveRows(QModelIndex(), row, row);
    m_list->animations.removeAt(row);
    endRemoveRows();
}

} // namespace KV
