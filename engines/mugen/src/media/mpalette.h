#pragma once

#include "kv/media/palette.h"
#include "kv/core/progressivedeleter.h"
#include "kv/cache/streamcachedata.h"
#include "kv/media/subitem.h"
#include "kv/render/texture.h"

#include <QByteArray>

class MPalettes;
class QString;

namespace KV {
class Archive;
}

// One palette of a sprite archive. Palettes that hold one Data are instances of one palette.
class MPalette : public KV::Palette, public KV::ProgressiveDeleter::Object
{
public:
    // 256 colours in the archive's stream cache (1024 raw bytes) and their texture.
    class Data : public KV::StreamCacheData
    {
    public:
        using KV::StreamCacheData::StreamCacheData;
        void toPalette(KV::RGBA (&out)[256]) const;
        // Takes a fresh item first when another holder still has the old colours.
        void fromPalette(const KV::RGBA* colors, bool updateTexture);
        void fromColorTable(const QVector<QRgb>& table);
        void toColorTable(QVector<QRgb>& table) const;
        KV::Texture texture;

    protected:
        void deleteThis() override;
    };

    // Takes over one reference of data.
    MPalette(MPalettes* list, KV::SubItem id, quint16 colorCount, Data* data);
    ~MPalette() override;

    QStringList propertyNames() const override;
    QVariant property(const QString& name) const override;
    void setProperty(const QString& name, const QVariant& value) override;
    unsigned index() const override;
    KV::Palettes* parent() const override;
    KV::Palette* duplicate() const override;
    bool isEmpty() const override;
    bool isEqualTo(const KV::Palette* other) const override;
    KV::Texture* texture() const override;
    bool colors(KV::RGBA (&table)[256]) const override;
    void setColors(const KV::RGBA* table, KV::ShareMode share) override;

    MPalettes* list() const { return m_list; }
    Data* data() const { return m_data; }
    KV::SubItem subItem() const { return m_id; }
    quint16 colorCount() const { return m_colorCount; }
    void setSubItem(KV::SubItem id);
    void setColorCount(quint16 count);
    void removeThis();
    // Reads the colours from a palette file (format by its suffix) as one undoable change.
    bool fromFile(KV::Archive& archive, const QString& path);
    // Writes the colours as ACT.
    bool toFile(KV::Archive& archive, const QString& path) const;
    bool canSharePalette() const;
    // The palette's node in the file it was read from, and its colours as read (see
    // SFFFile::Palette).
    const QByteArray& record() const { return m_record; }
    void setRecord(const QByteArray& record) { m_record = record; }
    const QByteArray& loadedColours() const { return m_loaded; }
    void setLoadedColours(const QByteArray& colours) { m_loaded = colours; }
    // The colours came from one of the project's palette files, where a save puts them back.
    bool isFromPaletteFile() const { return m_fromPaletteFile; }
    void setFromPaletteFile(bool fromFile) { m_fromPaletteFile = fromFile; }
    // List positions of the first palette of the previous group and of the next group; 0 when
    // there is none.
    unsigned previousGroup() const;
    unsigned nextGroup() const;

private:
    friend class PaletteChangeInfo;
    template <typename> friend class SetDataCommand;
    template <typename> friend class ListInsert;
    void changeInfo(KV::SubItem id, quint16 count);

    MPalettes* m_list;
    Data* m_data;
    KV::SubItem m_id;
    quint16 m_colorCount;
    QByteArray m_record;
    QByteArray m_loaded;
    bool m_fromPaletteFile = false;
    int m_holders = 0;
};
