/*
 * Runs a TestSoundEditor on a visible sound workspace, and answers modal windows from a timer.
 * SoundRig owns one list at a time: open() and bind() close the previous one, fill a new one and
 * only then give it to the editor. ModalAnswers looks for an active modal window at every tick,
 * records its title and replies from its queues, so these have to be filled before the operation
 * starts.
 */
#include "soundeditor/soundrig.h"

#include "media/msound.h"
#include "media/msounds.h"

#include "kv/archive/filesystemarchive.h"
#include "kv/core/progressivedeleter.h"
#include "kv/sound_editor/widgets/audiosamplewidget.h"
#include "support/kvtest.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QLabel>

namespace SoundEditorTest {

KV::SoundSample sampleOf(const KV::Sound& sound)
{
    KV::SoundSample sample;
    sample.info = sound.sampleInformation();
    sample.data = sound.sampleData();
    return sample;
}

SoundRig::SoundRig() : editor(new TestSoundEditor(&workspace))
{
    QWidget* pane = workspace.widget();
    pane->resize(800, 300);
    pane->show();
    emit editor->visible(true);
    ui.switchEditor(editor.get());
}

SoundRig::~SoundRig()
{
    // The list is unbound while the editor still exists, and the interface lets go of the editor
    // before it is destroyed.
    close();
    ui.switchEditor(nullptr);
    editor.reset();
}

bool SoundRig::open(const QString& fixture)
{
    close();
    m_list = new MSounds(100);
    // On failure the list stays in m_list without being bound, and the next close() deletes it.
    if (!m_list->fromFile(*KV::FileSystemArchive::instance(), KVTest::fixturePath(fixture), 0, nullptr))
        return false;
    editor->setCurrentFile(m_list);
    return true;
}

void SoundRig::bind(const QList<KV::SoundSample>& samples)
{
    close();
    m_list = new MSounds(100);
    for (int i = 0; i < samples.size(); ++i)
        m_list->insert(unsigned(i), KV::SubItem{1, i}, samples.at(i));
    // Made by the test: nothing of it is an edit.
    m_list->dataBlock()->undo.clear();
    editor->setCurrentFile(m_list);
}

void SoundRig::close()
{
    // Unbinding comes first, so the editor holds no pointer to the list when it is deleted.
    editor->setCurrentFile(nullptr);
    delete m_list;
    m_list = nullptr;
    KV::ProgressiveDeleter::deleteAll();
}

QString SoundRig::label(const char* name) const
{
    const auto* shown = ui.widget<QLabel>(name);
    return shown ? shown->text() : QString();
}

KV::AudioSampleWidget* SoundRig::widget() const
{
    return static_cast<KV::AudioSampleWidget*>(workspace.widget());
}

ModalAnswers::ModalAnswers()
{
    // A modal window runs its own event loop, in which the timer keeps firing while the code that
    // opened it waits.
    QObject::connect(&m_timer, &QTimer::timeout, [this] { answer(); });
    m_timer.start(5);
}

void ModalAnswers::answer()
{
    QWidget* modal = QApplication::activeModalWidget();
    if (auto* box = qobject_cast<QMessageBox*>(modal)) {
        titles << box->windowTitle();
        texts << box->text();
        const QMessageBox::StandardButton wanted = answers.isEmpty() ? QMessageBox::No : answers.takeFirst();
        QAbstractButton* button = box->button(wanted);
        // click() needs a real button, so a wanted one that the box lacks is replaced by No, or by
        // OK if there is no No.
        if (!button)
            button = box->button(QMessageBox::No) ? box->button(QMessageBox::No) : box->button(QMessageBox::Ok);
        button->click();
    } else if (auto* files = qobject_cast<QFileDialog*>(modal)) {
        titles << files->windowTitle();
        const QString name = fileNames.isEmpty() ? QString() : fileNames.takeFirst();
        if (name.isEmpty()) {
            files->reject();
            return;
        }
        files->selectFile(name);
        // accept() is protected in QFileDialog, so it is called by name as a slot.
        QMetaObject::invokeMethod(files, "accept");
    } else if (auto* dialog = qobject_cast<QDialog*>(modal)) {
        titles << dialog->windowTitle();
        if (!choose) {
            dialog->reject();
            return;
        }
        choose(*dialog);
        dialog->accept();
    }
}

} // namespace SoundEditorTest
