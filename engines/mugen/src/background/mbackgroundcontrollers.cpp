/*
 * Presents the controller definitions of a document as a flat item model, with one list per header
 * word and one list at a time shown as rows. The document reports nodes through insertChild() and
 * removeChild(), which update the lists and announce rows when the shown list is concerned. The
 * editing methods change text and then read the result from the list. move() differs: it announces
 * the row change itself and silences the other two with m_moving.
 */
#include "mbackgroundcontrollers.h"

#include "background/mbackground.h"
#include "background/mbackgroundcontroller.h"
#include "background/mbackgroundcontrollerdef.h"
#include "background/mbackgrounddef.h"

#include "kv/code/codedocument.h"

#include <QTextCursor>

#include <algorithm>

// Returned by reference wherever there is no list. insertChild() and removeChild() compare lists
// by address, so this one never passes for a list in the map.
const QList<MBackgroundControllerDef*> MBackgroundControllers::s_emptyList;

namespace {

// The first background definition of the elements with header word `word` from `node` on.
MBackgroundDef* findBGDef(const KV::CodeNode* node, const QString& word)
{
    for (const KV::CodeNode* n = node; n; n = n->next()) {
        auto* definition = n->type() == KV::CodeNode::Group
                               ? dynamic_cast<MBackgroundDef*>(const_cast<KV::CodeNode*>(n))
                               : nullptr;
        if (definition && definition->takes(word))
            return definition;
    }
    return nullptr;
}

QString keyOf(const QString& word)
{
    // Lower case lets "BG" and "bg" share a list, in line with the case-blind takes().
    return word.toLower();
}

// The last block of a definition: its last controller, or itself.
const KV::CodeNode* lastBlockOf(const MBackgroundControllerDef* definition)
{
    const QList<MBackgroundController*>& controllers = definition->controllers();
    return controllers.isEmpty() ? static_cast<const KV::CodeNode*>(definition) : controllers.last();
}

// The text of a definition with its controllers.
QTextCursor selectWithControllers(const MBackgroundControllerDef* definition)
{
    QTextCursor cursor = definition->selectAll();
    const QTextCursor last = lastBlockOf(definition)->selectAll();
    // The anchor goes to the start of the header and the cursor to the end of the last controller,
    // so the selection is one unbroken stretch with whatever lies between.
    cursor.setPosition(cursor.selectionStart());
    cursor.setPosition(last.selectionEnd(), QTextCursor::KeepAnchor);
    return cursor;
}

} // namespace

MBackgroundControllers::MBackgroundControllers(KV::CodeDocument* document) : KV::CodeNodeFile(document) {}

const QList<MBackgroundControllerDef*>& MBackgroundControllers::currentList() const
{
    return m_listShown ? listOf(m_currentType) : s_emptyList;
}

const QList<MBackgroundControllerDef*>& MBackgroundControllers::listOf(const QString& word) const
{
    // Looked up without operator[], which would add an empty list for an unknown word.
    const auto found = m_definitions.constFind(keyOf(word));
    return found == m_definitions.constEnd() ? s_emptyList : *found;
}

int MBackgroundControllers::currentIndex() const
{
    return m_currentIndexes.value(keyOf(m_currentType));
}

void MBackgroundControllers::setCurrentIndex(int index)
{
    m_currentIndexes.insert(keyOf(m_currentType), index);
}

void MBackgroundControllers::setCurrentType(const QString& word)
{
    if (word == m_currentType)
        return;
    // Views see the old rows go, then the new ones come.
    const int shown = rowCount();
    // rowCount() must give the old count up to here and 0 once the rows are gone, which is why
    // m_listShown flips between the begin and end calls. Empty lists are skipped, as 0 to -1 is no
    // row range.
    if (shown)
        beginRemoveRows(QModelIndex(), 0, shown - 1);
    m_listShown = false;
    if (shown)
        endRemoveRows();
    m_currentType = word;
    // Asked of listOf(), since currentList() is still empty while m_listShown is off.
    const int rows = listOf(word).size();
    if (rows)
        beginInsertRows(QModelIndex(), 0, rows - 1);
    m_listShown = true;
    if (rows)
        endInsertRows();
}

int MBackgroundControllers::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : currentList().size();
}

QVariant MBackgroundControllers::data(const QModelIndex& index, int role) const
{
    const QList<MBackgroundControllerDef*>& list = currentList();
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= list.size() || document()->isCodeBeingChanged() ||
        static_cast<const KV::CodeNode*>(list.at(index.row())) == m_leaving)
        return QVariant();
    return list.at(index.row())->name();
}

void MBackgroundControllers::beginChange()
{
    document()->beginChange();
}

void MBackgroundControllers::endChange()
{
    document()->endChange();
}

void MBackgroundControllers::remove(unsigned int index)
{
    if (index < unsigned(currentList().size()))
        currentList().at(int(index))->remove(true);
}

int MBackgroundControllers::compare(unsigned int left, unsigned int right) const
{
    const QList<MBackgroundControllerDef*>& list = currentList();
    // Rows out of range compare as equal.
    if (left >= unsigned(list.size()) || right >= unsigned(list.size()))
        return 0;
    return QString::compare(list.at(int(left))->name(), list.at(int(right))->name(), Qt::CaseSensitive);
}

void MBackgroundControllers::move(unsigned int from, unsigned int to)
{
    const QList<MBackgroundControllerDef*>& list = currentList();
    const unsigned count = unsigned(list.size());
    if (from >= count || to >= count || from == to)
        return;
    MBackgroundControllerDef* source = list.at(int(from));
    const QTextCursor selection = selectWithControllers(source);
    // Qt's selectedText() marks line breaks with the paragraph separator, so they are turned back
    // into newlines.
    QString text = selection.selectedText().replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    // Keeps insertChild() and removeChild() from announcing rows inside the move announced here.
    m_moving = true;
    // Qt counts the target row before the source is taken out: moving 1 to 3 passes 4, moving 3 to
    // 1 passes 1.
    beginMoveRows(QModelIndex(), int(from), int(from), QModelIndex(), int(from < to ? to + 1 : to));
    beginChange();
    // Taken out by hand, so that the lookup below counts just the others and removeChild() has
    // nothing left to drop for this node.
    m_definitions[keyOf(m_currentType)].removeAll(source);
    document()->insertOnCursor(QString(), selection);
    // The blocks go back in place of the definition now at `to`, or after the last.
    const QList<MBackgroundControllerDef*>& rest = currentList();
    // With A, B, C, D, moving 0 to 2 leaves B, C, D and puts A before D, at index 2; moving it to
    // 3 puts it after D. `from` and `to` differ, so at least one definition is left and last() is
    // valid.
    if (to >= unsigned(rest.size()))
        document()->insertAfter(lastBlockOf(rest.last()), text, false);
    else
        document()->insertBefore(rest.at(int(to)), text, false);
    endChange();
    endMoveRows();
    m_moving = false;
}

MBackgroundControllerDef* MBackgroundControllers::insert(unsigned int index, const QString& name)
{
    const QList<MBackgroundControllerDef*>& list = currentList();
    if (index >= unsigned(list.size()))
        return add(name);
    document()->insertBefore(list.at(int(index)), MBG::newHeader(m_currentType + QStringLiteral("CtrlDef"), name) + QLatin1Char('\n'), false);
    return currentList().value(int(index));
}

MBackgroundControllerDef* MBackgroundControllers::add(const QString& name)
{
    // A header word is what makes a block a controller definition: "[CtrlDef]" is none.
    if (m_currentType.isEmpty())
        return nullptr;
    const QList<MBackgroundControllerDef*>& list = currentList();
    const KV::CodeNode* anchor = nullptr;
    if (!list.isEmpty()) {
        // Placed after the last controller, not after the header, where the new definition would
        // cut off the controllers below it.
        anchor = lastBlockOf(list.last());
    } else {
        KV::CodeDocument* doc = document();
        // The first definition of a word goes behind the elements of the background definition
        // with that word; if there is none, one is written and searched for again.
        MBackgroundDef* definition = findBGDef(&doc->root(), m_currentType);
        if (!definition) {
            doc->insert(QStringLiteral("[%1Def]\n").arg(m_currentType));
            definition = findBGDef(&doc->root(), m_currentType);
        }
        if (!definition || definition->elements().isEmpty())
            return nullptr;
        anchor = definition->elements().last();
    }
    document()->insertAfter(anchor, MBG::newHeader(m_currentType + QStringLiteral("CtrlDef"), name) + QLatin1Char('\n'), false);
    return currentList().isEmpty() ? nullptr : currentList().last();
}

void MBackgroundControllers::duplicate(unsigned int index, const QString& name)
{
    const QList<MBackgroundControllerDef*>& list = currentList();
    if (index < unsigned(list.size()))
        list.at(int(index))->duplicateAs(list.at(int(index))->headerWord() + QStringLiteral("CtrlDef"), name);
}

void MBackgroundControllers::insertChild(KV::CodeNode* node, unsigned int index)
{
    auto* definition = dynamic_cast<MBackgroundControllerDef*>(node);
    if (!definition)
        return;
    QList<MBackgroundControllerDef*>& list = m_definitions[keyOf(definition->headerWord())];
    // `index` counts the definitions of every word; the row counts those of this one,
    // which the list holds in line order.
    Q_UNUSED(index);
    const int line = definition->firstLine();
    const auto above = std::partition_point(list.begin(), list.end(),
                                            [line](MBackgroundControllerDef* d) { return d->firstLine() < line; });
    // A definition that is already listed is not entered twice.
    for (auto at = above; at != list.end() && (*at)->firstLine() == line; ++at) {
        if (*at == definition)
            return;
    }
    const int row = int(above - list.begin());
    // The list is in the map by now, so even the first definition of the shown word is announced.
    const bool announce = !m_moving && &list == &currentList();
    if (announce)
        beginInsertRows(QModelIndex(), row, row);
    list.insert(row, definition);
    if (announce)
        endInsertRows();
}

void MBackgroundControllers::removeChild(KV::CodeNode* node)
{
    // Compared as nodes: `node` may be a definition that is being destroyed.
    const auto isNode = [node](MBackgroundControllerDef* definition) {
        return static_cast<KV::CodeNode*>(definition) == node;
    };
    // Every list is searched, since a node being destroyed cannot be asked for its header word.
    for (auto it = m_definitions.begin(); it != m_definitions.end(); ++it) {
        const auto found = std::find_if(it->begin(), it->end(), isNode);
        if (found == it->end())
            continue;
        const int row = int(found - it->begin());
        // Worked out before the removal, because the list may be erased below.
        const bool current = &*it == &currentList();
        const bool announce = current && !m_moving;
        // The definition may be half destroyed: views asking for its row get nothing.
        m_leaving = node;
        if (announce)
            beginRemoveRows(QModelIndex(), row, row);
        it->removeAt(row);
        if (announce)
            endRemoveRows();
        m_leaving = nullptr;
        // An emptied list leaves the map, and if it was the shown one the model falls back to no
        // word. Erasing ends the use of `it`, so the loop must not go on.
        if (it->isEmpty()) {
            m_definitions.erase(it);
            if (current)
                setCurrentType(QString());
        }
        return;
    }
}

void MBackgroundControllers::deleteThis()
{
    // Needs an object made with new, which must not be used afterwards.
    delete this;
}
