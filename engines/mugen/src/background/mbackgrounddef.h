#pragma once

#include "background/mbgdef.h"

#include <QList>

class MBackground;
class MBackgroundDefModel;

// A background definition block: "[BGDef]" and its screen forms ("[TitleBGDef]" ...). It
// lists the elements whose header word is its own without "Def", from its header to the
// next background definition, in line order: what a fresh read of the text gives.
class MBackgroundDef : public MBGDef
{
public:
    // `prefix` points to the two-character language prefix; `word` is the block word
    // without its "Def" ending.
    MBackgroundDef(const QTextBlock& block, KV::CodeNode* preceding, unsigned id, const char* prefix,
                   const QString& word);
    // Hands the elements to the definition above when it has the same word.
    ~MBackgroundDef() override;

    const QList<MBackground*>& elements() const { return m_elements; }
    int indexOf(const MBackground* element) const;
    // The list model of the elements; made on first use, owned by the definition.
    MBackgroundDefModel* model();
    // Whether an element with header word `word` belongs to this definition.
    bool takes(const QString& word) const;
    // "Backgrounds", "Title Backgrounds", ...
    QString displayName() const override;

    // Writes "[prefix name]" and a type line before the element at `index` (after the last
    // one past the end); the element at that place afterwards.
    MBackground* insert(unsigned int index, const QString& name);
    MBackground* add(const QString& name);

    // Places a new or renamed element: in the definition of the elements with its word
    // before it, or of the nearest background definition above when that takes it.
    static void attach(MBackground* element);
    // Takes the element out of its definition's list.
    static void detach(MBackground* element);
    void announceVisibility(MBackground* element);

    void valueChanged(const QVariant& value) override;

private:
    friend class MBackgroundDefModel;

    void insertElement(MBackground* element, int row);
    void removeElement(MBackground* element);
    // Takes the elements it takes from the nodes after `from` to the next background
    // definition, appending them.
    void adopt(const KV::CodeNode* from);

    QList<MBackground*> m_elements;
    MBackgroundDefModel* m_model = nullptr;
    bool m_moving = false;
};
