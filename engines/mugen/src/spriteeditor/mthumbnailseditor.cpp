/*
 * Fills the thumbnails pane with the sprites of one group and keeps its group list in step with
 * the archive. On a change of archive, filesChanged() finds or creates the remembered group,
 * rebuilds the list from the distinct group numbers and asks for that group to be selected again;
 * grpChanged() then stores what the list shows. thumbnailsFromSprites() takes its group from the
 * list, not from the remembered value.
 */
#include "mthumbnailseditor.h"

#include "media/msprite.h"
#include "media/msprites.h"

#include "kv/core/interface.h"
#include "kv/widgets/control.h"

#include <QComboBox>
#include <QFutureSynchronizer>
#include <QPixmap>
#include <QtConcurrent>

#include <algorithm>

// The group last shown for an archive, kept on the archive object.
class MThumbnailsData : public QObjectUserData
{
public:
    int group = 0;
};

namespace {

constexpr uint dataId = 41428;
const int noItems[] = {-1};

} // namespace

MThumbnailsEditor::MThumbnailsEditor(KV::Interface& interface) : KV::ThumbnailsEditor(interface)
{
    const KV::WidgetControl head =
        KV::WidgetControl::make(KV::Control::ComboBox, this, SLOT(grpChanged(int)), SIGNAL(setGroup(int)));
    m_groups = qobject_cast<QComboBox*>(interface.control(
        QStringLiteral("thumb_grp_list"),
        KV::WidgetControl::ComboBox::make(head, nullptr, noItems, false).declaration()));
}

void MThumbnailsEditor::release()
{
    delete this;
}

void MThumbnailsEditor::filesChanged(KV::Sprites* sprites)
{
    m_data = nullptr;
    if (sprites) {
        m_data = static_cast<MThumbnailsData*>(sprites->userData(dataId));
        if (!m_data) {
            m_data = new MThumbnailsData;
            sprites->setUserData(dataId, m_data);
        }
    }
    // Clearing or filling the list can change its current entry and so call grpChanged(), which
    // would overwrite the remembered group; the raised counter makes that slot return early.
    ++m_updating;
    if (m_groups)
        m_groups->clear();
    --m_updating;
    if (!m_data) {
        update();
        return;
    }
    const auto* archive = qobject_cast<const MSprites*>(sprites);
    QVector<int> groups;
    for (unsigned i = 0; archive && i < archive->count(); ++i)
        if (const MSprite* sprite = archive->sprite(i))
            groups << sprite->properties().group;
    std::sort(groups.begin(), groups.end());
    groups.erase(std::unique(groups.begin(), groups.end()), groups.end());
    ++m_updating;
    if (m_groups)
        for (int group : qAsConst(groups))
            m_groups->addItem(QString::number(group));
    if (m_data->group < 0 && !groups.isEmpty())
        m_data->group = 0;
    // With groups 0, 5 and 9000 and 5 remembered this sends index 1; a remembered group the
    // archive lacks sends -1.
    emit setGroup(int(groups.indexOf(m_data->group)));
    --m_updating;
    // Called by hand after the counter is lowered, so that the final selection is stored and the
    // pane updated once.
    grpChanged(0);
}

void MThumbnailsEditor::grpChanged(int)
{
    if (m_updating > 0 || !m_data)
        return;
    m_data->group = shownGroup();
    update();
}

int MThumbnailsEditor::shownGroup() const
{
    return m_groups && m_groups->currentIndex() >= 0 ? m_groups->currentText().toInt() : 0;
}

void MThumbnailsEditor::thumbnailsFromSprites(unsigned size, const KV::Sprites* sprites,
                                              QVector<KV::ThumbnailsEditor::Thumbnail>& thumbnails) const
{
    const auto* archive = qobject_cast<const MSprites*>(sprites);
    if (!archive)
        return;
    const int group = shownGroup();
    QVector<MSprite*> shown;
    for (unsigned i = 0; i < archive->count(); ++i)
        if (MSprite* sprite = archive->sprite(i); sprite && sprite->properties().group == group)
            shown << sprite;
    // Each job writes its own image; the pixmaps are made here, on the GUI thread.
    QVector<QImage> images(shown.size());
    // Taken once, before the jobs start: they write through this pointer, so the vector must not
    // be resized or detached until they finish.
    QImage* scaled = images.data();
    QFutureSynchronizer<void> jobs;
    // The captures are evaluated here, so image() runs on the calling thread and the job works on
    // its own QImage handle.
    for (int k = 0; k < shown.size(); ++k)
        jobs.addFuture(QtConcurrent::run([slot = scaled + k, image = shown.at(k)->image(), size] {
            *slot = generateThumbnail(image, size);
        }));
    jobs.waitForFinished();
    thumbnails.resize(shown.size());
    for (int k = 0; k < shown.size(); ++k) {
        KV::ThumbnailsEditor::Thumbnail& thumbnail = thumbnails[k];
        thumbnail.sprite = shown.at(k);
        thumbnail.pixmap = QPixmap::fromImage(images.at(k));
        thumbnail.text = QString::number(shown.at(k)->properties().index);
    }
}

QImage MThumbnailsEditor::generateThumbnail(const QImage& image, unsigned size)
{
    if (image.isNull() || size == 0)
        return QImage();
    const int edge = int(size);
    // A 500 x 250 image at size 64 becomes 256 x 128, then 64 x 32: the cheap pass limits the
    // pixels the costlier smooth pass has to read.
    return image.scaled(4 * edge, 4 * edge, Qt::KeepAspectRatio, Qt::FastTransformation)
        .scaled(edge, edge, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}
