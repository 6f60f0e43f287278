/*
 * Manages a definition block with two kinds of children: sub-blocks, kept in m_subGroups, and its
 * own parameter lines, kept by the base class. insertChild and removeChild sort a node by type and
 * raise m_valueMode while they forward a parameter line, so that child queries and row notices
 * answer for the right list. The constructor claims matching sub-blocks below; the destructor
 * passes both lists to blocks above. New sub-blocks arrive as text: insertGroup edits the
 * document, then looks up the result in m_subGroups.
 */
#include "mgroupdef.h"

#include "nodes/msubgroup.h"
#include "parser/mcodefile.h"
#include "parser/mdescriptorids.h"
#include "sctrls/sctrlmanager.h"

#include "kv/code/codedocument.h"
#include "kv/code/valuecode.h"
#include "kv/core/interface.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

namespace {

// Controller types name template files; anything but a plain word could leave the folder.
bool isControllerWord(const QString& type)
{
    static const QRegularExpression word(QStringLiteral("^[A-Za-z0-9_]+$"));
    return word.match(type).hasMatch();
}

} // namespace

MGroupDef::MGroupDef(const QTextBlock& block, KV::CodeNode* preceding, quint32 key,
                     const char* langPrefix, bool hasNumber, int number)
    : MGroup(block, preceding, key, langPrefix, hasNumber ? NumberForm : KeywordOnly, number)
{
    insertRootChild(this);
    // A definition typed above existing sub-blocks takes them over.
    for (KV::CodeNode* n = KV::CodeNode::next(); n; n = n->next()) {
        if (n->type() == Animation)
            break;
        if (n->type() != Group)
            continue;
        auto* sub = dynamic_cast<MSubGroup*>(n);
        if (!sub)
            break;
        // The old owner lets go before the classes are compared, so a sub-block of another class
        // ends up without a parent instead of staying with a definition further up.
        if (KV::ParentCode* owner = sub->parent())
            owner->removeChild(sub);
        if (MDescriptorIds::classOf(sub->key()) == MDescriptorIds::classOf(key))
            insertChild(sub, unsigned(m_subGroups.size()));
    }
}

MGroupDef::~MGroupDef()
{
    // Both lists must go in this body: once it ends, m_subGroups is destroyed and virtual calls no
    // longer reach the overrides of this class.
    handOverSubGroups();
    handOverValues();
}

void MGroupDef::handOverSubGroups()
{
    if (m_subGroups.isEmpty())
        return;
    MGroupDef* heir = nullptr;
    for (KV::CodeNode* n = KV::CodeNode::previous(); n; n = n->previous()) {
        if (n->type() == Animation)
            break;
        if (n->type() != Group || dynamic_cast<MSubGroup*>(n))
            continue;
        heir = dynamic_cast<MGroupDef*>(n);
        if (heir && MDescriptorIds::classOf(heir->key()) != MDescriptorIds::classOf(key()))
            heir = nullptr;
        // The nearest block above that is no sub-block decides. If it is of another kind or class
        // there is no heir, even when a matching definition stands higher up.
        break;
    }
    if (heir) {
        // The heir's insertChild calls removeChild on this block, which shrinks the list and ends
        // the loop. Taking the first and appending it keeps the order: X with A, B becomes X, A,
        // B.
        while (!m_subGroups.isEmpty())
            heir->insertChild(m_subGroups.first(), heir->childCount());
        return;
    }
    while (!m_subGroups.isEmpty())
        removeChild(m_subGroups.last());
}

void MGroupDef::handOverValues()
{
    // As the core does for every block, but while this part still keeps the lines'
    // removal out of the outline, where they never were rows.
    for (KV::CodeNode* n = KV::CodeNode::previous(); n && !values().isEmpty(); n = n->previous()) {
        if (n->type() == Animation || n->type() == Frame)
            break;
        if (n->type() != Group)
            continue;
        auto* receiver = static_cast<KV::GroupCode*>(n);
        // Unlike sub-blocks, parameter lines go to the nearest block of any kind. The loop relies
        // on insertChild taking each line out of values() here.
        while (!values().isEmpty())
            receiver->insertChild(values().first(), receiver->childCount());
    }
    while (!values().isEmpty())
        removeChild(values().last());
}

unsigned MGroupDef::childCount() const
{
    // The base class asks for its own count while it handles a parameter line; at other times the
    // count is that of the sub-blocks.
    return m_valueMode ? MGroup::childCount() : unsigned(m_subGroups.size());
}

int MGroupDef::childIndex(KV::CodeNode* node) const
{
    if (m_valueMode)
        return MGroup::childIndex(node);
    for (int row = 0; row < m_subGroups.size(); ++row) {
        if (static_cast<KV::CodeNode*>(m_subGroups.at(row)) == node)
            return row;
    }
    return -1;
}

KV::CodeNode* MGroupDef::childAt(unsigned int row) const
{
    if (m_valueMode)
        return MGroup::childAt(row);
    return row < unsigned(m_subGroups.size()) ? m_subGroups.at(int(row)) : nullptr;
}

unsigned MGroupDef::valueRow(KV::CodeNode* node) const
{
    // The row given by the core counts sub-blocks; the value list follows line order.
    for (KV::CodeNode* n = node->previous(); n && n != this; n = n->previous()) {
        // With values A and B in the list, a line placed between them finds A at 0 and gets row 1.
        // A line with no value of this block before it gets row 0.
        if (n->type() == Value && n->parent() == this)
            return unsigned(values().indexOf(static_cast<KV::ValueCode*>(n)) + 1);
    }
    return 0;
}

void MGroupDef::insertChild(KV::CodeNode* node, unsigned int index)
{
    if (node->type() != Group) {
        const unsigned row = valueRow(node);
        m_valueMode = true;
        MGroup::insertChild(node, row);
        m_valueMode = false;
        return;
    }
    if (KV::ParentCode* owner = node->parent())
        owner->removeChild(node);
    setParentOf(node, this);
    // Clamped after the old owner's removal, since that owner may be this block and the list is
    // then one shorter. Index 5 with two entries left gives row 2, the end.
    const int row = qMin(int(index), m_subGroups.size());
    beginInsert(this, row);
    m_subGroups.insert(row, static_cast<MSubGroup*>(node));
    endInsert();
}

void MGroupDef::removeChild(KV::CodeNode* node)
{
    if (node->type() != Group) {
        m_valueMode = true;
        MGroup::removeChild(node);
        m_valueMode = false;
        return;
    }
    setParentOf(node, nullptr);
    const int row = childIndex(node);
    if (row < 0)
        return;
    // The row is announced while the sub-block is still listed, and a node that was not found has
    // returned above, so each begin has its end.
    beginRemove(this, row);
    // Compared as nodes: a sub-block that is being destroyed is no MSubGroup any more.
    for (int i = m_subGroups.size() - 1; i >= 0; --i) {
        if (static_cast<KV::CodeNode*>(m_subGroups.at(i)) == node)
            m_subGroups.removeAt(i);
    }
    endRemove();
}

void MGroupDef::beginInsert(const KV::ParentCode* parent, int row)
{
    // This and the three overrides below mute the row notices for parameter lines. The flag must
    // hold the same value at begin and end, or the outline would see half a pair.
    if (!m_valueMode)
        MGroup::beginInsert(parent, row);
}

void MGroupDef::endInsert()
{
    if (!m_valueMode)
        MGroup::endInsert();
}

void MGroupDef::beginRemove(const KV::ParentCode* parent, int row)
{
    if (!m_valueMode)
        MGroup::beginRemove(parent, row);
}

void MGroupDef::endRemove()
{
    if (!m_valueMode)
        MGroup::endRemove();
}

QString MGroupDef::templateText(const QString& name, const QString& type) const
{
    // The type becomes part of a file name below, so it has to pass the word check before the
    // folder is touched.
    if (key() != MDescriptorIds::Block::StateDef || !KV::Interface::instance() || !isControllerWord(type))
        return QString();
    const QString suffix = QStringLiteral(".sctrl");
    const QDir folder(SCtrlManager::folder());
    QString word = type;
    if (!folder.exists(word + suffix)) {
        // The templates carry the documented spelling, and the file system may tell case.
        for (const QString& entry : folder.entryList({QLatin1Char('*') + suffix}, QDir::Files)) {
            if (entry.compare(word + suffix, Qt::CaseInsensitive) == 0) {
                word = entry.chopped(suffix.size());
                break;
            }
        }
    }
    QFile file(folder.filePath(word + suffix));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return QString();
    // The match is case-sensitive, hence the file's own spelling in word. For number 200 and name
    // Foo, "State 0, VelSet" becomes "State 200, Foo". The name is filled in last, so a percent
    // sign in it is not taken for a placeholder.
    return QString::fromUtf8(file.readAll())
        .replace(QStringLiteral("State 0, %1").arg(word), QStringLiteral("State %1, %2").arg(number()).arg(singleLine(name)));
}

QString MGroupDef::minimalBlock(const QString& name, const QString& type) const
{
    const QString word = MCodeFile::instance()->keywordFromKeyInt(MDescriptorIds::classOf(key()));
    return headerText(word, headerForm(), number(), name) + QStringLiteral("\ntype = %1").arg(singleLine(type));
}

MSubGroup* MGroupDef::insertGroup(unsigned int index, const QString& name, const QString& type)
{
    KV::CodeDocument* doc = document();
    if (!doc)
        return nullptr;
    QString text = templateText(name, type);
    // Empty covers a block that is no state definition, a type that is no plain word and a
    // template that cannot be opened.
    if (text.isEmpty())
        text = minimalBlock(name, type);
    // The core adds the line break that ends the inserted lines; one more leaves an empty
    // line between the new block and its neighbour.
    if (index < childCount()) {
        doc->insertBefore(m_subGroups.at(int(index)), text + QLatin1Char('\n'), false);
    } else {
        const KV::CodeNode* anchor = m_subGroups.isEmpty() ? static_cast<const KV::CodeNode*>(this)
                                                           : m_subGroups.last();
        doc->insertAfter(anchor, QLatin1Char('\n') + text, false);
    }
    if (m_subGroups.isEmpty())
        return nullptr;
    // An index past the end was appended, so it is clamped: index 5 with three sub-blocks
    // afterwards returns the one at 2.
    return m_subGroups.at(qMin(int(index), m_subGroups.size() - 1));
}

MSubGroup* MGroupDef::addGroup(const QString& name, const QString& type)
{
    return insertGroup(unsigned(m_subGroups.size()), name, type);
}

void MGroupDef::removeGroup(unsigned int index)
{
    if (index < childCount())
        m_subGroups.at(int(index))->remove(true);
}
