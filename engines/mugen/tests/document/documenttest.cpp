/*
 * Implements the shared fixtures of the document tests. Document and key() both call ui() first,
 * so the one recording Interface is published before the engine's parser is used. A Listener turns
 * change callbacks into Report values, which can be compared and printed after the nodes are gone.
 * Project puts a document under a stub parent and ends its own life through release().
 */
#include "documenttest.h"

#include "nodes/mgroup.h"
#include "nodes/msingletongroup.h"
#include "nodes/mvalue.h"

#include "kv/archive/filesystemarchive.h"
#include "support/kvtest.h"

#include <QIcon>
#include <QTextBlock>

#include <cctype>

namespace DocumentTest {
namespace {

// Has to be created with new, as Project::create() does, because deleteThis() deletes it.
class Parent : public KV::ParentProject
{
public:
    Parent() : KV::ParentProject(QStringLiteral("/content"), *KV::FileSystemArchive::instance()) {}

    KV::Engine* engine() const override { return nullptr; }
    bool saveToRun(ProcessInfo&) override { return false; }
    void fileListWithDependencies(const QString&, QStringList&) const override {}
    void deleteThis() override { delete this; }
};

} // namespace

QString Interface::resourcePath() const
{
    return KVTest::sourcePath();
}

KV::ProgressProvider* Interface::progressProvider() const
{
    // The interface is its own provider; the cast is needed because the getter is const while
    // create() writes to the job.
    return const_cast<Interface*>(this);
}

KV::ProgressStats* Interface::create(const QString& label, bool)
{
    jobLabels << label;
    job.maximum = 0;
    job.steps = 0;
    // One job is shared by all callers, so each create() wipes the counts of the job before.
    return &job;
}

QIcon Interface::icon(const QString& name) const
{
    icons << name;
    return QIcon();
}

Interface& ui()
{
    // The initializer runs once, and the interface is never deleted.
    static Interface* published = [] {
        auto* made = new Interface;
        setGlobalInterface(made);
        return made;
    }();
    return *published;
}

// The comma operator publishes the interface before the base constructor runs.
Document::Document(MCodeFile::FileType kind, const QString& text) : MCodeDocument((ui(), kind))
{
    setOption(QStringLiteral("highlightCode"), true);
    setOption(QStringLiteral("parseCode"), true);
    setOption(QStringLiteral("modelCode"), true);
    reparse();
    // A null text loads nothing, while an empty but non-null one still goes through fromString().
    if (!text.isNull())
        fromString(text);
}

MGroup* Document::block(int line) const
{
    return dynamic_cast<MGroup*>(nodeInBlock(findBlockByNumber(line)));
}

MValue* Document::value(int line) const
{
    return dynamic_cast<MValue*>(nodeInBlock(findBlockByNumber(line)));
}

QStringList Document::lines() const
{
    return toPlainText().split(QLatin1Char('\n'));
}

bool Report::operator==(const Report& other) const
{
    return reason == other.reason && group == other.group && key == other.key && value == other.value;
}

void PrintTo(const Report& report, std::ostream* out)
{
    // Indexed by the reason's numeric value, so the order must follow the enumerators.
    static const char* const reasons[] = {"removed", "added", "changed"};
    *out << reasons[report.reason] << ' ' << std::hex << report.group << '/' << report.key << std::dec << ' '
         << report.value.toStdString();
}

Listener::Listener(MCodeDocument& document, const QVector<MCodeDocument::ChangeItem>& items)
    : m_document(document)
{
    document.listenToChanges(
        items,
        [this](MCodeDocument::ChangeReason reason, const MSingletonGroup* group, const MValue* value) {
            reports.append({reason, group->key(), value->key(), value->asString()});
        },
        this);
}

Listener::~Listener()
{
    // The callback captures this, so it must be unregistered here, and the document must outlive
    // the listener.
    m_document.unlistenToChanges(this);
}

Project* Project::create(KV::ProjectFile* main)
{
    auto* project = new Project(new Parent, main);
    project->addToParent();
    return project;
}

void Project::release()
{
    KV::Project::release();
    delete this;
}

std::string caseName(const char* label)
{
    std::string name(label);
    // isalnum() is undefined for negative values, hence the cast; "a-b 1" becomes "a_b_1".
    for (char& c : name)
        c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
}

quint32 key(const char* word)
{
    ui();
    return MCodeFile::instance()->keyIntFromKeyword(QLatin1String(word));
}

} // namespace DocumentTest
