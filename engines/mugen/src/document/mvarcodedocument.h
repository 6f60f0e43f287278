#pragma once

#include "mugenglobal.h"

#include "document/mcodedocument.h"
#include "document/mvarcodedocmodel.h"
#include "document/mvarusage.h"

#include <QList>
#include <QTimer>

#include <array>

class MGroupDef;

// The document of a state or command file. It keeps, for every variable, the definition
// blocks of the file whose controllers write it, rebuilt one second after the code last
// changed, and shows them as a tree model.
class MVarCodeDocument : public MCodeDocument
{
    Q_OBJECT
public:
    explicit MVarCodeDocument(MCodeFile::FileType kind);
    ~MVarCodeDocument() override;

    MVarCodeDocModel* variableModel();
    // The definition blocks the model lists under the variable, in file order; empty for
    // a number outside the kind.
    const QList<MGroupDef*>& uses(MVarUsage::Kind kind, int number) const;

    // Postpones the rebuild to one second after this update of the node tree.
    void codeUpdated() override;
    void childChanged(KV::CodeNode* node) override;
    // A definition block that leaves takes its rows with it at once: its node is released
    // right after, and its memory may soon hold another node.
    void removeChild(KV::CodeNode* node) override;

private slots:
    void updateVars();

private:
    friend class MVarCodeDocModel;

    QList<MGroupDef*>* usesOf(MVarUsage::Kind kind, int number);

    QTimer updateTimer;
    MVarCodeDocModel varModel;
    std::array<QList<MGroupDef*>, MVarUsage::IntegerCount> intUses;
    std::array<QList<MGroupDef*>, MVarUsage::FloatCount> floatUses;
};
