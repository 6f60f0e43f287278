#pragma once

#include "support/gamefolder.h"

#include <QByteArray>
#include <QDir>
#include <QString>

#include <string>

namespace Engine {
class MGameSystem;
}

namespace FlowTest {

// A started game system on a game folder of its own whose data, chars, font and stages come
// from a fixture set (its root folder; the content set beside it lends the system fonts and
// the common files), with the configuration's screenpack, the options, the system fonts and
// the screenpack loaded, sound off; released at the end of the scope.
class ScreenpackRun
{
public:
    ScreenpackRun(const QString& setRoot, const QByteArray& motif, const QByteArray& extraConfig = QByteArray());
    ~ScreenpackRun();
    ScreenpackRun(const ScreenpackRun&) = delete;
    ScreenpackRun& operator=(const ScreenpackRun&) = delete;

    // Empty when the system started; else the text it stopped with.
    const std::string& failure() const { return m_failure; }
    Engine::MGameSystem& block() const;
    // The error ring's lines.
    std::string errors() const;
    const GameFolder& folder() const { return m_folder; }

private:
    void linkEntries(const QDir& from, const QString& to);

    GameFolder m_folder;
    std::string m_failure;
};

} // namespace FlowTest
