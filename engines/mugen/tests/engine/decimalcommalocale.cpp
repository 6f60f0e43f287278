/*
 * Gives tests a numeric locale with a decimal comma, so that number parsing and printing can be
 * tried under it. The lookup builds the locale once with localedef and keeps the answer, a failure
 * included; the scope object asks for it, switches LC_NUMERIC and restores the old name at its
 * end. Both the environment and the locale belong to the whole process.
 */
#include "engine/decimalcommalocale.h"

#include "support/kvtest.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <clocale>

QString decimalCommaLocale()
{
    static const QString path = [] {
        const QString target = KVTest::homePath() + QStringLiteral("/locale/de_DE.UTF-8");
        if (QFile::exists(target))
            return target;
        if (QStandardPaths::findExecutable(QStringLiteral("localedef")).isEmpty()
            || !QFile::exists(QStringLiteral("/usr/share/i18n/locales/de_DE")))
            return QString();
        QDir().mkpath(KVTest::homePath() + QStringLiteral("/locale"));
        QProcess localedef;
        localedef.start(QStringLiteral("localedef"), {QStringLiteral("-i"), QStringLiteral("de_DE"),
                                                      QStringLiteral("-f"), QStringLiteral("UTF-8"), target});
        localedef.waitForFinished(60000);
        // The file system decides, not the exit code, since localedef can report warnings and
        // still write the locale.
        return QFile::exists(target) ? target : QString();
    }();
    return path;
}

DecimalCommaScope::DecimalCommaScope()
{
    const QString locale = decimalCommaLocale();
    if (locale.isEmpty())
        return;
    // glibc finds locales of its own making only by name, in the folders LOCPATH names.
    qputenv("LOCPATH", QFile::encodeName(QFileInfo(locale).absolutePath()));
    // Copied before the switch, because the next setlocale call may overwrite the text the pointer
    // leads to.
    m_previous = QString::fromLatin1(std::setlocale(LC_NUMERIC, nullptr));
    m_active = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
}

DecimalCommaScope::~DecimalCommaScope()
{
    if (m_active)
        std::setlocale(LC_NUMERIC, m_previous.toLatin1().constData());
}
