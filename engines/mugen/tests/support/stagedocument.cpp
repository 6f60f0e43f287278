/*
 * Reads a definition text into an EngineDocument and describes the parsed blocks as plain lines
 * that a test can compare. The lookups walk the document's nodes anew at each call, so they show
 * its present state. lists() describes the live document, and freshLists() parses the same text in
 * a second one; when the two differ after an edit, the live structure has drifted from its text.
 */
#include "support/stagedocument.h"

#include "background/mbackground.h"
#include "background/mbackgroundcontroller.h"
#include "background/mbackgroundcontrollerdef.h"
#include "background/mbackgrounddef.h"

#include "kv/archive/filesystemarchive.h"
#include "support/kvtest.h"

#include <QTextBlock>
#include <QTextCursor>

namespace StageTest {
namespace {

// QPointF(0.5, 2) gives "0.5,2".
QString pointText(QPointF p)
{
    return QStringLiteral("%1,%2").arg(p.x()).arg(p.y());
}

QString settingsText(const MBackground* element)
{
    const MBackground::Settings& s = element->settings();
    const QRect w = s.window;
    // Each arg() fills the lowest marker still open, so the calls below must keep the order of the
    // numbers; a new setting needs its marker and its call at the same place in both.
    return QStringLiteral("%1 type %2 spr %3,%4 act %5 id %6 link %7 layer %8 start %9 delta %10 tile %11 "
                          "spacing %12 mask %13 trans %14 alpha %15 vel %16 sin %17,%18,%19/%20,%21,%22 "
                          "scale %23 %24 zoom %25 window %26 %27,%28,%29,%30 wdelta %31 parallax %32 %33 y %34 %35")
        .arg(element->name())
        .arg(s.type)
        .arg(s.spriteItem.group)
        .arg(s.spriteItem.number)
        .arg(s.animationNo)
        .arg(s.id)
        .arg(s.positionLink)
        .arg(s.layerNo)
        .arg(pointText(s.start), pointText(s.delta), pointText(s.tile), pointText(s.tileSpacing))
        .arg(s.mask)
        .arg(s.blendType)
        .arg(pointText(s.alpha), pointText(s.velocity))
        .arg(s.sinX.amplitude)
        .arg(s.sinX.period)
        .arg(s.sinX.offset)
        .arg(s.sinY.amplitude)
        .arg(s.sinY.period)
        .arg(s.sinY.offset)
        .arg(pointText(s.scaleStart), pointText(s.scaleDelta))
        .arg(s.zoomDelta)
        .arg(s.windowMode)
        .arg(w.left())
        .arg(w.top())
        .arg(w.right())
        .arg(w.bottom())
        .arg(pointText(s.windowDelta))
        .arg(s.parallaxMode)
        .arg(pointText(s.parallax))
        .arg(s.yScaleStart)
        .arg(s.yScaleDelta);
}

// The integer and the three floats are printed whatever the controller's type is, so a change in a
// value that the type has no use for shows up as well.
QString settingsText(const MBackgroundController* controller)
{
    const MBackgroundController::Settings& s = controller->settings();
    return QStringLiteral("%1 type %2 time %3,%4,%5 int %6 float %7,%8,%9")
        .arg(controller->name())
        .arg(s.type)
        .arg(s.startTime)
        .arg(s.endTime)
        .arg(s.loopTime)
        .arg(s.intValue)
        .arg(s.floatValue[0])
        .arg(s.floatValue[1])
        .arg(s.floatValue[2]);
}

// The block headers of one class, in line order.
template <class Group>
QList<Group*> groupsOf(const KV::CodeDocument& document)
{
    QList<Group*> out;
    // The walk starts behind the root, so the root itself is not a candidate. The node type sorts
    // out plain lines before the cast picks the wanted class. The list holds the document's own
    // nodes, not copies, and they are not the caller's to delete.
    for (KV::CodeNode* n = document.root().next(); n; n = n->next()) {
        if (auto* group = n->type() == KV::CodeNode::Group ? dynamic_cast<Group*>(n) : nullptr)
            out << group;
    }
    return out;
}

} // namespace

StageDocument::StageDocument(const QString& text, quint32 version, int fileType)
    : m_document(new EngineDocument(fileType))
{
    // The version goes in before the text, so that the text is parsed under it. With an empty text
    // the document stays unfilled, ready for load() or setText().
    m_document->setVersion(version);
    if (!text.isEmpty())
        setText(text);
}

StageDocument::~StageDocument()
{
    // References from document() and nodes from the lookups must not be used after this.
    m_document->release();
}

bool StageDocument::load(const QString& fixture)
{
    return m_document->fromFile(*KV::FileSystemArchive::instance(), KVTest::fixturePath(fixture), 0, nullptr);
}

void StageDocument::setText(const QString& text)
{
    m_document->fromString(text);
}

QString StageDocument::text() const
{
    return m_document->toPlainText();
}

QList<MBackgroundDef*> StageDocument::definitions() const
{
    return groupsOf<MBackgroundDef>(*m_document);
}

QList<MBackground*> StageDocument::elements() const
{
    return groupsOf<MBackground>(*m_document);
}

QList<MBackgroundControllerDef*> StageDocument::controllerDefinitions() const
{
    return groupsOf<MBackgroundControllerDef>(*m_document);
}

MBackgroundController* StageDocument::controller(const QString& name) const
{
    // Names need not be unique: the controller nearest the top of the text wins, and null means
    // that none has the name.
    for (MBackgroundController* controller : groupsOf<MBackgroundController>(*m_document)) {
        if (controller->name() == name)
            return controller;
    }
    return nullptr;
}

MBackground* StageDocument::element(const QString& name) const
{
    for (MBackground* element : elements()) {
        if (element->name() == name)
            return element;
    }
    return nullptr;
}

QStringList StageDocument::lists() const
{
    QStringList out;
    // These lines come from the definitions' own member lists, for example "BG: sky, floor", and
    // so show both membership and order.
    for (const MBackgroundDef* definition : definitions()) {
        QStringList names;
        for (const MBackground* element : definition->elements())
            names << element->name();
        out << definition->displayName() + QStringLiteral(": ") + names.join(QStringLiteral(", "));
    }
    // The elements come from the walk over the nodes, not from the definitions, so one that has
    // lost its definition is still listed, marked " (alone)".
    for (const MBackground* element : elements())
        out << settingsText(element) + (element->definition() ? QString() : QStringLiteral(" (alone)"));
    for (const MBackgroundControllerDef* definition : controllerDefinitions()) {
        QStringList names;
        for (const MBackgroundController* controller : definition->controllers())
            names << controller->name();
        QStringList ids;
        // The whole id array is printed, unused places included, so a stale id left in one of them
        // makes the lines differ.
        for (int i = 0; i < MBackgroundControllerDef::IdCount; ++i)
            ids << QString::number(definition->ids()[i]);
        out << QStringLiteral("%1 [%2] loop %3: %4")
                   .arg(definition->displayName(), ids.join(QLatin1Char(',')))
                   .arg(definition->loopTime())
                   .arg(names.join(QStringLiteral(", ")));
    }
    // The same walk and mark as for the elements: a controller outside a definition is listed too.
    for (const MBackgroundController* controller : groupsOf<MBackgroundController>(*m_document))
        out << settingsText(controller) + (controller->definition() ? QString() : QStringLiteral(" (alone)"));
    return out;
}

QStringList StageDocument::freshLists() const
{
    // The text does not carry the version and file type given to the constructor, so they are
    // taken from the live root; otherwise the two reads could differ for that reason alone. The
    // result is plain strings and outlives the temporary document.
    StageDocument fresh(QString(), m_document->root().version(), m_document->root().fileType());
    fresh.setText(text());
    return fresh.lists();
}

void deleteLine(StageDocument& stage, int line)
{
    const QTextBlock block = stage.document().findBlockByNumber(line);
    QTextCursor cursor(&stage.document());
    cursor.setPosition(block.position());
    // A block's length counts its line break: "ab" at position 10 has length 3, so 10 to 13 is
    // selected and the next line moves up. The line must have another one after it, as the end of
    // the last block is no valid cursor position.
    cursor.setPosition(block.position() + block.length(), QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
}

std::string joined(const QStringList& lines)
{
    // As one std::string the lists are printed readably by a failed gtest comparison, a line for
    // each entry.
    return lines.join(QLatin1Char('\n')).toStdString();
}

} // namespace StageTest
