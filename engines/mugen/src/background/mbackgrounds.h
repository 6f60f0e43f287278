#pragma once

#include "mugenglobal.h"

#include "kv/code/codenodefile.h"

#include <QList>
#include <QObject>

class MBackgroundControllers;
class MBackgroundDef;

// The background definitions of a stage, screenpack or storyboard document, in line
// order: a view the document keeps in step as definition headers come and go.
class MBackgrounds : public QObject, public KV::CodeNodeFile
{
    Q_OBJECT
public:
    explicit MBackgrounds(KV::CodeDocument* document);
    ~MBackgrounds() override;

    // A new view registered with the document, which fills it with the definitions it has,
    // together with its controller definitions' view.
    static KV::ProjectFile* create(KV::CodeDocument* document);
    // The controller definitions of the same document; owned by this view.
    MBackgroundControllers* controllers() const { return m_controllers; }

    const QList<MBackgroundDef*>& definitions() const { return m_definitions; }
    // The first definition of the elements with header word `word` (written as the file
    // writes it, in any letter case); null when none.
    MBackgroundDef* definitions(const QString& word) const;

    void insertChild(KV::CodeNode* node, unsigned int index) override;
    void removeChild(KV::CodeNode* node) override;
    void deleteThis() override;

signals:
    void countChanged();

private:
    QList<MBackgroundDef*> m_definitions;
    MBackgroundControllers* m_controllers = nullptr;
};
