#pragma once

#include "mugenglobal.h"

#include "kv/code/codenodefile.h"
#include "kv/models/organizableobject.h"

#include <QList>
#include <QMap>
#include <QString>

class MBackgroundControllerDef;

// The controller definitions of one header word of a definition document, in line order,
// as a reorderable list; the document keeps the lists of every word in step as
// definition headers come and go. Moving and removing rewrite the text.
class MBackgroundControllers : public KV::OrganizableObject, public KV::CodeNodeFile
{
    Q_OBJECT
public:
    explicit MBackgroundControllers(KV::CodeDocument* document);

    // The list when no word is chosen, or the chosen one has no definitions.
    static const QList<MBackgroundControllerDef*> s_emptyList;

    // Shows the definitions of `word` ("BG", "TitleBG", ...).
    void setCurrentType(const QString& word);
    const QString& currentType() const { return m_currentType; }
    const QList<MBackgroundControllerDef*>& currentList() const;
    // The chosen definition of the current word, kept per word; 0 until one is chosen.
    int currentIndex() const;
    void setCurrentIndex(int index);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    void move(unsigned int from, unsigned int to) override;
    void beginChange() override;
    void endChange() override;
    void remove(unsigned int index) override;
    int compare(unsigned int left, unsigned int right) const override;

    // Writes "[wordCtrlDef name]" before the definition at `index` (after the last one
    // past the end); the definition at that place afterwards, or null.
    MBackgroundControllerDef* insert(unsigned int index, const QString& name);
    // The first definition of a word goes after the last element of its background
    // definition, which is written first when the document has none; null when there is
    // no chosen word or no element to follow.
    MBackgroundControllerDef* add(const QString& name);
    // Copies the definition's own lines at `index` before the next block (its first
    // controller, which the copy then lists), renamed when `name` is given.
    void duplicate(unsigned int index, const QString& name);

    void insertChild(KV::CodeNode* node, unsigned int index) override;
    void removeChild(KV::CodeNode* node) override;
    QAbstractItemModel* model() override { return this; }
    void deleteThis() override;

private:
    const QList<MBackgroundControllerDef*>& listOf(const QString& word) const;

    // Compared without case, so the keys are lower case.
    QMap<QString, QList<MBackgroundControllerDef*>> m_definitions;
    QString m_currentType;
    QMap<QString, int> m_currentIndexes;
    bool m_moving = false;
    // False while setCurrentType switches lists: the model then shows none.
    bool m_listShown = true;
    // The definition whose row is being taken out.
    const KV::CodeNode* m_leaving = nullptr;
};
