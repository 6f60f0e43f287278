#include "addedsoundidentifiers.h"

#include "kv/media/sounds.h"

#include <QFileInfo>
#include <QRegularExpression>

AddedSoundIdentifiers::AddedSoundIdentifiers(const KV::Sounds& archive, const AddSomInfo& info,
                                             GroupQuestion askGroup, ConflictQuestion askConflict)
    : m_archive(archive),
      m_detect(info.group == -1),
      m_group(info.group),
      m_step(info.oneInc ? 1 : 10),
      m_number(info.index),
      m_askGroup(std::move(askGroup)),
      m_askConflict(std::move(askConflict))
{
}

std::optional<KV::SubItem> AddedSoundIdentifiers::next(const QString& path)
{
    const std::optional<int> chosen = group(QFileInfo(path).fileName());
    if (!chosen || !resolveConflict(*chosen))
        return std::nullopt;
    const KV::SubItem id{*chosen, m_number};
    advance();
    return id;
}

bool AddedSoundIdentifiers::detect(const QString& fileName, KV::SubItem& id)
{
    // "-" last in the class: "[,-_]" would be the range from "," to "_", digits included,
    // and read "123.wav" as 1, 3.
    static const QRegularExpression pattern(QStringLiteral("(\\d+)[,_-](\\d+)"));
    const QRegularExpressionMatch match = pattern.match(QFileInfo(fileName).fileName());
    if (!match.hasMatch())
        return false;
    bool groupOk = false;
    bool numberOk = false;
    const KV::SubItem read{match.captured(1).toInt(&groupOk), match.captured(2).toInt(&numberOk)};
    if (!groupOk || !numberOk)
        return false;
    id = read;
    return true;
}

std::optional<int> AddedSoundIdentifiers::group(const QString& fileName)
{
    if (!m_detect)
        return m_group;
    KV::SubItem id;
    if (detect(fileName, id)) {
        m_number = id.number;
        return id.group;
    }
    return m_askGroup(fileName);
}

bool AddedSoundIdentifiers::resolveConflict(int group)
{
    if (!taken(group, m_number))
        return true;
    const Answer answer = m_remembered ? *m_remembered : m_askConflict(group, m_number);
    if (answer == YesToAll || answer == NoToAll)
        m_remembered = answer;
    if (answer == Discard)
        return false;
    if (answer == Yes || answer == YesToAll)
        while (taken(group, m_number))
            advance();
    return true;
}

bool AddedSoundIdentifiers::taken(int group, int number) const
{
    return m_archive.find(0, QVariant::fromValue(KV::SubItem{group, number})) >= 0;
}

void AddedSoundIdentifiers::advance()
{
    // Wraps instead of overflowing after a number read from a file name.
    m_number = int(quint32(m_number) + quint32(m_step));
}
