#pragma once

#include "engine/platform/mfile.h"
#include "engine/platform/mtextfile.h"

#include <QByteArray>

#include <string>

// A definition text loaded from memory, as the character loader hands it to its readers.
class CharacterText
{
public:
    explicit CharacterText(const QByteArray& text);
    Engine::MTextFile reader;
    Engine::MTextFile* operator->() { return &reader; }
    Engine::MTextFile* get() { return &reader; }

private:
    QByteArray m_bytes;
};

// What the game's error channel and the log received while a call ran.
class Reports
{
public:
    Reports();
    ~Reports();
    Reports(const Reports&) = delete;
    Reports& operator=(const Reports&) = delete;
    // The error texts so far (the standard error stream, before any game ring exists).
    std::string errors();
    // The log lines kept by the log ring since the capture began.
    static std::string log();

private:
    bool m_capturing = true;
    std::string m_errors;
};
