#pragma once

#include "managers/scripting/scriptmanager.h"
#include "managers/scripting/scriptmanager_pqt.h"

#include "support/messageboxcloser.h"

#include <gtest/gtest.h>

// A preset state (flags 4) with its own destroyer; the placed-controls list is emptied
// after each test.
class PresetScript : public ::testing::Test
{
protected:
    void TearDown() override { KVS::orderedWidgets().clear(); }

    // Runs `code`; false when it failed (the error box is closed and its text kept).
    bool run(const QByteArray& code)
    {
        MessageBoxCloser closer;
        const bool ran = script.fromString(QString::fromUtf8(code));
        boxes << closer.texts;
        return ran;
    }

    QString global(const char* name) { return script[name]; }

    KVS::ScriptObjectDestroyer destroyer;
    KVS::Script script{KVS::Script::PresetBindings, &destroyer};
    QStringList boxes;
};
