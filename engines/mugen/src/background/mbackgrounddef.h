#pragma once

#include "background/mbgdef.h"
#include "background/mbgwalk.h"

#include <QList>
#include <QObject>
#include <QPointF>

#include <map>
#include <memory>

class MBackground;
class MBackgroundControllerDef;
class MBackgroundDefModel;

namespace KV {
class Animations;
} // namespace KV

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
    // Copies the element at `index` before the next block, renamed when `name` is given.
    void duplicate(unsigned int index, const QString& name);

    // Places a new or renamed element: in the definition of the elements with its word
    // before it, or of the nearest background definition above when that takes it.
    static void attach(MBackground* element);
    // Takes the element out of its definition's list.
    static void detach(MBackground* element);
    void announceVisibility(MBackground* element);

    void valueChanged(const QVariant& value) override;

    enum PlayFlag : unsigned {
        // Fill the elements' draw records.
        FillRecords = 1,
        // Advance the controllers' time.
        AdvanceControllers = 2,
        // The records let the renderer edit the sprites.
        Editing = 4,
    };
    // Puts every element and every controller of the document back to tick 0.
    void resetPlayback();
    // Plays one tick of every element in list order, driven by the controllers of
    // `controllerDefs`.
    void playOneTick(QPointF stageScale, QPointF camera, QPointF zoomCenter, double zoom, int screenWidth,
                     unsigned flags, const QList<MBackgroundControllerDef*>& controllerDefs);
    // Rewrites the draw records of parallax elements once the renderer has placed them;
    // `screenPixels` is the local width times the horizontal zoom, `originX` the view
    // origin's x.
    void updateParallax(double screenPixels, double originX);
    // Ticks played since the last reset.
    unsigned tick() const { return m_tick; }

    // What others attach to the definition, as on a QObject: owned by it and deleted with
    // it, so nothing outlives the block it belongs to. Setting replaces (and deletes) the
    // data of the same id.
    QObjectUserData* userData(unsigned id) const;
    void setUserData(unsigned id, QObjectUserData* data);

private:
    friend class MBackgroundDefModel;
    friend class MBGWalk<MBackgroundDef, MBackground>;

    const QList<MBackground*>& items() const { return m_elements; }
    void insertItem(MBackground* element, int row);
    void removeItem(MBackground* element);
    // The animation file of the document's project; null when none.
    KV::Animations* animations() const;

    QList<MBackground*> m_elements;
    MBackgroundDefModel* m_model = nullptr;
    bool m_moving = false;
    unsigned m_tick = 0;
    std::map<unsigned, std::unique_ptr<QObjectUserData>> m_userData;
};
