#pragma once

#include "kv/code/codenodefile.h"
#include "kv/models/organizableobject.h"

#include <QList>

namespace KV {

class AnimationCode;
class CodeDocument;

// The animations of one code document as an orderable list model. The list mirrors the
// document's animation nodes (the document reports them through insertChild() and
// removeChild()); every edit is a text edit of the document.
class KV_EXPORT Animations : public OrganizableObject, public CodeNodeFile
{
    Q_OBJECT
public:
    explicit Animations(CodeDocument* document);
    ~Animations() override;

    const QList<AnimationCode*>& animations() const;
    unsigned count() const;
    AnimationCode* at(unsigned int row) const;
    int indexOf(const AnimationCode* animation) const;
    unsigned selected() const { return m_selected; }
    void setSelected(unsigned int row) { m_selected = row; }

    // First row from `start` on whose "Identifier" equals `id` as text; -1 when none.
    int find(unsigned int start, const QVariant& id) const;
    // A new animation numbered `number` before row `row` (appended at or past the end);
    // the animation at that row afterwards.
    AnimationCode* insert(unsigned int row, const QString& number);
    // A new animation at the end of the document; the last animation afterwards.
    AnimationCode* add(const QString& number);
    // A copy of row `row` in front of the next animation; a non-empty `number`
    // renumbers the copy's header.
    void duplicate(unsigned int row, const QString& number);

    // Moves the animation's text so that it ends at row `to`; one undo step, and one
    // model move.
    void move(unsigned int from, unsigned int to) override;
    void beginChange() override;
    void endChange() override;
    // Removes the animation's lines from the text.
    void remove(unsigned int row) override;
    // By "Identifier": numbers by value, texts case-insensitively, a number after a
    // text; never 0.
    int compare(unsigned int left, unsigned int right) const override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    // The display name, except while the document applies a code change.
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    void insertChild(CodeNode* node, unsigned int row) override;
    void removeChild(CodeNode* node) override;

    // Engine-specific: merges repeated contact box lists; the number of removed lines.
    virtual int optimize() = 0;
    // The text of a new animation, with "%1" where its number goes.
    virtual QString codeText() const = 0;

private:
    struct List;
    List* m_list;
    unsigned int m_selected = 0;
};

} // namespace KV
