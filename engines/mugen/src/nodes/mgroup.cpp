/*
 * Gives a block its parameter lines, its header text and the parameter set that describes it. The
 * block's key selects the set: a type line that comes or goes makes retype() work out the key
 * again, a new key drops the cached set, and info() then looks one up in the parser's tables or
 * the built-in sets. Edits to lines and headers are text changes of the document, so values are
 * fetched afresh after them, and valueChanged() takes over a header's new name and number.
 */
#include "mgroup.h"

#include "background/mbg.h"
#include "nodes/mvalue.h"
#include "parser/bgctrldefgroup.h"
#include "parser/bgctrlgroup.h"
#include "parser/bgdefgroup.h"
#include "parser/bggroup.h"
#include "parser/filesgroup.h"
#include "parser/infogroup.h"
#include "parser/mcodefile.h"
#include "parser/mdescriptorids.h"
#include "parser/mparaminfo.h"
#include "parser/scenedefgroup.h"

#include "kv/code/codedocument.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <typeinfo>

namespace {

using namespace MDescriptorIds;

MCodeFile* registry()
{
    return MCodeFile::instance();
}

// What make derives from a set, kept per set. The set's own map is held too, so that a
// set freed and another made at its address, or a set whose parameters changed, is not
// mistaken for it.
template <typename Derived, typename Make>
const Derived& derivedOf(const MGroupInfo* set, Make make)
{
    struct Entry
    {
        QMap<uint, MParamInfo*> source;
        Derived derived;
        // Tells a new entry from a filled one: its empty map could otherwise count as shared with
        // the map of a set without parameters.
        bool made = false;
    };
    // There is one table per derivation, as each lambda makes its own instance of this function.
    // The map's elements stay in place when others are added, so references handed out stay valid,
    // though a changed set is derived anew into the same object.
    static std::map<const MGroupInfo*, Entry> entries;
    Entry& entry = entries[set];
    if (!entry.made || !entry.source.isSharedWith(set->params)) {
        entry.source = set->params;
        entry.derived = make(*set);
        entry.made = true;
    }
    return entry.derived;
}

// A state controller's set with the parameters every controller takes.
const MGroupInfo* withControllerParams(const MGroupInfo* set)
{
    return &derivedOf<MGroupInfo>(set, [](const MGroupInfo& source) {
        MGroupInfo extended = source;
        const std::pair<uint, MParamInfo*> common[] = {
            {Key::TriggerAll, &MParamInfo::expParam},
            {Key::TriggerN, &MParamInfo::expParam},
            {Key::IgnoreHitPause, &MParamInfo::expParam},
            {Key::Persistent, &MParamInfo::expParam},
            {Key::Type, &MParamInfo::typeParam},
        };
        for (const auto& param : common) {
            // The set's own entry for such a parameter wins over the common one.
            if (!extended.params.contains(param.first))
                extended.params.insert(param.first, param.second);
        }
        return extended;
    });
}

// The ids of a set's required parameters, in id order, so that a block's lines do not walk
// every parameter of its set each.
const QVector<quint32>& requiredOf(const MGroupInfo* set)
{
    return derivedOf<QVector<quint32>>(set, [](const MGroupInfo& source) {
        QVector<quint32> ids;
        for (auto it = source.params.cbegin(); it != source.params.cend(); ++it) {
            if (it.value()->required)
                ids.append(it.key());
        }
        return ids;
    });
}

const MGroupInfo* infoSet(int kind)
{
    // Indexed by the file kind itself, so the order must match the enum values from CharFile to
    // MotifFile; builtinSet() checks the range before it calls.
    static const InfoGroup sets[] = {InfoGroup(MCodeFile::CharFile), InfoGroup(MCodeFile::StageFile),
                                     InfoGroup(MCodeFile::StoryboardFile),
                                     InfoGroup(MCodeFile::MotifFile)};
    return &sets[kind];
}

const MGroupInfo* filesSet(int kind)
{
    static const FilesGroup sets[] = {FilesGroup(MCodeFile::CharFile), FilesGroup(MCodeFile::MotifFile),
                                      FilesGroup(MCodeFile::FightFile)};
    // A kind that is neither of the first two gets the last set; builtinSet() lets only FightFile
    // through as the third.
    return &sets[kind == MCodeFile::CharFile ? 0 : kind == MCodeFile::MotifFile ? 1 : 2];
}

const MGroupInfo* controllerSet(quint32 number)
{
    static const BGCtrlDefGroup definition;
    static const BGCtrlGroup sets[] = {BGCtrlGroup(BGCtrlGroup::ValueType),
                                       BGCtrlGroup(BGCtrlGroup::PositionType),
                                       BGCtrlGroup(BGCtrlGroup::SineType)};
    if (number == numberOf(Block::BGCtrlDef))
        return &definition;
    if (number == Controller::Anim || number == Controller::Visible || number == Controller::Enable)
        return &sets[0];
    // Relies on the numbering: whatever lies between VelSet and PosAdd is taken for a position
    // controller.
    if (number >= Controller::VelSet && number <= Controller::PosAdd)
        return &sets[1];
    if (number == Controller::SinX || number == Controller::SinY)
        return &sets[2];
    return nullptr;
}

const MGroupInfo* backgroundSet(quint32 number, quint32 version)
{
    static const BGDefGroup definition;
    static const BGGroup sets[2][4] = {
        {BGGroup(Element::Anim, MCodeFile::DOSBeta), BGGroup(Element::Normal, MCodeFile::DOSBeta),
         BGGroup(Element::Parallax, MCodeFile::DOSBeta), BGGroup(Element::Dummy, MCodeFile::DOSBeta)},
        {BGGroup(Element::Anim, MCodeFile::Version10), BGGroup(Element::Normal, MCodeFile::Version10),
         BGGroup(Element::Parallax, MCodeFile::Version10), BGGroup(Element::Dummy, MCodeFile::Version10)},
    };
    if (number == numberOf(Block::BGDef))
        return &definition;
    // The distance from Anim is the column, so the elements must be numbered in the order of the
    // tables: Normal, one after Anim, is column 1. A version from 0x02000000 on takes the second
    // row.
    if (number >= Element::Anim && number <= Element::Dummy)
        return &sets[version >= 0x02000000 ? 1 : 0][number - Element::Anim];
    return nullptr;
}

// The built-in set of a block the descriptor does not describe.
const MGroupInfo* builtinSet(int kind, quint32 key, quint32 version)
{
    if (kind >= MCodeFile::CharFile && kind <= MCodeFile::MotifFile && key == Block::Info)
        return infoSet(kind);
    if (key == Block::Files && (kind == MCodeFile::CharFile || kind == MCodeFile::MotifFile
                      || kind == MCodeFile::FightFile))
        return filesSet(kind);
    if (kind == MCodeFile::StoryboardFile && key == Block::SceneDef) {
        static const SceneDefGroup sceneDef;
        return &sceneDef;
    }
    if (kind != MCodeFile::StageFile && kind != MCodeFile::StoryboardFile
        && kind != MCodeFile::MotifFile)
        return nullptr;
    // A key that carries both class bits counts as a controller.
    if (key & Class::BGCtrl)
        return controllerSet(numberOf(key));
    if (key & Class::BG)
        return backgroundSet(numberOf(key), version);
    return nullptr;
}

// Header words of background blocks end in these; the rest is the screen's prefix and "BG".
const char* const bgSuffixes[] = {"CtrlDef", "Ctrl", "Def"};

QString bgHeaderWord(const QString& kept, quint32 key)
{
    QString word = kept;
    for (const char* suffix : bgSuffixes) {
        // Only the first suffix that fits is cut, so CtrlDef has to stand before Def in the table.
        // "TitleBGCtrlDef" becomes "TitleBG", and a controller key then makes it "TitleBGCtrl";
        // with Def cut first, "TitleBGCtrl" would be left and get a second "BG".
        if (word.endsWith(QLatin1String(suffix), Qt::CaseInsensitive)) {
            word.chop(int(qstrlen(suffix)));
            break;
        }
    }
    // An empty kept word ends up as plain "BG" here.
    if (!word.endsWith(QLatin1String("BG"), Qt::CaseInsensitive))
        word += QLatin1String("BG");
    const quint32 number = numberOf(key);
    if (classOf(key) == Class::BGCtrl)
        return word + QLatin1String(number == numberOf(Block::BGCtrlDef) ? "CtrlDef" : "Ctrl");
    return word + QLatin1String(number == numberOf(Block::BGDef) ? "Def" : "");
}

} // namespace

MGroup::MGroup(const QTextBlock& block, KV::CodeNode* preceding, quint32 key, const char* langPrefix,
               quint32 headerForm, int number, const QString& name)
    : KV::GroupCode(block, preceding, key), m_headerKey(key), m_headerForm(headerForm), m_number(number),
      m_name(name)
{
    std::memset(m_langPrefix, 0, sizeof m_langPrefix);
    // At most two characters, and none past the terminator of a shorter code.
    for (int i = 0; langPrefix && i < 2 && langPrefix[i]; ++i)
        m_langPrefix[i] = langPrefix[i];
    // A header typed inside a block took the lines below it, type lines included.
    retype();
}

MGroup::~MGroup() = default;

QString MGroup::langPrefix() const
{
    return QString::fromLatin1(m_langPrefix);
}

int MGroup::firstLine() const
{
    // A header whose line is already gone answers as the core does, by the nodes after it.
    return block().isValid() ? MNamedGroup::line(this) : KV::GroupCode::firstLine();
}

MValue* MGroup::findLast(std::initializer_list<quint32> keys) const
{
    const QList<KV::ValueCode*>& list = values();
    // The position in the block decides, not the order of the keys: for lines A, B, A and the keys
    // A and B, the third line is the answer.
    for (int i = list.size() - 1; i >= 0; --i) {
        auto* value = static_cast<MValue*>(list.at(i));
        for (quint32 key : keys) {
            if (value->key() == key)
                return value;
        }
    }
    return nullptr;
}

MValue* MGroup::valueFromKeyInt(quint32 key) const
{
    return findLast({key});
}

MValue* MGroup::valueFromKeyInt(quint32 key1, quint32 key2) const
{
    return findLast({key1, key2});
}

MValue* MGroup::valueFromKeyInt(quint32 key1, quint32 key2, quint32 key3) const
{
    return findLast({key1, key2, key3});
}

void MGroup::removeValue(quint32 key, bool keepLast)
{
    removeLines([key](quint32 k) { return k == key; }, keepLast);
}

void MGroup::removeValues(std::initializer_list<quint32> keys)
{
    const QVector<quint32> list(keys);
    removeLines([&list](quint32 k) { return list.contains(k); }, false);
}

void MGroup::removeLines(const std::function<bool(quint32)>& matches, bool keepLast)
{
    KV::CodeDocument* doc = document();
    if (!doc)
        return;
    const auto lastMatch = [&](int skip, int* count) -> MValue* {
        MValue* found = nullptr;
        const QList<KV::ValueCode*>& list = values();
        for (int i = list.size() - 1; i >= 0; --i) {
            auto* value = static_cast<MValue*>(list.at(i));
            // The skip count goes down only on matching lines, because the key is tested first.
            // With matches at rows 1, 4 and 6 and a skip of 1, row 6 is passed over, row 4 is
            // found and the count is 2.
            if (!matches(value->key()) || skip-- > 0)
                continue;
            if (!found)
                found = value;
            if (count)
                ++*count;
        }
        return found;
    };
    // Every deletion re-parses and may replace nodes, so each line is looked up afresh
    // (from the end, the line in force kept first); at most as many as matched at first.
    int count = 0;
    lastMatch(keepLast ? 1 : 0, &count);
    if (count == 0)
        return;
    // Inside a change that is already running, the deletions join it; only a change opened here is
    // closed here.
    const bool open = !doc->isCodeBeingChanged();
    if (open)
        doc->beginChange();
    for (; count > 0; --count) {
        if (MValue* value = lastMatch(keepLast ? 1 : 0, nullptr))
            value->remove(true);
    }
    if (open)
        doc->endChange();
}

namespace {

QString valueLine(const QString& key, const QString& value, bool enabled)
{
    // A disabled line is the same text behind a semicolon: key "time" and value "5" give ";time =
    // 5". The three parts are filled in by one call, so a "%2" inside the key is not replaced by
    // the value.
    return singleLine(QStringLiteral("%1%2 = %3").arg(enabled ? QString() : QStringLiteral(";"), key, value));
}

} // namespace

KV::ValueCode* MGroup::insertValue(unsigned int index, const QString& key, const QString& value,
                                   bool enabled)
{
    // Covers a block without values too, where index 0 is already past the end.
    if (index >= unsigned(values().size()))
        return addValue(key, value, enabled);
    if (KV::CodeDocument* doc = document())
        doc->insertBefore(values().at(int(index)), valueLine(key, value, enabled), false);
    // The value list, not the children: a definition's children are its sub-blocks.
    return values().value(int(index));
}

KV::ValueCode* MGroup::addValue(const QString& key, const QString& value, bool enabled)
{
    KV::CodeDocument* doc = document();
    if (!doc)
        return nullptr;
    // Right under the header when there is no value: a definition's range holds its
    // sub-blocks.
    if (values().isEmpty())
        doc->insertAfter(this, valueLine(key, value, enabled), true);
    else
        doc->insertAfter(values().last(), valueLine(key, value, enabled), false);
    // Read back after the edit, as the node for the new line comes from the re-parse and not from
    // this method.
    return values().isEmpty() ? nullptr : values().last();
}

KV::ValueCode* MGroup::insertValue(unsigned int index, quint32 key, const QString& value, bool enabled)
{
    return insertValue(index, MValue::keyToStr(key), value, enabled);
}

KV::ValueCode* MGroup::addValue(quint32 key, const QString& value, bool enabled)
{
    return addValue(MValue::keyToStr(key), value, enabled);
}

QStringList MGroup::propertyNames() const
{
    QStringList names = KV::NamedCode::propertyNames();
    // Uses the set only if info() has already fetched it; until then the list holds just the base
    // class's names.
    if (const MGroupInfo* set = answer(m_info)) {
        for (auto it = set->params.constBegin(); it != set->params.constEnd(); ++it)
            names.append(MValue::keyToStr(it.key()));
    }
    return names;
}

QVariant MGroup::property(const QString& name) const
{
    const QVariant own = KV::NamedCode::property(name);
    // A property of the base class hides a parameter of the same name. Parameters are searched
    // only while a set is cached.
    if (!own.isNull() || !m_info)
        return own;
    const quint32 key = registry()->registeredKeyInt(name);
    if (key == MValue::InvalidKeyInt)
        return own;
    const MValue* value = valueFromKeyInt(key);
    return value ? value->value() : own;
}

void MGroup::setProperty(const QString& name, const QVariant& value)
{
    KV::NamedCode::setProperty(name, value);
    const QStringList own = KV::NamedCode::propertyNames();
    // The base class has had the value by now; a name it owns stops here and does not touch a
    // parameter line.
    if (!m_info || own.contains(name))
        return;
    const quint32 key = registry()->registeredKeyInt(name);
    if (key == MValue::InvalidKeyInt)
        return;
    // Rewrites the last line with that key and adds none when the block has no such line.
    if (MValue* line = valueFromKeyInt(key))
        line->setValue(value);
}

QString MGroup::name() const
{
    QString text;
    // KeywordOnly is compared as a whole value, while the name form is tested as a bit, since a
    // header can have both a number and a name.
    if (m_headerForm == KeywordOnly)
        text = registry()->keywordFromKeyInt(key() & KeyMask);
    else if ((m_headerForm & NameForm) && !m_name.isEmpty())
        text = m_name;
    else
        text = MNamedGroup::name(this);
    if (m_langPrefix[0])
        text += QStringLiteral(" [%1]").arg(langPrefix());
    return text;
}

QString MGroup::displayName() const
{
    if (!(m_headerForm & NumberForm))
        return name();
    const QString text = name();
    // Number 200 and name "Stand" give "200 - Stand". The name is filled in last, so a "%1" inside
    // it stays as it is.
    return text.isEmpty() ? QString::number(m_number)
                          : QStringLiteral("%1 - %2").arg(m_number).arg(text);
}

QString MGroup::headerKeyword() const
{
    const quint32 family = classOf(key());
    // Background blocks build on the word from their own header, since the screen's prefix in it
    // cannot be had from the key.
    if (family == Class::BG || family == Class::BGCtrl) {
        if (const auto* bg = dynamic_cast<const MBG*>(this))
            return bgHeaderWord(bg->headerWord(), key());
    }
    // The key of a typed block also holds the number of its type, so the keyword is looked up by
    // the class alone.
    if (isTypedBlock(key()))
        return registry()->keywordFromKeyInt(family);
    return registry()->keywordFromKeyInt(key() & KeyMask);
}

QString MGroup::headerText(const QString& word, quint32 form, int number, const QString& name)
{
    const QString text = singleLine(name);
    // Word "Statedef", number 200 and name "Stand" give "[Statedef 200, Stand]" in the full form;
    // an empty name leaves out the comma as well. KeywordOnly has no text here, which is why
    // setName() sends it elsewhere.
    switch (form) {
    case NumberAndNameForm:
        return text.isEmpty() ? QStringLiteral("[%1 %2]").arg(word).arg(number)
                              : QStringLiteral("[%1 %2, %3]").arg(word).arg(number).arg(text);
    case NumberForm:
        return QStringLiteral("[%1 %2]").arg(word).arg(number);
    case NameForm:
        return text.isEmpty() ? QStringLiteral("[%1]").arg(word) : QStringLiteral("[%1 %2]").arg(word, text);
    default:
        return QString();
    }
}

void MGroup::writeHeader(int number, const QString& name)
{
    QString word = headerKeyword();
    // The prefix goes in front with a dot: "ja" and "Info" give "ja.Info".
    if (m_langPrefix[0])
        word = langPrefix() + QLatin1Char('.') + word;
    // Only the text is written; m_number and m_name are left for valueChanged() to set.
    change(headerText(word, m_headerForm, number, name));
}

void MGroup::setName(const QString& name)
{
    if (m_headerForm == KeywordOnly)
        MNamedGroup::setName(this, name);
    else
        writeHeader(m_number, name);
}

void MGroup::setNumber(int number)
{
    // A header without a number ignores the call rather than gaining one.
    if (m_headerForm & NumberForm)
        writeHeader(number, m_name);
}

void MGroup::setSubType(quint32 key, const MGroupInfo* info)
{
    // A null info leaves the set open, and the next info() looks it up by the new key.
    setSubTypeValue(key);
    m_info = info;
}

bool MGroup::isTypeLine(const KV::CodeNode* node) const
{
    // A value still in its base constructor is no MValue yet; the parser types the block
    // from such a line itself.
    if (!isTypedBlock(key()))
        return false;
    // MValue is final, so its type alone tells: cheaper than a cast through the node classes,
    // which every line of a block would pay.
    if (!node || typeid(*node) != typeid(MValue))
        return false;
    return (static_cast<const MValue*>(node)->key() & KeyMask) == Key::Type;
}

void MGroup::insertChild(KV::CodeNode* node, unsigned int row)
{
    // The line has to be among the values before retype() runs, because retype() reads the type
    // from there.
    KV::GroupCode::insertChild(node, row);
    if (isTypeLine(node))
        retype();
}

void MGroup::removeChild(KV::CodeNode* node)
{
    // Asked before the removal, since afterwards the list no longer holds the line. A type line
    // that belongs to another block does not count.
    const bool typeLine = isTypeLine(node) && values().contains(static_cast<KV::ValueCode*>(node));
    KV::GroupCode::removeChild(node);
    if (typeLine)
        retype();
}

void MGroup::valueAdded(MValue*) {}

void MGroup::retype()
{
    quint32 type = 0;
    // The last type line with a non-zero number wins: with numbers 5, 8, 0 from top to bottom the
    // type is 8. When none has one, the block falls back to the key its header gave it.
    for (int row = values().size() - 1; row >= 0 && !type; --row) {
        if (isTypeLine(values().at(row)))
            type = static_cast<const MValue*>(values().at(row))->asUInt() & NumberMask;
    }
    const quint32 typed = type ? (key() & ClassMask) | type : m_headerKey;
    // An unchanged key keeps the cached set.
    if (key() != typed)
        setSubType(typed, nullptr);
}

const MGroupInfo* MGroup::answer(const MGroupInfo* set) const
{
    // Every state controller takes the trigger, pause and type parameters.
    if (set && (key() & Class::State) && key() != Block::StateDef)
        return withControllerParams(set);
    return set;
}

const MGroupInfo* MGroup::lookUpInfo() const
{
    const KV::CodeDocument* doc = document();
    if (!doc)
        return nullptr;
    // The kind comes from the document's root and is checked here because it indexes tables
    // further on.
    const int kind = int(doc->root().fileType());
    if (kind < 0 || kind >= MCodeFile::FileTypeCount)
        return nullptr;
    // The tables of the parser that read the block.
    const auto* parser = dynamic_cast<const MCodeFile*>(doc->parser());
    // The tables come before the built-in sets, so a described block never reaches builtinSet(). A
    // document whose parser is no MCodeFile is served by the shared registry.
    if (const MGroupInfo* hit = (parser ? parser : registry())->blockInfo(MCodeFile::roleKind(kind, key()), key()))
        return hit;
    return builtinSet(kind, key(), doc->root().version());
}

const MGroupInfo* MGroup::info() const
{
    // Only a set that was found is cached; a block without one is looked up again at each call.
    if (!m_info)
        m_info = lookUpInfo();
    // m_info keeps the set as found, and the parameters common to controllers are added on the way
    // out.
    return answer(m_info);
}

template <class Missing>
bool MGroup::forEachMissing(Missing missing) const
{
    // Only controllers and commands have parameters the engine cannot do without; the
    // large screen blocks are not walked for each line.
    const bool checked = ((key() & Class::State) && key() != Block::StateDef) || key() == Block::Command;
    const MGroupInfo* set = checked ? info() : nullptr;
    if (!set)
        return true;
    // Goes through the ids in rising order and stops as soon as the callback returns false; that
    // is the only way to a false result. A parameter that is commented out counts as missing.
    for (const quint32 id : requiredOf(set)) {
        const bool present = std::any_of(values().cbegin(), values().cend(), [id](const KV::ValueCode* v) {
            const auto* value = static_cast<const MValue*>(v);
            // A value's key drops the class bits its word's id may carry.
            return value->isEnabled() && (value->key() & NumberMask) == (id & NumberMask);
        });
        if (!present && !missing(id))
            return false;
    }
    return true;
}

QVector<quint32> MGroup::missingRequired() const
{
    QVector<quint32> missing;
    forEachMissing([&missing](quint32 id) {
        missing.append(id);
        return true;
    });
    return missing;
}

bool MGroup::headerOutdated() const
{
    // Compared as they are found: the document asks after every line of a block.
    int reported = 0;
    // Walks the reported ids in step with the missing ones, which works only while both are in id
    // order. Reported 3, 7 and missing 3, 9 differ at the second id; reported 3 and missing 3, 7
    // stops when the reported ids run out.
    const bool same = forEachMissing([this, &reported](quint32 id) {
        return reported < m_reportedMissing.size() && m_reportedMissing.at(reported++) == id;
    });
    // Catches what the walk cannot: with 3, 7 reported and only 3 missing now, each step agrees
    // but just one of two ids was used.
    return !same || reported != m_reportedMissing.size();
}

void MGroup::valueChanged(const QVariant& value)
{
    // Dropped on every refresh, so that the next info() looks the set up anew.
    m_info = nullptr;
    const bool isList = value.type() == QVariant::List || value.type() == QVariant::StringList;
    // A list is the name and then the number, as in "Stand", 200; without a second element the
    // number is 0. An empty list falls through to the last branch and also gives 0.
    if (isList && !value.toList().isEmpty()) {
        const QVariantList list = value.toList();
        m_headerForm = NumberAndNameForm;
        m_name = list.at(0).toString();
        m_number = list.value(1).toInt();
    } else if (value.type() == QVariant::String) {
        // The number of an earlier form stays stored but is no longer shown, as the form decides
        // what name() and displayName() use.
        m_headerForm = NameForm;
        m_name = value.toString();
    } else {
        m_headerForm = NumberForm;
        m_number = value.toInt();
    }
    // The parser marks a header without number so.
    if (m_number == MValue::InvalidInt)
        m_headerForm &= ~quint32(NumberForm);
    // Called last, when form, name and number already describe the new header.
    KV::CodeNode::valueChanged(value);
}
