// The state compiler against the definition checker on the same state files, statedef by
// statedef: where one refuses and the other does not, the difference stands in
// data/checkerdifferences.txt with its reason.
#include "states/characterstates.h"

#include "support/enginedocument.h"
#include "support/fixturefiles.h"
#include "support/kvtest.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

namespace {

// A state file's statedef labels by line (from 1); empty before the first statedef.
class StatedefLines
{
public:
    explicit StatedefLines(const QString& text)
    {
        static const QRegularExpression header(QStringLiteral("^\\s*\\[\\s*statedef\\s+([^\\]]*)\\]"),
                                               QRegularExpression::CaseInsensitiveOption);
        QString label;
        for (const QString& line : text.split(QLatin1Char('\n'))) {
            const QRegularExpressionMatch match = header.match(line);
            if (match.hasMatch()) {
                label = match.captured(1).trimmed();
                m_order.push_back(label.toStdString());
            }
            m_labels.push_back(label.toStdString());
        }
    }
    std::string at(int line) const { return line >= 1 && line <= int(m_labels.size()) ? m_labels[line - 1] : ""; }
    // The statedefs the compiler reads before it stops at `last` (all without one).
    bool readBefore(const std::string& label, const std::string& last) const
    {
        if (last.empty())
            return true;
        for (const std::string& l : m_order) {
            if (l == label)
                return true;
            if (l == last)
                return false;
        }
        return false;
    }

private:
    std::vector<std::string> m_labels;
    std::vector<std::string> m_order;
};

struct CheckerError
{
    int line;
    std::string text;
};

unsigned definitionVersion(const std::string& defPath)
{
    EngineDocument def(-1);
    def.fromString(EngineTest::fixtureText(QString::fromStdString(defPath)));
    return def.root().version();
}

std::vector<CheckerError> checkerErrors(const QString& path, const QString& text, unsigned version)
{
    const bool commands = QFileInfo(path).suffix().compare(QLatin1String("cmd"), Qt::CaseInsensitive) == 0;
    EngineDocument document(commands ? MCodeFile::CommandFile : MCodeFile::StateFile);
    document.setVersion(version);
    document.fromString(text);
    std::vector<CheckerError> errors;
    KV::Messages* list = document.fileMessages();
    for (int i = 0, n = list->count(KV::Message::All); i < n; ++i) {
        const KV::Message m = list->at(unsigned(i), KV::Message::All);
        if (m.type == KV::Message::Error)
            errors.push_back({int(m.line) + 1, m.text.toStdString()});
    }
    return errors;
}

// The statedef the compiler refused in a file, from its "Error in [Statedef …]" message, and
// the message before it, which names the cause.
std::string refusedStatedef(const std::vector<std::string>& messages, std::string& cause)
{
    static const std::string marker = "Error in [Statedef ";
    for (std::size_t i = 0; i < messages.size(); ++i) {
        if (messages[i].compare(0, marker.size(), marker) != 0)
            continue;
        cause = i > 0 ? StateTest::oneLine(messages[i - 1]) : "";
        return messages[i].substr(marker.size(), messages[i].find(']') - marker.size());
    }
    return "";
}

// "file | [Statedef n] | side: message" for each refusal the other side does not share.
std::set<std::string> differences(const StateTest::CharacterStates& states, unsigned version,
                                       std::map<std::string, std::vector<CheckerError>>& checked)
{
    std::set<std::string> found;
    for (const StateTest::CharacterStates::File& file : states.files) {
        const QString path = QString::fromStdString(file.path);
        const QString text = EngineTest::fixtureText(path);
        const std::string key = file.path + "@" + std::to_string(version);
        if (!checked.count(key))
            checked[key] = checkerErrors(path, text, version);
        const StatedefLines lines(text);
        std::string cause;
        const std::string refused = refusedStatedef(file.messages, cause);
        const std::string name = StateTest::fixtureRelativeName(file.path);
        std::set<std::string> checkerRefused;
        for (const CheckerError& error : checked[key]) {
            const std::string label = lines.at(error.line);
            if (label.empty() || !lines.readBefore(label, refused))
                continue;
            checkerRefused.insert(label);
            if (label != refused)
                found.insert(name + " | [Statedef " + label + "] | checker: line " + std::to_string(error.line) + ": " + error.text);
        }
        if (!refused.empty() && !checkerRefused.count(refused))
            found.insert(name + " | [Statedef " + refused + "] | compiler: " + cause);
    }
    return found;
}

TEST(CheckerComparison, EveryDifferenceIsListedWithItsReason)
{
    const std::multiset<std::string> keys = StateTest::listedKeys("checkerdifferences.txt", 3);
    std::set<std::string> listed(keys.begin(), keys.end());
    std::set<std::string> found;
    std::map<std::string, std::vector<CheckerError>> checked;
    std::string unlisted;
    // KV_CHECKER_DIFFERENCES_OUT=<file> writes what is found, to sort into the list after a change.
    QFile out(QString::fromLocal8Bit(qgetenv("KV_CHECKER_DIFFERENCES_OUT")));
    const bool writing = !out.fileName().isEmpty() && out.open(QIODevice::WriteOnly | QIODevice::Text);
    for (const std::string& def : StateTest::characterDefinitions()) {
        const unsigned version = definitionVersion(def);
        const std::set<std::string> own = differences(StateTest::compileCharacterStates(def), version, checked);
        found.insert(own.begin(), own.end());
    }
    // A file that several characters read (the engine's common states) counts once.
    for (const std::string& difference : found) {
        if (writing)
            out.write((difference + "\n").c_str());
        if (!listed.erase(difference))
            unlisted += difference + "\n";
    }
    EXPECT_TRUE(unlisted.empty()) << "differences not listed:\n" << unlisted;
    std::string gone;
    for (const std::string& key : listed)
        gone += key + "\n";
    EXPECT_TRUE(gone.empty()) << "listed differences that no longer appear:\n" << gone;
}

} // namespace
