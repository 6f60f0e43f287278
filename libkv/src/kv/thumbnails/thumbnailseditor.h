#pragma once

#include "kv/editor/extraeditor.h"

#include <QList>
#include <QPixmap>
#include <QVector>

#include <memory>

class QAction;

namespace KV {

class Interface;
class Sprite;
class Sprites;
class ThumbnailsEditorPrivate;

// The side pane "thumbnails": small images of the sprites of the set the current editor
// works on, with up to four actions of that editor beside them, and saving of the selected
// images. The engine chooses and draws the thumbnails.
class KV_EXPORT ThumbnailsEditor : public ExtraEditor
{
    Q_OBJECT
public:
    struct Thumbnail
    {
        // Not owned.
        Sprite* sprite = nullptr;
        QPixmap pixmap;
        // The caption; also what tells the saved files apart.
        QString text;
    };

    explicit ThumbnailsEditor(Interface& interface);
    ~ThumbnailsEditor() override;

    const char* name() const override;
    QString displayName() const override;
    bool isModified() const override;
    // Hides the owner's buttons and empties the list.
    void deactivate() override;

    // Told after a new sprite set (or null) was handed over; rebuilds by default.
    virtual void filesChanged(Sprites* sprites);
    // Fills `out` with the thumbnails of `sprites`, images of at most size x size pixels.
    virtual void thumbnailsFromSprites(unsigned size, const Sprites* sprites, QVector<Thumbnail>& out) const = 0;

    // `actions` points to four action pointers, any of them null.
    void setFiles(Sprites* sprites, QAction** actions);
    void update();
    Sprites* sprites() const;
    // In the order of the view's selection.
    QList<Sprite*> selected() const;
    QList<Sprite*> all() const;

signals:
    void onSaveProgress(unsigned current, unsigned maximum, bool* cancel);

private:
    friend class ThumbnailsEditorPrivate;
    std::unique_ptr<ThumbnailsEditorPrivate> d;
};

} // namespace KV
