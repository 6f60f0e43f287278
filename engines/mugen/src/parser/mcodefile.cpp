#include "mcodefile.h"
#include "mcodefile_p.h"

#include "kv/core/interface.h"

namespace {

QString descriptorPath()
{
    KV::Interface* ui = KV::Interface::instance();
    return ui ? ui->resourcePath() + QLatin1String("/engines/mugen/syntax.xml") : QString();
}

} // namespace

MCodeFile::MCodeFile(const QString& path)
    : d(new MCodeFilePrivate(this))
{
    d->registerBuiltinKeywords();
    if (!path.isEmpty())
        readDescriptor(path);
}

KV::CodeNode* MCodeFile::parseLine(const QString& text, const QTextBlock& block, KV::CodeNode* oldNode,
                                   KV::CodeNode* preceding, KV::RootCode& root,
                                   KV::CodeParserSyntax* syntax)
{
    return d->parseLine(text, block, oldNode, preceding, root, syntax);
}

MCodeFile::~MCodeFile()
{
    delete d;
}

MCodeFile* MCodeFile::instance()
{
    static MCodeFile parser(descriptorPath());
    if (!parser.descriptorRead()) {
        const QString path = descriptorPath();
        if (!path.isEmpty())
            parser.readDescriptor(path);
    }
    return &parser;
}

QStringList& MCodeFile::syntaxDescriptorErrors()
{
    static QStringList xmlErrors;
    return xmlErrors;
}

void MCodeFile::readDescriptor(const QString& path)
{
    if (!d->descriptorRead)
        d->readDescriptor(path, syntaxDescriptorErrors());
}

bool MCodeFile::descriptorRead() const
{
    return d->descriptorRead;
}

MCodeFile::KeywordInt MCodeFile::keyIntFromKeyword(const QString& word) const
{
    return d->keywordToInt(word.toLower());
}

void MCodeFile::registerKeyword(const QString& word, KeywordInt id)
{
    d->registerKeyword(word, id & 0x1FFFFF);
}

QString MCodeFile::versionName(quint32 code)
{
    switch (code >> 24) {
    case DOSBeta:
        return QStringLiteral("DOS M.U.G.E.N beta");
    case WinBeta:
        return QStringLiteral("Win/Linux M.U.G.E.N beta");
    case Version10:
        return QStringLiteral("M.U.G.E.N 1.0");
    case Version11:
        return QStringLiteral("M.U.G.E.N 1.1");
    case Velmora:
        return QStringLiteral("Velmora %1.%2.%3")
            .arg(code >> 20 & 0xF)
            .arg(code >> 15 & 0x1F)
            .arg(code & 0x7FFF);
    default:
        return QStringLiteral("Unknown / not set");
    }
}
