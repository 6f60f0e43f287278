/*
 * Keeps the per-variable lists of writing blocks behind the tree model and decides when they are
 * rebuilt. Code updates restart a timer; when it fires, a scan fills a fresh usage and the model
 * merges that into the lists. Changes and removals of single nodes bypass the timer and reach the
 * model at once.
 */
#include "mvarcodedocument.h"

#include "document/mvarscanner.h"
#include "nodes/mgroupdef.h"

MVarCodeDocument::MVarCodeDocument(MCodeFile::FileType kind)
    : MCodeDocument(kind), updateTimer(this), varModel(this)
{
    // The model receives this document before the two list arrays are constructed, so its
    // constructor must not touch them.
    updateTimer.setObjectName(QStringLiteral("updateTimer"));
    updateTimer.setSingleShot(true);
    updateTimer.setInterval(1000);
    connect(&updateTimer, &QTimer::timeout, this, &MVarCodeDocument::updateVars);
}

MVarCodeDocument::~MVarCodeDocument()
{
    updateTimer.stop();
}

MVarCodeDocModel* MVarCodeDocument::variableModel()
{
    return &varModel;
}

const QList<MGroupDef*>& MVarCodeDocument::uses(MVarUsage::Kind kind, int number) const
{
    static const QList<MGroupDef*> none;
    // The limit depends on the kind: 45 is a valid Integer number but lies outside Float, which
    // ends at 39.
    if (number < 0 || number >= MVarUsage::count(kind))
        return none;
    return kind == MVarUsage::Integer ? intUses[size_t(number)] : floatUses[size_t(number)];
}

// Writable access for the model, with null where uses() gives an empty list.
QList<MGroupDef*>* MVarCodeDocument::usesOf(MVarUsage::Kind kind, int number)
{
    if (number < 0 || number >= MVarUsage::count(kind))
        return nullptr;
    return kind == MVarUsage::Integer ? &intUses[size_t(number)] : &floatUses[size_t(number)];
}

void MVarCodeDocument::codeUpdated()
{
    MCodeDocument::codeUpdated();
    // Starting a running timer begins its second again: updates at 0 and 600 ms give one scan at
    // 1600 ms.
    updateTimer.start();
}

void MVarCodeDocument::childChanged(KV::CodeNode* node)
{
    MCodeDocument::childChanged(node);
    if (auto* block = dynamic_cast<MGroupDef*>(node))
        varModel.defChanged(block);
}

void MVarCodeDocument::removeChild(KV::CodeNode* node)
{
    MCodeDocument::removeChild(node);
    // Called from the node's destructor, when it is no MGroupDef any more: by identity.
    varModel.blockRemoved(node);
}

void MVarCodeDocument::updateVars()
{
    MVarUsage wanted;
    MVarScanner::scan(*this, wanted);
    varModel.update(wanted);
}
