#pragma once

#include "kv/image/imageinfo.h"
#include "kv/core/progressivedeleter.h"
#include "kv/media/sprite.h"
#include "kv/media/subitem.h"
#include "kv/cache/streamcachedata.h"
#include "kv/render/texture.h"

#include <QByteArray>
#include <QFuture>
#include <QMetaType>
#include <QString>

#include <optional>

class MPalette;
class MSprites;

// One sprite of an SFF archive. Its pixels live in a counted Data block that sprites showing
// the same image share.
class MSprite : public KV::Sprite, public KV::ProgressiveDeleter::Object
{
public:
    enum ImagePalette { NoPalette = 0, AssignedPalette = 1, RemappedPalette = 2 };

    struct Properties
    {
        enum Flags : quint16 { DecompressOnLoad = 1 };
        KV::Palette* palette = nullptr;
        qint32 group = 0;
        qint32 index = 0;
        qint32 x = 0;
        qint32 y = 0;
        quint16 flags = 0;
        QString name;
        bool operator==(const Properties& o) const
        {
            return palette == o.palette && group == o.group && index == o.index && x == o.x && y == o.y
                   && flags == o.flags && name == o.name;
        }
    };

    // The pixels of one or more sprites, as an item of the archive's stream cache, and their
    // texture. The archive's file option "texUploadMethod" decides when the texture follows
    // the pixels: 0 at once, 1 (the default) at its next use, 2 on the global thread pool.
    class Data : public KV::StreamCacheData
    {
    public:
        enum UploadMethod : qint16 { UploadAtOnce = 0, UploadOnUse = 1, UploadOnPool = 2 };

        Data(KV::StreamCache::Item* item, MSprites* owner);
        // With the owner's upload method read beforehand (loading many).
        Data(KV::StreamCache::Item* item, MSprites* owner, UploadMethod method);
        // Waits for a running upload.
        ~Data() override;
        // Stores decoded pixels (a fresh item first when another holder keeps the old ones)
        // and updates the texture.
        void fromImage(const QImage& image);
        // Stores bytes already encoded under codec; the texture is left to the caller.
        void fromData(const QByteArray& bytes, KV::ImageInfo info, unsigned codec, unsigned crc);
        // Keeps the same pixels in another stored form (one a save wrote), in the same item:
        // every holder of the item still decodes the same content.
        void keepEncoded(const QByteArray& bytes, unsigned codec);
        QImage image() const;
        bool holdsPixels() const;
        bool isEqualTo(const Data* other) const;
        // The texture once it is ready.
        KV::Texture* texture();
        // Waits for a running upload and builds a texture that is due at its use.
        void waitForTextureReady();
        // The texture from an image (palette indices for indexed images) by the upload method.
        void updateTexture(const QImage& image);
        // Takes over prepared texture data (null with method 1) and uploads them by the method.
        void updateTexture(KV::Texture::ImageData* data);
        // The texture from the current pixels, by the upload method.
        void refreshTexture();
        UploadMethod uploadMethod() const { return m_uploadMethod; }
        // The texture is built from the pixels at its next use.
        bool isTextureDue() const { return m_uploadPending; }
        KV::ImageInfo info;

    protected:
        void deleteThis() override;

    private:
        // Waits for a running upload; with `cancel` one that has not started never runs.
        void endUpload(bool cancel);

        MSprites* m_owner;
        KV::Texture m_texture;
        UploadMethod m_uploadMethod;
        // The texture does not show the pixels and nothing is uploading them.
        bool m_uploadPending = true;
        // Only uploads on the pool have one: a future is costly to make for every sprite.
        std::optional<QFuture<void>> m_upload;
    };

    // Takes over the caller's count of data.
    MSprite(MSprites* owner, const Properties& properties, Data* data);
    ~MSprite() override;

    QStringList propertyNames() const override;
    QVariant property(const QString& name) const override;
    void setProperty(const QString& name, const QVariant& value) override;
    unsigned index() const override;
    KV::Sprites* parent() const override;
    KV::Sprite* duplicate() const override;
    void crop() override;
    void splitRGB() override;
    bool isEmpty() const override;
    bool isEqualTo(const KV::Sprite* other) const override;
    KV::Texture* texture() const override;
    QImage image() const override;
    KV::ImageInfo imageInformation() const override;
    bool imageIsShared() const override;
    void setImage(const QImage& image, KV::ShareMode share) override;
    void setImage(const QImage& image, bool reversed, PaletteMode mode, KV::Palette* palette,
                  KV::ShareMode share) override;
    using KV::Sprite::setImage;
    KV::Palette* palette() const override;
    void setPalette(KV::Palette* palette) override;
    QPoint offset() const override;
    void setOffset(QPoint offset) override;

    QImage image(ImagePalette palette) const;
    MSprites* owner() const { return m_owner; }
    Data* data() const { return m_data; }
    const Properties& properties() const { return m_properties; }
    void setProperties(const Properties& properties);
    void setName(const QString& name);
    void setItem(KV::SubItem id);
    void setFlags(quint16 flags);
    bool canShareSprite() const;
    // List positions of the first sprite of the previous group and of the next group; 0 when
    // there is none.
    unsigned previousGroup() const;
    unsigned nextGroup() const;
    // Takes over one count of data without an undo command (loading only) and returns the
    // block held before, whose count the caller now owns.
    Data* replaceData(Data* data);
    // The sprite's record in the file it was read from, which the writer takes again where
    // it still says the same (see SFFFile::Sprite::record).
    const QByteArray& record() const { return m_record; }
    void setRecord(const QByteArray& record) { m_record = record; }

private:
    friend class SpriteChangeInfo;
    template <typename> friend class SetDataCommand;
    template <typename> friend class ListInsert;

    MSprites* m_owner;
    Data* m_data;
    Properties m_properties;
    QByteArray m_record;
    int m_holders = 0;
};

Q_DECLARE_METATYPE(MSprite::Properties)
