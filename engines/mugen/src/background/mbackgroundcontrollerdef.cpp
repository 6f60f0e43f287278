/*
 * Keeps the list of controllers that belong to a definition and mirrors its ID and loop time
 * lines. MBGWalk decides who belongs where and changes the list through insertItem() and
 * removeItem(), which keep the list and the controller's back pointer in step. New controllers are
 * not built here: insert() and add() write text into the document, then look up in the list what
 * the document made of it.
 */
#include "mbackgroundcontrollerdef.h"

#include "background/mbackgroundcontroller.h"
#include "background/mkeylines.h"
#include "nodes/mvalue.h"
#include "parser/mdescriptorids.h"

#include "kv/code/codedocument.h"

#include <QCoreApplication>
#include <QStringList>
#include <QVector>

#include <algorithm>

namespace {

using Walk = MBGWalk<MBackgroundControllerDef, MBackgroundController>;

} // namespace

MBackgroundControllerDef::MBackgroundControllerDef(const QTextBlock& block, KV::CodeNode* preceding,
                                                   unsigned id, const QString& name,
                                                   const QString& word)
    : MBGDef(block, preceding, id, "", NameForm, -1, name, word)
{
    // A new header cuts the stretch of the definition above, so the controllers below it may
    // change owner. This comes first, so that the list is filled when insertRootChild() runs.
    Walk::adopt(this, this);
    insertRootChild(this);
}

MBackgroundControllerDef::~MBackgroundControllerDef()
{
    // The controllers are not owned and outlive the definition, so none may keep a pointer to it.
    Walk::handOver(this);
}

bool MBackgroundControllerDef::takes(const QString& word) const
{
    return headerWord().compare(word, Qt::CaseInsensitive) == 0;
}

int MBackgroundControllerDef::indexOf(const MBackgroundController* controller) const
{
    return Walk::rowOf(m_controllers, controller);
}

bool MBackgroundControllerDef::containsID(int id) const
{
    const int* own = ids();
    // All ten slots are searched, unused ones included, so asking for -1 tells whether a slot is
    // free.
    return std::find(own, own + IdCount, id) != own + IdCount;
}

void MBackgroundControllerDef::insertItem(MBackgroundController* controller, int row)
{
    // A row past the end appends: with three controllers, row 7 becomes 3.
    row = qBound(0, row, m_controllers.size());
    m_controllers.insert(row, controller);
    controller->m_definition = this;
}

void MBackgroundControllerDef::removeItem(MBackgroundController* controller)
{
    controller->m_definition = nullptr;
    const int row = indexOf(controller);
    if (row >= 0)
        m_controllers.removeAt(row);
}

void MBackgroundControllerDef::attach(MBackgroundController* controller)
{
    Walk::attach(controller);
}

void MBackgroundControllerDef::detach(MBackgroundController* controller)
{
    Walk::detach(controller);
}

void MBackgroundControllerDef::valueChanged(const QVariant& value)
{
    const QString word = headerWord();
    MBGDef::valueChanged(value);
    // The word decides which controllers the definition takes, so the whole list has to be settled
    // again, not just one entry.
    if (word.compare(headerWord(), Qt::CaseInsensitive) != 0)
        Walk::readopt(this);
}

void MBackgroundControllerDef::readLines() const
{
    // The members outlast a refresh, so they are reset first; otherwise a deleted line would leave
    // its old numbers behind.
    std::fill(std::begin(m_ids), std::end(m_ids), -1);
    m_loopTime = -1;
    for (KV::ValueCode* node : values()) {
        const auto* line = dynamic_cast<const MValue*>(node);
        if (!line || !line->isEnabled())
            continue;
        if (MDescriptorIds::numberOf(line->key()) == MDescriptorIds::Key::CtrlId) {
            // The last ctrlID line counts as a whole: "7" below "1, 2, 3" gives 7 and nine times
            // -1, not 7, 2, 3. Numbers after the tenth are dropped.
            std::fill(std::begin(m_ids), std::end(m_ids), -1);
            const QVector<int> ids = line->asIntVector();
            std::copy_n(ids.begin(), qMin(ids.size(), IdCount), m_ids);
        } else if (MDescriptorIds::numberOf(line->key()) == MDescriptorIds::Key::LoopTime) {
            m_loopTime = line->asInt();
        }
    }
}

void MBackgroundControllerDef::insertChild(KV::CodeNode* node, unsigned int row)
{
    m_valueMode = true;
    MBGDef::insertChild(node, row);
    m_valueMode = false;
}

void MBackgroundControllerDef::removeChild(KV::CodeNode* node)
{
    m_valueMode = true;
    MBGDef::removeChild(node);
    m_valueMode = false;
}

QString MBackgroundControllerDef::displayName() const
{
    const QString ctrls = QCoreApplication::translate("MBackgroundControllerDef", "BG Ctrls");
    return headerName().isEmpty() ? ctrls : ctrls + QStringLiteral(" - ") + headerName();
}

void MBackgroundControllerDef::setIDs(const int* ids)
{
    if (std::equal(ids, ids + IdCount, this->ids()))
        return;
    QStringList texts;
    for (int i = 0; i < IdCount; ++i) {
        // Unused slots are skipped, which closes gaps: 4, -1, 6 is written as "4, 6", and the 6
        // reads back from slot 1.
        if (ids[i] >= 0)
            texts << QString::number(ids[i]);
    }
    const QString text = texts.join(QStringLiteral(", "));
    MKeyLines::write(*this, "ctrlid", text, texts.isEmpty(), QStringLiteral("ctrlID = %1").arg(text));
}

void MBackgroundControllerDef::setID(int index, int id)
{
    if (index < 0 || index >= IdCount)
        return;
    int ids[IdCount];
    // Worked on as a copy because setIDs() compares with the stored ids; changed in place, they
    // would look equal and nothing would be written.
    std::copy_n(this->ids(), IdCount, ids);
    ids[index] = id;
    setIDs(ids);
}

void MBackgroundControllerDef::setLoopTime(int loop)
{
    if (loop == loopTime())
        return;
    const QString text = QString::number(loop);
    // -1 is what a missing line reads as, so it needs no line.
    MKeyLines::write(*this, "looptime", text, loop == -1, QStringLiteral("looptime = %1").arg(text));
}

MBackgroundController* MBackgroundControllerDef::insert(unsigned int index, const QString& name)
{
    KV::CodeDocument* doc = document();
    if (index >= unsigned(m_controllers.size()) || !doc)
        return add(name);
    // The new block takes over the place of the one it is put before: at index 1 of three, the old
    // controller 1 moves to 2 and the lookup below finds the new one at 1.
    doc->insertBefore(m_controllers.at(int(index)),
                      newHeader(headerWord() + QStringLiteral("Ctrl"), name) + QStringLiteral("\ntype = Null\n"), false);
    return m_controllers.value(int(index));
}

MBackgroundController* MBackgroundControllerDef::add(const QString& name)
{
    KV::CodeDocument* doc = document();
    if (!doc)
        return nullptr;
    // Without controllers the definition itself is the anchor, so the new block still lands in its
    // stretch.
    const KV::CodeNode* after =
        m_controllers.isEmpty() ? static_cast<const KV::CodeNode*>(this) : m_controllers.last();
    doc->insertAfter(after, newHeader(headerWord() + QStringLiteral("Ctrl"), name) + QStringLiteral("\ntype = Null\n"), false);
    return m_controllers.isEmpty() ? nullptr : m_controllers.last();
}

void MBackgroundControllerDef::duplicate(unsigned int index, const QString& name)
{
    if (index < unsigned(m_controllers.size()))
        m_controllers.at(int(index))->duplicateAs(headerWord() + QStringLiteral("Ctrl"), name);
}
