#pragma once

#include "background/mbgdef.h"
#include "background/mbgwalk.h"

#include <QList>

class MBackgroundController;

// A background-controller definition block: "[BGCtrlDef name]" and its screen forms. It
// lists the controllers whose header word is its own, from its header to the next
// controller definition, in line order: what a fresh read of the text gives.
class MBackgroundControllerDef : public MBGDef
{
public:
    static constexpr int IdCount = 10;

    // `word` is the block word without its "CtrlDef" ending.
    MBackgroundControllerDef(const QTextBlock& block, KV::CodeNode* preceding, unsigned id,
                             const QString& name, const QString& word);
    // Hands the controllers to the definition above when it has the same word.
    ~MBackgroundControllerDef() override;

    const QList<MBackgroundController*>& controllers() const { return m_controllers; }
    int indexOf(const MBackgroundController* controller) const;
    bool takes(const QString& word) const;
    // The element ids it drives; -1 in an unused slot.
    const int* ids() const
    {
        refreshLines();
        return m_ids;
    }
    bool containsID(int id) const;
    int loopTime() const
    {
        refreshLines();
        return m_loopTime;
    }
    // The controller an editor shows; not bounded by the list.
    int currentIndex() const { return m_currentIndex; }
    void setCurrentIndex(int index) { m_currentIndex = index; }
    // "BG Ctrls", then " - " and the name when the block has one.
    QString displayName() const override;

    // Rewrites the ctrlID line with the ids that are 0 or more; no such id removes it.
    void setIDs(const int* ids);
    void setID(int index, int id);
    void setLoopTime(int loop);

    // Writes "[wordCtrl name]" and a type line before the controller at `index` (after the
    // last one past the end); the controller at that place afterwards.
    MBackgroundController* insert(unsigned int index, const QString& name);
    MBackgroundController* add(const QString& name);
    // Copies the controller at `index` before the next block, renamed when `name` is given.
    void duplicate(unsigned int index, const QString& name);

    // Places a new or renamed controller: after the controller with its word before it, or
    // first in the nearest controller definition above when that takes it.
    static void attach(MBackgroundController* controller);
    static void detach(MBackgroundController* controller);

    // The definition's own lines make no rows in the outline.
    void insertChild(KV::CodeNode* node, unsigned int row) override;
    void removeChild(KV::CodeNode* node) override;
    void valueChanged(const QVariant& value) override;

private:
    friend class MBGWalk<MBackgroundControllerDef, MBackgroundController>;

    void readLines() const override;
    const QList<MBackgroundController*>& items() const { return m_controllers; }
    void insertItem(MBackgroundController* controller, int row);
    void removeItem(MBackgroundController* controller);

    QList<MBackgroundController*> m_controllers;
    mutable int m_ids[IdCount];
    mutable int m_loopTime = -1;
    int m_currentIndex = 0;
};
