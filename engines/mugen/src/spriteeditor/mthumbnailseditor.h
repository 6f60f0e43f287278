#pragma once

#include "mugenglobal.h"

#include "kv/thumbnails/thumbnailseditor.h"

#include <QImage>

class QComboBox;
class MThumbnailsData;

// The engine's thumbnails pane: the sprites of one group of an SFF archive, the group
// chosen in a list and remembered per archive; the images are scaled on the global pool.
class MThumbnailsEditor : public KV::ThumbnailsEditor
{
    Q_OBJECT
public:
    explicit MThumbnailsEditor(KV::Interface& interface);

    // Deletes the editor.
    void release() override;

    void filesChanged(KV::Sprites* sprites) override;
    // Returns when every thumbnail of the chosen group is complete.
    void thumbnailsFromSprites(unsigned size, const KV::Sprites* sprites,
                               QVector<KV::ThumbnailsEditor::Thumbnail>& thumbnails) const override;

    // `image` fitted into a square of 4 * size by the fast transformation, then into one
    // of size by the smooth one; the body of one pool job.
    static QImage generateThumbnail(const QImage& image, unsigned size);

signals:
    void setGroup(int index);

public slots:
    void grpChanged(int);

private:
    // The group of the list's current entry; 0 when none is current.
    int shownGroup() const;

    QComboBox* m_groups = nullptr;
    // Not owned: the archive object owns it.
    MThumbnailsData* m_data = nullptr;
    int m_updating = 0;
};
