#include "mcommand.h"

MCommand::MCommand(const QTextBlock& block, KV::CodeNode* preceding)
    : MSingletonGroup(block, preceding, 12, "")
{
}
