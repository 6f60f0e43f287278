#pragma once

#include "graphics/mgraphicsrenderer.h"

#include "kv/graphics/spriteprovider.h"

#include <QVector>

// A provider's sprites followed by extra records: what the background editor shows over
// the definition it edits (an element being placed, for example).
class ProxySpriteProvider : public KV::SpriteProvider
{
public:
    // The one instance of the program, made on first use.
    static ProxySpriteProvider& instance();

    // Neither is owned; both may be null.
    void setSources(KV::SpriteProvider* base, QVector<MGraphicsRenderer::SpriteInfo>* extra);

    unsigned count() const override;
    Info& get(unsigned int index) override;
    const Info& get(unsigned int index) const override;

private:
    // The base provider's item below its count, else the extra record after it; the extra
    // vector is detached from its copies, so that the renderer may change the record.
    Info& getInfo(unsigned int index) const;

    KV::SpriteProvider* m_base = nullptr;
    QVector<MGraphicsRenderer::SpriteInfo>* m_extra = nullptr;
};
