/*
 * Turns the import mode or the user's answer into a choice for one conflict. The answer is kept
 * between calls, so an answer for all ends the questions.
 */
#include "importconflict.h"

namespace {

constexpr unsigned ConflictTitle = 5;
constexpr unsigned ConflictQuestion = 6;

} // namespace

// In mode 0 the initial Yes only counts without an interface; otherwise resolve() overwrites it
// before reading it.
ImportConflict::ImportConflict(int mode)
    : m_ask(mode == 0 && KV::Interface::instance()),
      m_answer(mode == 2   ? KV::Interface::Ignore
               : mode == 3 ? KV::Interface::No
                           : KV::Interface::Yes)
{
}

ImportConflict::Choice ImportConflict::resolve(const QString& what)
{
    if (m_ask && m_answer != KV::Interface::YesToAll && m_answer != KV::Interface::NoToAll) {
        KV::Interface* ui = KV::Interface::instance();
        m_answer = ui->ask(KV::Interface::Question, ui->trText(ConflictTitle),
                           ui->trText(ConflictQuestion).arg(what),
                           KV::Interface::Yes | KV::Interface::YesToAll | KV::Interface::No
                               | KV::Interface::NoToAll | KV::Interface::Ignore,
                           KV::Interface::No);
    }
    switch (m_answer) {
    case KV::Interface::Yes:
    case KV::Interface::YesToAll: return Replace;
    case KV::Interface::Ignore: return Insert;
    // No, NoToAll and any other button end up here.
    default: return Skip;
    }
}
