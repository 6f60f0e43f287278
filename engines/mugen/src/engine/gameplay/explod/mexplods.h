#pragma once

#include "mugenglobal.h"

#include "debugdata/mdebuglist.h"
#include "engine/gameplay/explod/mexplod.h"

#include <memory>

namespace Engine {

class MAnimations;
class MPlayer;
class MPrioritySprites;
struct MVector3D;

// A fixed pool of explod slots; indexes are stable while an explod lives. The match pool
// tells the debugger of every row it gains and loses, the system pool tells nobody. Nothing
// here allocates after create.
class MExplods : public MDebugList
{
public:
    // Null when memory runs out; whatever was made is released.
    static MExplods* create(unsigned capacity, MPrioritySprites* prioritySprites, bool notifyDebugger);
    void release();

    // An animation explod of the action; -1 when the set lacks it or no slot is free.
    int createFromAnimation(int action, MAnimations* animations, MSprites* sprites, bool notify);
    int createFromSprite(int group, int number, MSprites* sprites);
    // The text is cut to 63 characters.
    int createFromText(const char* text, const MFont* font, int bank, MFont::AlignmentType alignment, int red,
                       int green, int blue);
    // A hit or guard spark at a stage point: action -2 the player's own default spark, -1 none;
    // `own` takes the player's animations, else the common effects.
    int createFromPlayer(const MPlayer& player, int action, bool own, const MVector3D& position, int flip,
                         bool guard);

    // The lowest active slot of the player with the explod id (-1 any), or -1.
    int find(int playerId, int explodId) const;
    int count(int playerId, int explodId) const;
    // One tick of a slot.
    void update(int index);
    // The active slots of a layer whose owner may be drawn; every active slot.
    void draw(int layer);
    void draw();
    void drawShadow();
    // Frees the player's explods with the id (-1 any).
    void remove(int playerId, int explodId);
    // Frees a slot whose remove time is 0 or 1: an explod a screen item drew once.
    void remove(int index);
    // Frees the player's explods that go when it is hit.
    void getHit(int playerId);
    // Those bound to the player are unbound; the others that share its own palette effect or
    // remap table take copies of them.
    void letGoOf(const MPlayer& player);
    void clear();
    // Tells the debugger the slot is a new row.
    void notifyAdded(int index);

    void removeAll() override;
    void addAll() override;

    MExplod* slot(int index) const;
    unsigned capacity() const { return m_capacity; }
    unsigned activeCount() const { return m_activeCount; }

private:
    MExplods() = default;
    ~MExplods() override;

    // The lowest free slot made ready for a new explod, or null.
    MExplod* newExplod(int& index, bool notify);
    void free(int index);
    int rowOf(int index) const;
    bool frozen(const MExplod& e) const;
    void bindStep(MExplod& e);
    void unbindToStage(MExplod& e);

    std::unique_ptr<MExplod[]> m_slots;
    unsigned m_capacity = 0;
    unsigned m_activeCount = 0;
    bool m_notifyDebugger = false;
};

} // namespace Engine
