/*
 * Builds the entries of the combo boxes in the order of their source, so in a combo that starts
 * empty the row number is also the index of the animation, frame or project.
 */
#include "twoplayerlists.h"

#include "animation/manimation.h"

#include "kv/code/animations.h"
#include "kv/core/interface.h"
#include "kv/project/project.h"

#include <QComboBox>

namespace TwoPlayerLists {

QString animationText(const MAnimation& animation)
{
    const QString number = animation.property(QStringLiteral("Identifier")).toString();
    const QString name = animation.name();
    return name.isEmpty() ? number : number + QStringLiteral(" - ") + name;
}

void addAnimations(QComboBox& combo, const KV::Animations* animations)
{
    if (!animations)
        return;
    // The cast is unchecked, so the list must hold nothing but MAnimation objects.
    for (KV::AnimationCode* animation : animations->animations())
        combo.addItem(animationText(*static_cast<const MAnimation*>(animation)));
}

void fillFrames(QComboBox& combo, const MAnimation* animation)
{
    // Clearing comes before the null test takes effect, so a null animation leaves an empty combo
    // instead of the former frames.
    combo.clear();
    const unsigned count = animation ? animation->frameCount() : 0;
    for (unsigned i = 0; i < count; ++i)
        combo.addItem(QString::number(i));
}

void addProjects(QComboBox& combo, const KV::Interface& interface)
{
    for (unsigned i = 0; i < interface.projectCount(); ++i)
        combo.addItem(interface.projectAt(i)->name());
}

} // namespace TwoPlayerLists
