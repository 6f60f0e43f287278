#pragma once

#include <QString>

// The folder of a locale whose decimal point is a comma, made once per run with localedef
// into the test's temporary folder; the empty text when localedef or the locale sources
// are missing.
QString decimalCommaLocale();

// Makes that locale the process's numeric locale while it lives; isActive() tells whether
// it could.
class DecimalCommaScope
{
public:
    DecimalCommaScope();
    ~DecimalCommaScope();
    DecimalCommaScope(const DecimalCommaScope&) = delete;
    DecimalCommaScope& operator=(const DecimalCommaScope&) = delete;
    bool isActive() const { return m_active; }

private:
    QString m_previous;
    bool m_active = false;
};
