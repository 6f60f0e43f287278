/*
 * Keeps the ordered element list of one background definition and turns list edits into text
 * edits. insert, add and duplicate change no list themselves: the first two write a header and a
 * type line into the document, then read the list again for the result. The list is changed
 * through insertItem and removeItem, which also set the element's back pointer and tell the model,
 * if one was made. A rename that changes the header word has the elements sorted out again.
 */
#include "mbackgrounddef.h"

#include "background/mbackground.h"
#include "background/mbackgrounddefmodel.h"

#include "kv/code/codedocument.h"

#include <QCoreApplication>

namespace {

using Walk = MBGWalk<MBackgroundDef, MBackground>;

} // namespace

MBackgroundDef::MBackgroundDef(const QTextBlock& block, KV::CodeNode* preceding, unsigned id, const char* prefix,
                               const QString& word)
    : MBGDef(block, preceding, id, prefix, KeywordOnly, -1, QString(), word)
{
    Walk::adopt(this, this);
    insertRootChild(this);
}

MBackgroundDef::~MBackgroundDef()
{
    Walk::handOver(this);
    delete m_model;
}

QObjectUserData* MBackgroundDef::userData(unsigned id) const
{
    const auto found = m_userData.find(id);
    return found == m_userData.end() ? nullptr : found->second.get();
}

// Takes ownership of `data`. An earlier object under the same id is deleted here, so pointers got
// from userData for that id end with this call.
void MBackgroundDef::setUserData(unsigned id, QObjectUserData* data)
{
    m_userData[id].reset(data);
}

bool MBackgroundDef::takes(const QString& word) const
{
    return headerWord().compare(word, Qt::CaseInsensitive) == 0;
}

int MBackgroundDef::indexOf(const MBackground* element) const
{
    return Walk::rowOf(m_elements, element);
}

MBackgroundDefModel* MBackgroundDef::model()
{
    if (!m_model)
        m_model = new MBackgroundDefModel(this);
    return m_model;
}

// The row is clamped to the list, so a row past the end appends. The model is not told while
// m_moving is set, because MBackgroundDefModel::move has already announced the whole move, and row
// signals nested in it would break the views.
void MBackgroundDef::insertItem(MBackground* element, int row)
{
    row = qBound(0, row, m_elements.size());
    const bool announce = m_model && !m_moving;
    if (announce)
        m_model->beginInsertRows(QModelIndex(), row, row);
    m_elements.insert(row, element);
    element->m_definition = this;
    if (announce)
        m_model->endInsertRows();
}

void MBackgroundDef::removeItem(MBackground* element)
{
    const int row = indexOf(element);
    // The back pointer is cleared even when the element is not in the list.
    element->m_definition = nullptr;
    if (row < 0)
        return;
    const bool announce = m_model && !m_moving;
    if (announce)
        m_model->beginRemoveRows(QModelIndex(), row, row);
    m_elements.removeAt(row);
    if (announce)
        m_model->endRemoveRows();
}

void MBackgroundDef::attach(MBackground* element)
{
    Walk::attach(element);
}

void MBackgroundDef::detach(MBackground* element)
{
    Walk::detach(element);
}

void MBackgroundDef::announceVisibility(MBackground* element)
{
    const int row = indexOf(element);
    if (m_model && row >= 0)
        emit m_model->visibilityChanged(unsigned(row));
}

void MBackgroundDef::valueChanged(const QVariant& value)
{
    // The word is copied before the base class takes the new value. A change of case alone moves
    // no elements, as words are compared without case.
    const QString word = headerWord();
    MBGDef::valueChanged(value);
    if (word.compare(headerWord(), Qt::CaseInsensitive) != 0)
        Walk::readopt(this);
}

QString MBackgroundDef::displayName() const
{
    const QString backgrounds = QCoreApplication::translate("MBackgroundDef", "Backgrounds");
    if (headerWord().isEmpty())
        return backgrounds;
    // Each pair holds the header word and its translatable screen name: "titlebg" gives "Title
    // Backgrounds", while a word not in the table is shown as it stands.
    static const char* const screens[][2] = {{"TitleBG", QT_TRANSLATE_NOOP("MBackgroundDef", "Title")},
                                             {"SelectBG", QT_TRANSLATE_NOOP("MBackgroundDef", "Select")},
                                             {"VersusBG", QT_TRANSLATE_NOOP("MBackgroundDef", "Versus")},
                                             {"VictoryBG", QT_TRANSLATE_NOOP("MBackgroundDef", "Victory")},
                                             {"OptionBG", QT_TRANSLATE_NOOP("MBackgroundDef", "Option")}};
    for (const auto& screen : screens) {
        if (headerWord().compare(QLatin1String(screen[0]), Qt::CaseInsensitive) == 0)
            return QCoreApplication::translate("MBackgroundDef", screen[1]) + QLatin1Char(' ') + backgrounds;
    }
    return headerWord();
}

MBackground* MBackgroundDef::insert(unsigned int index, const QString& name)
{
    KV::CodeDocument* doc = document();
    // The index is unsigned, so a negative number passed in becomes a huge one and ends up in add.
    if (index >= unsigned(m_elements.size()) || !doc)
        return add(name);
    doc->insertBefore(m_elements.at(int(index)), newHeader(headerWord(), name) + QStringLiteral("\ntype = Normal\n"),
                      false);
    return m_elements.value(int(index));
}

MBackground* MBackgroundDef::add(const QString& name)
{
    KV::CodeDocument* doc = document();
    if (!doc)
        return nullptr;
    // With no elements yet, the definition's own block is the anchor, which puts the first element
    // right below it.
    const KV::CodeNode* after = m_elements.isEmpty() ? static_cast<const KV::CodeNode*>(this) : m_elements.last();
    doc->insertAfter(after, newHeader(headerWord(), name) + QStringLiteral("\ntype = Normal\n"), false);
    return m_elements.isEmpty() ? nullptr : m_elements.last();
}

void MBackgroundDef::duplicate(unsigned int index, const QString& name)
{
    if (index < unsigned(m_elements.size()))
        m_elements.at(int(index))->duplicateAs(headerWord(), name);
}
