/*
 * Adds this engine's menu commands and input controls to the animation editor and decides which
 * sprite file is selected while an animation is edited. The constructor fills the sprite info it
 * shares with the base editor and declares the commands if there is an interface; the controls
 * follow in createControls(). In projects of type Fight, setCurrentFile() selects the matching
 * sprite file before the base class takes the animation file. activate() and deactivate() save and
 * restore the project's own selection through one project option.
 */
#include "manimfileeditor.h"

#include "animation/manimation.h"
#include "animeditor/addanim.h"
#include "document/mcodedocument.h"
#include "codeeditors/meditoractions.h"
#include "nodes/mgroup.h"
#include "nodes/mvalue.h"
#include "parser/mdescriptorids.h"
#include "project/mproject.h"
#include "texts/mtranslator.h"

#include "kv/code/animations.h"
#include "kv/core/interface.h"
#include "kv/image/imageinfo.h"
#include "kv/media/sprite.h"
#include "kv/project/project.h"
#include "kv/widgets/control.h"
#include "kv/widgets/menu.h"

#include <QAction>

namespace {

const char* const allowAnim[] = {"animations", nullptr};
const int extraTrans[] = {61, 62, 63, 64, -1};
// activate() writes this option; deactivate() and chooseFightSprites() read it.
const QString lastSFF = QStringLiteral("lastSFF");

// The menu entry the transparency command goes before, once the file commands lead.
constexpr int frameAllTransPlace = 20;

// The values of the main file's [Files] block with that key id, in text order.
QList<const MValue*> filesValues(const MCodeDocument& document, quint32 key)
{
    QList<const MValue*> found;
    const MGroup* files = document.group(MDescriptorIds::Block::Files);
    // Without a [Files] block the loop runs over an empty list and the result is empty. Nodes that
    // are not an MValue are skipped.
    for (const KV::ValueCode* node : files ? files->values() : QList<KV::ValueCode*>()) {
        const auto* value = dynamic_cast<const MValue*>(node);
        if (value && MDescriptorIds::numberOf(value->key()) == key)
            found << value;
    }
    return found;
}

} // namespace

MAnimFileEditor::MAnimFileEditor(KV::CodeWorkspace* code, KV::GraphicsWorkspace* graphics,
                                 KV::ThumbnailsEditor* thumbnails)
    : MAnimFileEditor(code, graphics, thumbnails, new MGraphicsRenderer::SpriteInfo)
{
}

MAnimFileEditor::MAnimFileEditor(KV::CodeWorkspace* code, KV::GraphicsWorkspace* graphics,
                                 KV::ThumbnailsEditor* thumbnails, MGraphicsRenderer::SpriteInfo* info)
    : KV::AnimationEditor(code, graphics, thumbnails, new MGraphicsRenderer, *info,
                          KV::GraphicsRenderer::SecondaryCrossItem),
      m_info(info)
{
    // The sprite hangs at the cross that marks the frame offset.
    m_info->modeByte = 18;
    m_info->parentIndex = 1;
    // No sprite is shown yet, so the size starts out as Qt's invalid size.
    m_info->size = QSizeF(-1, -1);
    m_info->sprite = nullptr;
    // One signal feeds the other: transEnabled also switches the source and destination fields
    // declared in createControls().
    connect(this, &KV::Editor::visible, this, &MAnimFileEditor::transEnabled);
    if (m_interface)
        declareActions();
}

MAnimFileEditor::~MAnimFileEditor() = default;

void MAnimFileEditor::release()
{
    // The editor must have been made with new, and the caller's pointer is dead after this call.
    delete this;
}

void MAnimFileEditor::declareActions()
{
    KV::Menu* menu = m_interface->menu("animations");
    // Read before the file commands are declared, so that its first entry marks the place they go
    // in front of. An empty menu has no such entry and passes null.
    const QList<QAction*> before = menu ? menu->actions() : QList<QAction*>();
    MEditorActions::declareFileActions(*m_interface, allowAnim, "animations", "anim", 42, this, true,
                                       before.isEmpty() ? nullptr : before.first());
    const MTranslator* texts = MTranslator::instance();
    QAction* trans = m_interface->action(allowAnim, QStringLiteral("anim_frameall_trans"), texts, 47, false, this,
                                         SLOT(frameAllTrans()), SIGNAL(frameEnabled(bool)), false);
    QAction* boxes = m_interface->action(allowAnim, QStringLiteral("anim_box_default"), texts, 65, false, this,
                                         SLOT(boxDef()), SIGNAL(frameEnabledNC(bool)), false);
    if (menu) {
        // Read again, because the file commands have shifted the positions. value() gives null
        // when the menu is shorter than that, and insertAction() then appends the command at the
        // end.
        const QList<QAction*> entries = menu->actions();
        if (trans)
            menu->insertAction(entries.value(frameAllTransPlace), trans);
        if (boxes)
            menu->insertAction(m_interface->action("anim_box_prev"), boxes);
    }
    // Each command that was created also gets a button control under its own object name.
    for (QAction* action : {boxes, trans})
        if (action)
            m_interface->control(action->objectName(), KV::Control::actionButton(action));
}

void MAnimFileEditor::createControls()
{
    KV::AnimationEditor::createControls();
    using KV::Control;
    using KV::WidgetControl;
    const MTranslator* texts = MTranslator::instance();
    // The three helpers differ in the declaration they wrap around a common head. In that head the
    // slot receives the user's edits, the setter signal carries the frame's value to the control,
    // and the enable signal switches it on and off.
    const auto label = [&](const char* name, unsigned textId, QObject* receiver, const char* enable) {
        const WidgetControl head = WidgetControl::make(Control::Label, receiver, nullptr, nullptr, enable);
        m_interface->control(QLatin1String(name), WidgetControl::Text::make(head, texts, textId).declaration());
    };
    const auto spinBox = [&](const char* name, int minimum, int maximum, const char* slot, const char* setter,
                             const char* enable) {
        const WidgetControl head = WidgetControl::make(Control::SpinBox, this, slot, setter, enable);
        m_interface->control(QLatin1String(name), WidgetControl::SpinBox::make(head, minimum, maximum).declaration());
    };
    const auto checkBox = [&](const char* name, unsigned textId, const char* slot, const char* setter,
                              const char* enable) {
        const WidgetControl head = WidgetControl::make(Control::CheckBox, this, slot, setter, enable);
        m_interface->control(QLatin1String(name), WidgetControl::Text::make(head, texts, textId).declaration());
    };
    // These are signatures as text, matched when the connection is made: a signal renamed in the
    // class still compiles here but no longer connects.
    const char* enabled = SIGNAL(enabled(bool));
    const char* frame = SIGNAL(frameEnabled(bool));
    const char* extra = SIGNAL(frameEnabledExtra(bool));
    const char* trans = SIGNAL(transEnabled(bool));

    label("anim_number_lb", 48, nullptr, nullptr);
    spinBox("anim_number", INT32_MIN, INT32_MAX, SLOT(numChanged(int)), SIGNAL(setNumber(int)), enabled);
    label("anim_name_lb", 49, nullptr, nullptr);
    m_interface->control(QStringLiteral("anim_name"),
                         WidgetControl::make(Control::LineEdit, this, SLOT(nameChanged(QString)),
                                             SIGNAL(setName(QString)), enabled)
                             .declaration());
    label("anim_frame_grp_lb", 50, nullptr, nullptr);
    // Group and number accept -1 besides the 16-bit range from 0 to 65535.
    spinBox("anim_frame_grp", -1, 65535, SLOT(frameGrpChanged(int)), SIGNAL(setFrameGrp(int)), frame);
    label("anim_frame_num_lb", 51, nullptr, nullptr);
    spinBox("anim_frame_num", -1, 65535, SLOT(frameNumChanged(int)), SIGNAL(setFrameNum(int)), frame);
    label("anim_frame_trans_lb", 52, nullptr, nullptr);
    const WidgetControl combo = WidgetControl::make(Control::ComboBox, this, SLOT(frameTransChanged(int)),
                                                    SIGNAL(setFrameTrans(int)), frame);
    m_interface->control(QStringLiteral("anim_frame_trans"),
                         WidgetControl::ComboBox::make(combo, texts, extraTrans, false).declaration());
    label("anim_frame_transsrc_lb", 53, nullptr, nullptr);
    // The same 0 to 256 scale as in the blend field of a frame line, where 256 stands for a full
    // share.
    spinBox("anim_frame_transsrc", 0, 256, SLOT(frameSrcChanged(int)), SIGNAL(setFrameSrc(int)), trans);
    label("anim_frame_transdst_lb", 54, nullptr, nullptr);
    spinBox("anim_frame_transdst", 0, 256, SLOT(frameDstChanged(int)), SIGNAL(setFrameDst(int)), trans);
    checkBox("anim_frame_loop", 55, SLOT(frameLoopChanged(bool)), SIGNAL(setFrameLoop(bool)), frame);
    // The only label here with an enable signal, so it goes grey together with the interpolation
    // boxes below and needs a receiver.
    label("anim_frame_intp", 56, this, extra);
    checkBox("anim_frame_intp_offset", 57, SLOT(frameIOffsetChanged(bool)), SIGNAL(setFrameIOffset(bool)), extra);
    checkBox("anim_frame_intp_blend", 58, SLOT(frameIBlendChanged(bool)), SIGNAL(setFrameIBlend(bool)), extra);
    checkBox("anim_frame_intp_scale", 59, SLOT(frameIScaleChanged(bool)), SIGNAL(setFrameIScale(bool)), extra);
    checkBox("anim_frame_intp_angle", 60, SLOT(frameIAngleChanged(bool)), SIGNAL(setFrameIAngle(bool)), extra);
}

void MAnimFileEditor::activate()
{
    KV::AnimationEditor::activate();
    // Notes the selected sprite file so that deactivate() can put it back after
    // chooseFightSprites() has switched to another.
    if (KV::Project* project = m_interface ? m_interface->currentProject() : nullptr)
        project->setOption(lastSFF, project->selectedFile(MProject::SpriteFile), false);
}

void MAnimFileEditor::deactivate()
{
    KV::AnimationEditor::deactivate();
    // An option that does not convert to a number reads as 0, which selects the file at index 0.
    if (KV::Project* project = m_interface ? m_interface->currentProject() : nullptr)
        project->setSelectedFile(MProject::SpriteFile, project->option(lastSFF).toUInt());
}

bool MAnimFileEditor::canClose(const KV::ProjectFile* file) const
{
    // Another holder of the text (a view, another editor) keeps it open.
    const KV::ProjectFile* content = file ? file->contentFile() : nullptr;
    // A file without a separate content file is counted itself. With no file at all the answer is
    // no.
    if (!content)
        content = file;
    return content && content->refCount() == 1;
}

void MAnimFileEditor::setCurrentFile(KV::ProjectFile* file)
{
    m_next = nullptr;
    // Comes before the base class takes the file, so that the right sprites are already selected
    // when it does.
    if (file)
        chooseFightSprites(file);
    KV::AnimationEditor::setCurrentFile(file);
    if (!file)
        return;
    // Asked for only after the base class has the new file. Code mode is switched on when the
    // animations live in the text of the project's main file and a "definitions" editor exists;
    // otherwise it is switched off, with a null editor.
    const KV::Animations* shown = animations();
    KV::Project* project = shown ? shown->project() : nullptr;
    const bool ownText = project && shown->document() == project->file(MProject::MainFile);
    KV::Editor* definitions = ownText && m_interface ? m_interface->editor("definitions") : nullptr;
    setEditCodeMode(definitions != nullptr, definitions);
}

void MAnimFileEditor::chooseFightSprites(KV::ProjectFile* file)
{
    KV::Project* project = file->project();
    if (!project || project->type() != MProject::Fight)
        return;
    const auto* definition = dynamic_cast<const MCodeDocument*>(project->file(MProject::MainFile));
    if (!definition)
        return;
    // Animations written in the main definition itself use the sprite file named there under Sff.
    if (MCodeDocument::documentOf(file) == definition) {
        switchToSFF(*project, *definition, MDescriptorIds::Key::Sff);
        return;
    }
    for (const MValue* air : filesValues(*definition, MDescriptorIds::Key::FightFxAir)) {
        // The definition may name a file by a shorter path than the project does, so the ends are
        // compared: "data/fightfx.air" matches "fightfx.air". The comparison is case-sensitive.
        if (file->fileName().endsWith(air->asString())) {
            switchToSFF(*project, *definition, MDescriptorIds::Key::FightFxSff);
            return;
        }
    }
    // An animation file not listed under FightFxAir gets the remembered selection back, which
    // undoes a switch made for the file before it.
    project->setSelectedFile(MProject::SpriteFile, project->option(lastSFF).toUInt());
}

void MAnimFileEditor::switchToSFF(KV::Project& project, const MCodeDocument& definition, quint32 key)
{
    const QList<const MValue*> values = filesValues(definition, key);
    // Only the first value of the key counts. If it is missing or empty, or no sprite file matches
    // it below, the selection stays as it is.
    const QString name = values.isEmpty() ? QString() : values.first()->asString();
    if (name.isEmpty())
        return;
    const QList<KV::ProjectFile*>& sprites = project.filesByType(MProject::SpriteFile);
    for (int i = 0; i < sprites.size(); ++i) {
        if (sprites.at(i)->fileName().endsWith(name)) {
            // The position within the sprite files is the number the project selects by, so it
            // must come from the list of that same type.
            project.setSelectedFile(MProject::SpriteFile, unsigned(i));
            return;
        }
    }
}
