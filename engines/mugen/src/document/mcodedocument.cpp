/*
 * Adds block lookup, single-parameter edits, change listeners, version hand-over and quote
 * numbering to the core code document. Insertion and removal of nodes keep groupList in document
 * order, and the lookups, setters and listener registration read that list. Announcements from
 * blocks wait in pendingChanges until docChanged or a zero timer delivers them, so callbacks run
 * after the change that caused them. A version change starts a one-second timer, at whose end the
 * main file passes its version on.
 */
#include "mcodedocument.h"

#include "completion/mautocompleter.h"
#include "completion/mcompletioninserter.h"
#include "document/mcodereformatter.h"
#include "document/mpendingchanges.h"
#include "nodes/mgroup.h"
#include "nodes/msingletongroup.h"
#include "nodes/mvalue.h"
#include "parser/mdescriptorids.h"

#include "kv/code/codenodefile.h"
#include "kv/core/interface.h"
#include "kv/core/progressprovider.h"
#include "kv/core/progressstats.h"
#include "kv/project/project.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QIcon>
#include <QTextCursor>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

using namespace MDescriptorIds;

bool isComment(const QTextBlock& line)
{
    // Only a semicolon in the first column counts; a line with blanks before it ends a run of
    // comments when a block's place is sought.
    return line.text().startsWith(QLatin1Char(';'));
}

// The length of the common prefix of two texts.
int sharedLength(const QString& a, const QString& b)
{
    const int n = qMin(a.size(), b.size());
    int i = 0;
    while (i < n && a.at(i) == b.at(i))
        ++i;
    return i;
}

// The place in the block's value list of a new line with the key text: next to the value
// whose name shares the longest prefix with it, on the side the first difference gives.
int placementIndex(const MGroup* block, const QString& keyText)
{
    // The longest shared prefix wins, and among equals the first value. Without a shared first
    // character the result is 0, the top of the block.
    const QList<KV::ValueCode*>& values = block->values();
    int best = -1;
    int bestShared = 0;
    for (int i = 0; i < values.size(); ++i) {
        const int shared = sharedLength(static_cast<MValue*>(values.at(i))->name(), keyText);
        if (shared > bestShared) {
            best = i;
            bestShared = shared;
        }
    }
    if (best < 0)
        return 0;
    const QString name = static_cast<MValue*>(values.at(best))->name();
    // The size tests come first because they guard the reads at bestShared. A key that is a prefix
    // of the name goes before it, and a name that is a prefix of the key stays ahead. Otherwise
    // the first differing character decides: "velocity" shares three characters with "velset", and
    // as 's' is greater than 'o' it goes before it.
    const bool before = bestShared < name.size() && (bestShared == keyText.size() || name.at(bestShared) > keyText.at(bestShared));
    return before ? best : best + 1;
}

QString valueIconName(quint32 type)
{
    // The ranges below depend on the order in which ValueType declares its constants, so a new
    // constant takes the icon of the first range that encloses it. An empty result makes nodeIcon
    // fall back to the core document's icon.
    if (type == ValueType::Version)
        return QStringLiteral("code_version");
    if (type == ValueType::LocalCoord)
        return QStringLiteral("code_coord");
    if (type >= ValueType::ExpB && type <= ValueType::ExpVecB)
        return QStringLiteral("code_bool");
    if ((type >= ValueType::ExpI && type <= ValueType::ExpVecI) || type == ValueType::ExpKeyword)
        return QStringLiteral("code_int");
    if ((type >= ValueType::Exp && type <= ValueType::IFloat3) || type == ValueType::Exp2Keyword)
        return QStringLiteral("code_float");
    if (type >= ValueType::HitAttr && type <= ValueType::GuardFlags)
        return QStringLiteral("code_flags");
    if (type == ValueType::KeySeq)
        return QStringLiteral("code_cmd");
    if (type == ValueType::UString)
        return QStringLiteral("code_ustring");
    return QString();
}

QString stateIconName(const MGroup* block)
{
    const MValue* type = block->valueFromKeyInt(Key::Type);
    if (!type)
        return QString();
    // Indexed by the distance from Word::A, so the names must follow the order of the ids and
    // cover each one up to Word::U.
    static const char* const names[] = {"st_a", "st_c", "st_l", "st_s", "st_u"};
    const uint id = type->asUInt();
    return id >= Word::A && id <= Word::U ? QLatin1String(names[id - Word::A]) : QString();
}

QString blockIconName(const MGroup* block)
{
    switch (block->key()) {
    case Block::Quotes:
        return QStringLiteral("st_quote");
    case Block::Command:
        return QStringLiteral("st_command");
    case Block::StateDef:
        return stateIconName(block);
    default:
        return QString();
    }
}

QString iconName(const KV::CodeNode* node)
{
    switch (node->type()) {
    case KV::CodeNode::Value:
        return valueIconName(static_cast<const KV::ValueCode*>(node)->valueType());
    case KV::CodeNode::Group:
        return blockIconName(static_cast<const MGroup*>(node));
    case KV::CodeNode::Animation:
        return QStringLiteral("editor_anim");
    default:
        return QString();
    }
}

// The type of a vector value by its elements.
int vectorType(const QList<QVariant>& value)
{
    // The first two elements are read unchecked, so the list must have them. An integer followed
    // by a non-integer gives IFloat3. Otherwise the first element picks the family and the count
    // picks the size: 1, 2, 3 gives Int3, and five floats give FloatVec.
    const int n = value.size();
    if (value.at(0).type() == QVariant::Int) {
        if (value.at(1).type() != QVariant::Int)
            return ValueType::IFloat3;
        return n == 2 ? ValueType::Int2 : n == 3 ? ValueType::Int3 : n == 4 ? ValueType::Int4 : ValueType::IntVec;
    }
    return n == 2 ? ValueType::Float2 : n == 3 ? ValueType::Float3 : n == 4 ? ValueType::Float4 : ValueType::FloatVec;
}

bool sameElements(const QList<QVariant>& value, const QList<QVariant>& defaultValue)
{
    // Only the elements of value are compared, so surplus defaults are ignored: 1, 2 equals a
    // default of 1, 2, 3. A value longer than its default is never equal to it.
    for (int i = 0; i < value.size(); ++i) {
        if (i >= defaultValue.size() || value.at(i) != defaultValue.at(i))
            return false;
    }
    return true;
}

} // namespace

MCodeDocument::MCodeDocument(MCodeFile::FileType kind)
    : KV::CodeDocument(short(kind)), pendingChanges(new MPendingChanges), versionTimer(this)
{
    setParser(MCodeFile::instance());
    connect(&root(), &KV::RootCode::versionChanged, this, &MCodeDocument::versionChanged);
    // Starting a running timer begins its second anew, so a burst of edits ends in a single
    // checkVersion.
    versionTimer.setSingleShot(true);
    versionTimer.setInterval(1000);
    connect(&versionTimer, &QTimer::timeout, this, &MCodeDocument::checkVersion);
    connect(this, &QTextDocument::contentsChanged, this, &MCodeDocument::docChanged);
    connect(this, &QTextDocument::contentsChange, this, &MCodeDocument::docChange);
}

MCodeDocument::~MCodeDocument()
{
    // Listeners hear nothing of the lines that go with the document, and the slots of
    // this part are gone before the text is cleared by the core document's destructor.
    changeRecords.clear();
    disconnect(this, nullptr, this, nullptr);
    disconnect(&root(), nullptr, this, nullptr);
}

// ---- block lookup ----

QList<MGroup*> MCodeDocument::groups(quint32 key) const
{
    QList<MGroup*> found;
    for (int i = groupList.size() - 1; i >= 0; --i) {
        if (groupList.at(i)->key() == key)
            found.append(groupList.at(i));
    }
    return found;
}

MGroup* MCodeDocument::group(quint32 key, const char* lang) const
{
    const KV::Project* owner = project();
    const QByteArray projectLang = !lang && owner
                                       ? owner->option(QStringLiteral("lang"), QString()).toString().toLatin1()
                                       : QByteArray();
    MGroup* plain = nullptr;
    for (int i = groupList.size() - 1; i >= 0; --i) {
        MGroup* block = groupList.at(i);
        if (block->key() != key)
            continue;
        const QByteArray prefix = block->langPrefix().toLatin1();
        // Three characters take in the terminator of a two-letter code, so "en" matches the prefix
        // "en" but not "eng". The project's option is compared in full.
        if (lang ? std::strncmp(prefix.constData(), lang, 3) == 0 : owner && prefix == projectLang)
            return block;
        // Each hit replaces the one found further down, so a loop that runs to its end leaves the
        // first such block in the document.
        if (prefix.isEmpty())
            plain = block;
    }
    return plain;
}

// ---- typed setters ----

void MCodeDocument::setValue(quint32 groupKey, quint32 valueKey, int type, const QVariant& value, bool enabled)
{
    MGroup* block = group(groupKey);
    MValue* node = block ? block->valueFromKeyInt(valueKey) : nullptr;
    // A string is taken as it is, while other types are turned into text with commas between
    // elements. The node may still be null at this point.
    QString text = value.type() == QVariant::String ? value.toString()
                                                    : MValue::asString(node, quint32(type), value, QLatin1Char(','));
    if (node) {
        // A disabled parameter without text has nothing worth keeping, so its line goes; for the
        // same reason no new line is written for one further down.
        if (!enabled && text.isEmpty())
            node->remove(true);
        else if (node->value() != value)
            node->setValue(value);
        else if (node->isEnabled() != enabled)
            node->setEnabled(enabled);
        return;
    }
    if (!enabled && text.isEmpty())
        return;
    // Quoting waits until the tests for empty text are done, since they must see the bare string.
    // A UString is inserted without this step.
    if (type == ValueType::String)
        text = MValue::quoted(text);
    if (block)
        block->insertValue(unsigned(placementIndex(block, MValue::keyToStr(valueKey).toLower())), valueKey, text, enabled);
    else
        insertBlock(groupKey, valueKey, text);
}

void MCodeDocument::insertBlock(quint32 groupKey, quint32 valueKey, const QString& valueText)
{
    const QString word = MValue::keyToStr(groupKey);
    // The closing line break keeps the text that follows the insertion on a line of its own.
    const QString text = QStringLiteral("[%1]\n%2 = %3\n").arg(word, MValue::keyToStr(valueKey), singleLine(valueText));
    QTextCursor at = cursor();
    at.setPosition(blockPosition(word));
    // Behind a last line of comments, on lines of its own.
    const bool atEnd = at.atEnd() && !at.block().text().isEmpty();
    beginChange();
    at.insertText(atEnd ? QLatin1Char('\n') + text : text);
    endChange();
    setCursor(at);
}

int MCodeDocument::blockPosition(const QString& word) const
{
    // The new block goes before the first one whose keyword text compares greater, and behind
    // equal ones. With Data and Info present, Files passes Data and stops at Info. The comparison
    // is case-sensitive, and a greater keyword standing out of order ends the search early.
    const KV::CodeNode* successor = root().next(KV::CodeNode::Group, 0);
    while (successor && MValue::keyToStr(static_cast<const MGroup*>(successor)->key()) <= word)
        successor = successor->next(KV::CodeNode::Group, 0);
    if (successor) {
        QTextBlock line = successor->block();
        // Comment lines directly above the successor are taken as belonging to it, so the new
        // block goes above them and does not part them from it.
        while (line.previous().isValid() && isComment(line.previous()))
            line = line.previous();
        return line.position();
    }
    QTextBlock line = begin();
    while (line.isValid() && isComment(line))
        line = line.next();
    // characterCount() includes the closing paragraph separator, so one less is the last position
    // a cursor can take.
    return line.isValid() ? line.position() : characterCount() - 1;
}

void MCodeDocument::changeIntValue(quint32 groupKey, quint32 valueKey, int value, int defaultValue)
{
    if (value == defaultValue)
        removeValue(groupKey, valueKey);
    else
        setValue(groupKey, valueKey, ValueType::Int, value, true);
}

void MCodeDocument::changeRealValue(quint32 groupKey, quint32 valueKey, double value, double defaultValue)
{
    // A NaN equals nothing, itself included, so it is written out even when the default is NaN
    // too.
    if (value == defaultValue && !std::isnan(value) && !std::isnan(defaultValue))
        removeValue(groupKey, valueKey);
    else
        setValue(groupKey, valueKey, ValueType::Float, value, true);
}

void MCodeDocument::changeStringValue(quint32 groupKey, quint32 valueKey, const QString& value,
                                      const QString& defaultValue)
{
    if (value == defaultValue)
        removeValue(groupKey, valueKey);
    else
        setValue(groupKey, valueKey, ValueType::String, value, true);
}

void MCodeDocument::changeUStringValue(quint32 groupKey, quint32 valueKey, const QString& value,
                                       const QString& defaultValue)
{
    if (value == defaultValue)
        removeValue(groupKey, valueKey);
    else
        setValue(groupKey, valueKey, ValueType::UString, value, true);
}

void MCodeDocument::changePointValue(quint32 groupKey, quint32 valueKey, const QPoint& value,
                                     const QPoint& defaultValue)
{
    if (value == defaultValue)
        removeValue(groupKey, valueKey);
    else
        setValue(groupKey, valueKey, ValueType::Int2, value, true);
}

void MCodeDocument::changeVecValue(quint32 groupKey, quint32 valueKey, const QList<QVariant>& value,
                                   const QList<QVariant>& defaultValue)
{
    if (sameElements(value, defaultValue))
        removeValue(groupKey, valueKey);
    else
        setValue(groupKey, valueKey, vectorType(value), QVariant(value), true);
}

void MCodeDocument::removeValue(quint32 groupKey, quint32 valueKey)
{
    MGroup* block = group(groupKey);
    if (MValue* node = block ? block->valueFromKeyInt(valueKey) : nullptr)
        node->remove(true);
}

// ---- change listeners ----

void MCodeDocument::listenToChanges(const QVector<ChangeItem>& items, const ChangeCallback& callback,
                                    const void* owner)
{
    // Registered before the report, so that changes which a callback makes during it can already
    // reach this listener.
    changeRecords.append({items, callback, owner});
    // Every step reads the live lists again: a callback may edit the document.
    for (int b = 0; b < groupList.size(); ++b) {
        for (int v = 0; v < groupList.at(b)->values().size(); ++v) {
            for (const ChangeItem& item : items) {
                // The cast leaves out blocks that are not single-instance. The indexes are tested
                // for each item because the callback for the item before may have removed the
                // block or some of its values.
                const auto* block = b < groupList.size() ? dynamic_cast<const MSingletonGroup*>(groupList.at(b)) : nullptr;
                if (!block || v >= block->values().size())
                    break;
                const auto* value = static_cast<const MValue*>(block->values().at(v));
                if (item.groupKey == block->key() && item.valueKey == value->key()) {
                    // Must precede the callback, which may edit the document and leave this
                    // pointer dangling.
                    pendingChanges->remember(value);
                    callback(ValueAdded, block, value);
                }
            }
            // The inner loop's condition reads groupList.at(b), so a list that a callback has
            // shortened must be caught before it runs again.
            if (b >= groupList.size())
                return;
        }
    }
}

void MCodeDocument::unlistenToChanges(const void* owner)
{
    // Backwards, so that a removal does not shift the records still to be visited. One owner may
    // have several.
    for (int i = changeRecords.size() - 1; i >= 0; --i) {
        if (changeRecords.at(i).owner == owner)
            changeRecords.remove(i);
    }
}

void MCodeDocument::notifyChange(ChangeReason reason, const MSingletonGroup* group, const MValue* value)
{
    // The queue hears of a removal before the listener test, so the news reaches it even when the
    // listeners of that key have since gone.
    if (reason == ValueRemoved)
        pendingChanges->nodeLeft(value);
    if (!isListened(group->key(), value->key()))
        return;
    // Read before the addition, so that only the announcement that finds the queue empty starts a
    // timer, and a batch costs one timer instead of one per value.
    const bool first = pendingChanges->isEmpty();
    pendingChanges->add(reason, group, value);
    // Edits end with contentsChanged, which delivers; a re-parse without an edit may not.
    if (first)
        QTimer::singleShot(0, this, [this] { deliverChanges(); });
}

bool MCodeDocument::isListened(quint32 groupKey, quint32 valueKey) const
{
    for (const ChangeRecord& record : changeRecords) {
        for (const ChangeItem& item : record.items) {
            if (item.groupKey == groupKey && item.valueKey == valueKey)
                return true;
        }
    }
    return false;
}

void MCodeDocument::deliverChanges()
{
    pendingChanges->deliver(
        [this](ChangeReason reason, const MSingletonGroup* group, const MValue* value) { dispatch(reason, group, value); });
}

void MCodeDocument::dispatch(ChangeReason reason, const MSingletonGroup* group, const MValue* value)
{
    // By index: a callback may unregister listeners.
    for (int r = 0; r < changeRecords.size(); ++r) {
        for (int i = 0; r < changeRecords.size() && i < changeRecords.at(r).items.size(); ++i) {
            const ChangeItem item = changeRecords.at(r).items.at(i);
            if (item.groupKey != group->key() || item.valueKey != value->key())
                continue;
            // Copied because the callback may unregister its own record, which would destroy the
            // function while it runs.
            const ChangeCallback callback = changeRecords.at(r).callback;
            callback(reason, group, value);
        }
    }
}

// ---- core document overrides ----

bool MCodeDocument::fromFile(KV::Archive& archive, const QString& path, unsigned flags, KV::JobStats* stats)
{
    // The type is set ahead of the load so that it is in place while the core document reads the
    // text. The name is lowered first, so "System.DEF" counts as well.
    const QString name = QFileInfo(path).fileName().toLower();
    if (name == QLatin1String("system.def"))
        root().setFileTypeValue(quint32(MCodeFile::MotifFile));
    else if (name == QLatin1String("mugen.cfg"))
        root().setFileTypeValue(quint32(MCodeFile::ConfigFile));
    const bool loaded = KV::CodeDocument::fromFile(archive, path, flags, stats);
    // Only a type that is still unset is filled in, so one given to the constructor or found
    // during the load stays. This holds after a failed load too.
    if (int(root().fileType()) == MCodeFile::NoFile)
        root().setFileTypeValue(quint32(MCodeFile::CharFile));
    return loaded;
}

void MCodeDocument::reformatCode(uint first, uint last, bool indentOnly)
{
    MCodeReformatter(*this).reformat(first, last, indentOnly);
}

QIcon MCodeDocument::nodeIcon(const KV::CodeNode* node) const
{
    KV::Interface* ui = KV::Interface::instance();
    // Without a user interface or a node the name stays empty, and the core document's icon is
    // used, as it is for nodes that have no icon name here.
    const QString name = ui && node ? iconName(node) : QString();
    return name.isEmpty() ? KV::CodeDocument::nodeIcon(node) : ui->icon(name);
}

void MCodeDocument::insertChild(KV::CodeNode* node, uint index)
{
    // The core insertion comes first, because the walk to the block above needs the node linked
    // among its neighbours.
    KV::CodeDocument::insertChild(node, index);
    if (node->type() != KV::CodeNode::Group)
        return;
    // The nearest block above that is listed itself (sub-blocks are not), so that the list
    // keeps document order.
    const KV::CodeNode* above = node->previous(KV::CodeNode::Group, 0);
    while (above && above->parent() != &root())
        above = above->previous(KV::CodeNode::Group, 0);
    // Blocks mostly arrive in line order, so the one above is searched from the end.
    const int at = above ? groupList.lastIndexOf(static_cast<MGroup*>(const_cast<KV::CodeNode*>(above))) : -1;
    // With no block above, the index is -1 and the new block goes to the front; with one at index
    // 2 it is inserted at 3.
    groupList.insert(at + 1, static_cast<MGroup*>(node));
}

void MCodeDocument::removeChild(KV::CodeNode* node)
{
    KV::CodeDocument::removeChild(node);
    // A node enters the root once. It may be half destroyed already, so it is compared as
    // a node, never cast to a block.
    const auto at = std::find_if(groupList.begin(), groupList.end(),
                                 [node](const MGroup* group) { return static_cast<const KV::CodeNode*>(group) == node; });
    if (at != groupList.end())
        groupList.erase(at);
    // Called for nodes of every type, not just blocks, because a waiting announcement may still
    // point to a value that is leaving.
    pendingChanges->nodeLeft(node);
}

void MCodeDocument::deleteThis()
{
    delete this;
}

// ---- completion ----

const MCodeFile& MCodeDocument::engineParser() const
{
    // The cast also gives null for a document without a parser, so the returned reference is bound
    // to the shared parser in that case.
    const auto* own = dynamic_cast<const MCodeFile*>(parser());
    return own ? *own : *MCodeFile::instance();
}

bool MCodeDocument::autoComplete(QTextCursor& cursor, QCompleter* completer, int key, QString& prefix)
{
    return MAutoCompleter(*this, cursor, key).run(completer, prefix);
}

bool MCodeDocument::insertCompletion(KV::CodeEditor* editor, QTextCursor cursor, const QString& text)
{
    return MCompletionInserter(*this).insert(editor, cursor, text);
}

void MCodeDocument::autoCompleteDone()
{
    // Only the mode is cleared; the columns keep the values of the last request.
    completionMode = NoCompletion;
}

void MCodeDocument::insertGroupParams(const QString& name, QTextCursor cursor)
{
    MCompletionInserter(*this).insertGroupParams(name, cursor);
}

// ---- slots ----

void MCodeDocument::versionChanged()
{
    // Stopped first, so that a run already waiting is cancelled when the project has no second
    // file to receive the version.
    versionTimer.stop();
    const KV::Project* owner = project();
    if (owner && owner->fileCount() > 1)
        versionTimer.start();
}

KV::CodeDocument* MCodeDocument::documentOf(KV::ProjectFile* file)
{
    if (auto* view = dynamic_cast<KV::CodeNodeFile*>(file))
        return view->document();
    return dynamic_cast<KV::CodeDocument*>(file);
}

void MCodeDocument::checkVersion()
{
    KV::Project* owner = project();
    // Checked when the timer ends and not when it starts, since the project or its main file may
    // have changed in between. Files other than the main one pass nothing on.
    if (!owner || owner->mainFile() != static_cast<KV::ProjectFile*>(this))
        return;
    // A list of its own, so that the loop is not disturbed if the project's files change while the
    // others take over the version.
    const QList<KV::ProjectFile*> files = owner->files();
    KV::Interface* ui = KV::Interface::instance();
    KV::ProgressProvider* progress = ui ? ui->progressProvider() : nullptr;
    KV::ProgressStats* job = progress
                                 ? progress->create(QCoreApplication::translate("MCodeDocument", "Reparsing... please wait!"), false)
                                 : nullptr;
    if (job)
        job->setMaximum(unsigned(files.size()));
    for (KV::ProjectFile* file : files) {
        KV::CodeDocument* other = documentOf(file);
        if (other && other != this)
            other->setVersion(root().version());
        // Skipped files count as well, since the maximum is the number of all files. The job is
        // missing when there is no interface or progress provider, and the work is done without
        // it.
        if (job)
            job->incrementValue();
    }
    if (ui)
        ui->refreshCurrentEditor();
}

void MCodeDocument::docChanged()
{
    // An edit during the wait puts the hand-over off by a full second. An idle timer is not
    // started here, as only a version change does that.
    if (versionTimer.isActive())
        versionTimer.start();
    // The edit's lines are parsed by now, and the edit is over.
    deliverChanges();
}

void MCodeDocument::docChange(int position, int, int charsAdded)
{
    // The reported count can reach past the last cursor position, for which setPosition would
    // fail, so the end is cut to it.
    const int end = qMin(position + charsAdded, characterCount() - 1);
    // Only added text that starts with a quote is looked at; the first character tells,
    // without a copy of the text.
    if (position >= 0 && end >= position && (end - position < 3 || characterAt(position) != QLatin1Char('"')))
        return;
    QTextCursor added = cursor();
    added.setPosition(position);
    added.setPosition(end, QTextCursor::KeepAnchor);
    const QString text = added.selectedText();
    if (text.size() < 3 || !text.startsWith(QLatin1Char('"')))
        return;
    // QTextCursor::selectedText() gives line breaks as the paragraph separator U+2029 instead of a
    // newline.
    const QChar separator = text.contains(QLatin1Char('\n')) ? QLatin1Char('\n') : QChar(0x2029);
    const QStringList lines = text.split(separator);
    pastedLineCount = lines.size();
    // One line without a leading quote, an empty one included, leaves the whole paste as it is.
    for (const QString& line : lines) {
        if (!line.startsWith(QLatin1Char('"')))
            return;
    }
    // Walks up to the nearest line that has a node and asks whether the block before that node is
    // a Quotes block. A header line met first ends the walk, so lines pasted directly below a
    // header are not numbered.
    for (QTextBlock line = findBlock(position); line.isValid(); line = line.previous()) {
        if (line.text().startsWith(QLatin1Char('[')))
            return;
        const KV::CodeNode* node = nodeInBlock(line);
        if (!node)
            continue;
        const KV::CodeNode* block = node->previous(KV::CodeNode::Group, 0);
        if (!block || static_cast<const MGroup*>(block)->key() != Block::Quotes)
            return;
        lastVictoryIndex = 0;
        // The highest index is taken and not the number of values, so gaps cause no duplicates:
        // after victory1 and victory4 the next is victory5.
        for (const KV::ValueCode* value : static_cast<const MGroup*>(block)->values())
            lastVictoryIndex = qMax(lastVictoryIndex, int(static_cast<const MValue*>(value)->index()));
        pastedBlock = findBlock(position);
        // This slot runs inside the edit's own signal, so the further edit waits for the event
        // loop. The block and the line count are kept in members until then.
        QTimer::singleShot(0, this, &MCodeDocument::insertVictory);
        return;
    }
}

void MCodeDocument::insertVictory()
{
    beginChange();
    QTextBlock line = pastedBlock;
    for (int i = 0; i < pastedLineCount && line.isValid(); ++i, line = line.next()) {
        // A line that has a node by now is left alone and uses up no number. With a last index of
        // 4 and three lines without nodes, the lines become victory5 to victory7.
        if (nodeInBlock(line))
            continue;
        QTextCursor at(line);
        insertOnCursor(QStringLiteral("victory%1 = ").arg(++lastVictoryIndex), at);
    }
    endChange();
}
