#include "importconflict.h"

#include "kv/core/interface.h"

#include <QMessageBox>

namespace {

constexpr unsigned ConflictTitle = 5;
constexpr unsigned ConflictQuestion = 6;

} // namespace

ImportConflict::ImportConflict(int mode)
    : m_ask(mode == 0 && KV::Interface::instance()),
      m_answer(mode == 2 ? QMessageBox::Ignore : mode == 3 ? QMessageBox::No : QMessageBox::Yes)
{
}

ImportConflict::Choice ImportConflict::resolve(const QString& what)
{
    if (m_ask && m_answer != QMessageBox::YesToAll && m_answer != QMessageBox::NoToAll) {
        const KV::Interface* ui = KV::Interface::instance();
        m_answer = QMessageBox::question(ui->mainWindow(), ui->trText(ConflictTitle),
                                         ui->trText(ConflictQuestion).arg(what),
                                         QMessageBox::Yes | QMessageBox::YesToAll | QMessageBox::No
                                             | QMessageBox::NoToAll | QMessageBox::Ignore,
                                         QMessageBox::No);
    }
    switch (m_answer) {
    case QMessageBox::Yes:
    case QMessageBox::YesToAll: return Replace;
    case QMessageBox::Ignore: return Insert;
    default: return Skip;
    }
}
