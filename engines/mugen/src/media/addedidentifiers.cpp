/*
 * Gives each added file a group and a number, either from a fixed group and a running counter or
 * from the digits in its name. next() first settles the group, then the conflict with items
 * already in the archive, and advances the counter only after the identifier has been taken from
 * it.
 */
#include "addedidentifiers.h"

#include <QFileInfo>
#include <QRegularExpression>

AddedIdentifiers::AddedIdentifiers(Taken taken, int group, int firstNumber, int step, GroupQuestion askGroup,
                                   ConflictQuestion askConflict)
    : m_taken(std::move(taken)),
      m_detect(group == -1),
      m_group(group),
      m_step(step),
      m_number(firstNumber),
      m_askGroup(std::move(askGroup)),
      m_askConflict(std::move(askConflict))
{
}

std::optional<KV::SubItem> AddedIdentifiers::next(const QString& path)
{
    const std::optional<int> chosen = group(QFileInfo(path).fileName());
    // The order matters: group() may replace m_number with the one from the file name, and the
    // conflict check has to test that number.
    if (!chosen || !resolveConflict(*chosen))
        return std::nullopt;
    const KV::SubItem id{*chosen, m_number};
    advance();
    return id;
}

bool AddedIdentifiers::detect(const QString& fileName, KV::SubItem& id)
{
    // "-" last in the class: "[,-_]" would be the range from "," to "_", digits included,
    // and read "123.png" as 1, 3.
    static const QRegularExpression pattern(QStringLiteral("(\\d+)[,_-](\\d+)"));
    const QRegularExpressionMatch match = pattern.match(QFileInfo(fileName).fileName());
    if (!match.hasMatch())
        return false;
    bool groupOk = false;
    bool numberOk = false;
    // The numbers go into a local first, so the caller's id stays untouched when one does not fit
    // an int, as in "99999999999_1".
    const KV::SubItem read{match.captured(1).toInt(&groupOk), match.captured(2).toInt(&numberOk)};
    if (!groupOk || !numberOk)
        return false;
    id = read;
    return true;
}

std::optional<int> AddedIdentifiers::group(const QString& fileName)
{
    if (!m_detect)
        return m_group;
    KV::SubItem id;
    if (detect(fileName, id)) {
        // The number read here becomes the running one: after "walk_12_7.png" with step 1, a file
        // without numbers in its name continues at 8.
        m_number = id.number;
        return id.group;
    }
    return m_askGroup(fileName);
}

bool AddedIdentifiers::resolveConflict(int group)
{
    if (!m_taken(group, m_number))
        return true;
    const Answer answer = m_remembered ? *m_remembered : m_askConflict(group, m_number);
    if (answer == YesToAll || answer == NoToAll)
        m_remembered = answer;
    if (answer == Discard)
        return false;
    // No and NoToAll skip the loop and keep the number although an item has it.
    if (answer == Yes || answer == YesToAll)
        while (m_taken(group, m_number))
            advance();
    return true;
}

void AddedIdentifiers::advance()
{
    // Wraps instead of overflowing after a number read from a file name.
    m_number = int(quint32(m_number) + quint32(m_step));
}
