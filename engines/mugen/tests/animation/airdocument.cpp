/*
 * Wraps an engine document and its animation list so that AIR text can be parsed, edited through
 * the nodes and read back. The helpers flatten nodes into strings, which lets plain equality
 * compare two trees. tree() shows the nodes as the edits left them, while freshTree() parses the
 * current text anew, so a difference between them means that text and nodes have drifted apart.
 */
#include "animation/airdocument.h"

#include "animation/mclsnlist.h"
#include "animation/mframe.h"

#include "kv/archive/filesystemarchive.h"
#include "kv/code/animationcode.h"
#include "support/kvtest.h"

namespace AirTest {
namespace {

QString boxesText(const KV::ContactBoxesCode* list)
{
    QStringList rects;
    // A missing list counts as zero boxes and gives an empty string.
    for (unsigned i = 0, n = list ? list->count() : 0; i < n; ++i) {
        const QRect r = list->at(i)->rect();
        rects << QStringLiteral("%1 %2 %3 %4").arg(r.left()).arg(r.top()).arg(r.right()).arg(r.bottom());
    }
    return rects.join(QLatin1Char('/'));
}

// Writes the properties, then the number of each extra property that is set, then the lists that
// exist. A default list is marked with d: Clsn2Default with the box 1, 2, 3, 4 gives C2d[1 2 3 4].
QString frameText(const MFrame* frame)
{
    QString out = MFrame::text(frame->properties());
    for (unsigned type = 0; type <= MFrame::InterpolateAngle; ++type) {
        if (frame->checkExtraProperty(MFrame::ExtraPropertyType(type)))
            out += QStringLiteral(" +%1").arg(type);
    }
    for (unsigned kind : {1u, 2u}) {
        const auto* list = static_cast<const MCLSNList*>(frame->contactBoxes(KV::ContactBoxCode::BoxType(kind)));
        if (list)
            out += QStringLiteral(" C%1%2[%3]").arg(kind).arg(list->isDefault() ? "d" : "").arg(boxesText(list));
    }
    return out;
}

} // namespace

AirDocument::AirDocument(const QString& text, quint32 version)
    : m_document(new EngineDocument(8)), m_animations(new MAnimations(m_document))
{
    // Version and list must be in place before the text goes in, since the parse depends on both.
    m_document->setVersion(version);
    m_document->registerNodeFile(m_animations, KV::CodeNode::Animation, 0);
    if (!text.isEmpty())
        setText(text);
}

AirDocument::~AirDocument()
{
    // The list goes before the document it was built on.
    m_animations->release();
    m_document->release();
}

bool AirDocument::load(const QString& fixture)
{
    return m_document->fromFile(*KV::FileSystemArchive::instance(), KVTest::fixturePath(fixture), 0, nullptr);
}

void AirDocument::setText(const QString& text)
{
    m_document->fromString(text);
}

QString AirDocument::text() const
{
    return m_document->toPlainText();
}

MFrame* AirDocument::frame(unsigned animation, unsigned row) const
{
    KV::AnimationCode* a = m_animations->at(animation);
    return a ? static_cast<MFrame*>(a->frameAt(row)) : nullptr;
}

QStringList AirDocument::tree() const
{
    // The qualifier is needed: the member tree() hides the free function here.
    return AirTest::tree(*m_animations);
}

QStringList tree(const MAnimations& animations)
{
    QStringList out;
    for (unsigned i = 0; i < animations.count(); ++i) {
        const KV::AnimationCode* a = animations.at(i);
        QStringList frames;
        for (unsigned f = 0; f < a->frameCount(); ++f)
            frames << frameText(static_cast<const MFrame*>(a->frameAt(f)));
        // Both arguments go in with one call, so a % sequence in a display name is not taken for a
        // placeholder.
        out << QStringLiteral("%1 | %2").arg(a->displayName(), frames.join(QStringLiteral(" | ")));
    }
    return out;
}

QStringList freshTree(const AirDocument& document)
{
    // Takes over the version too, since it decides whether box depths count.
    AirDocument fresh(QString(), document.animations().document()->root().version());
    fresh.setText(document.text());
    return tree(fresh.animations());
}

QStringList effectiveBoxes(const MAnimations& animations)
{
    QStringList out;
    for (unsigned i = 0; i < animations.count(); ++i) {
        const KV::AnimationCode* a = animations.at(i);
        // Starts empty for each animation, so a default list does not carry into the next one.
        // With a default A, a frame without boxes, an own list B and again a frame without boxes,
        // the result is A, A, B, A: an own list leaves the default in force.
        QString inForce[2];
        QStringList frames;
        for (unsigned f = 0; f < a->frameCount(); ++f) {
            const auto* frame = static_cast<const MFrame*>(a->frameAt(f));
            QString shown;
            for (unsigned kind : {1u, 2u}) {
                const MCLSNList* own = frame->listAbove(kind, false);
                const MCLSNList* fallback = frame->listAbove(kind, true);
                if (fallback)
                    inForce[kind - 1] = boxesText(fallback);
                shown += QStringLiteral(" C%1[%2]").arg(kind).arg(own ? boxesText(own) : inForce[kind - 1]);
            }
            frames << shown;
        }
        out << QStringLiteral("%1:%2").arg(a->displayName(), frames.join(QLatin1Char('|')));
    }
    return out;
}

} // namespace AirTest
