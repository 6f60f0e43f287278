#pragma once

#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QString>

#include <gtest/gtest.h>

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace KVTest {

// The rights of an ordinary user while it lives, so that the file permissions a test sets
// bind as they bind for everyone: a process of root, whose rights pass over them, takes the
// ids of the user nobody (65534) without supplementary groups, every thread alike;
// `folder` (the test's own) and everything in it becomes that user's own for the time, and
// the folders above it passable. Any other user keeps its own rights. held() tells whether
// the permissions bind now; failure() says why not.
class OrdinaryUser
{
public:
    explicit OrdinaryUser(const QString& folder) : m_folder(QDir(folder).absolutePath())
    {
        if (geteuid() == 0)
            drop();
    }

    ~OrdinaryUser() { restore(); }

    OrdinaryUser(const OrdinaryUser&) = delete;
    OrdinaryUser& operator=(const OrdinaryUser&) = delete;

    bool held() const { return m_failure.empty(); }
    const std::string& failure() const { return m_failure; }

private:
    static constexpr uid_t nobody = 65534;

    void drop()
    {
        if (getresuid(&m_users[0], &m_users[1], &m_users[2]) != 0)
            return fail("getresuid");
        if (getresgid(&m_groupIds[0], &m_groupIds[1], &m_groupIds[2]) != 0)
            return fail("getresgid");
        m_groups.resize(std::size_t(std::max(getgroups(0, nullptr), 0)));
        if (getgroups(int(m_groups.size()), m_groups.data()) < 0)
            return fail("getgroups");
        m_owned = true;
        if (!own(nobody, nobody))
            return fail("chown");
        if (!openAncestors())
            return fail("chmod");
        if (setgroups(0, nullptr) != 0)
            return fail("setgroups");
        m_dropped = true;
        // The real ids too, which access() checks; the saved ones stay root's, to come back.
        if (setresgid(nobody, nobody, m_groupIds[1]) != 0)
            return fail("setresgid");
        if (setresuid(nobody, nobody, m_users[1]) != 0)
            return fail("setresuid");
    }

    void fail(const char* call)
    {
        m_failure = std::string("cannot take an ordinary user's rights: ") + call + ": " + std::strerror(errno);
        restore();
    }

    // Root again with its groups, the folders above as they were, the test's folder root's
    // (as root made it).
    void restore()
    {
        if (m_dropped) {
            m_dropped = false;
            if (setresuid(m_users[0], m_users[1], m_users[2]) != 0
                || setresgid(m_groupIds[0], m_groupIds[1], m_groupIds[2]) != 0
                || setgroups(m_groups.size(), m_groups.data()) != 0) {
                // Whatever ran next would fail for this, far from the cause.
                std::fprintf(stderr, "cannot take root's rights back: %s\n", std::strerror(errno));
                std::abort();
            }
        }
        for (auto it = m_opened.rbegin(); it != m_opened.rend(); ++it) {
            if (chmod(it->first.constData(), it->second) != 0)
                ADD_FAILURE() << "cannot make " << it->first.constData() << " private again: " << std::strerror(errno);
        }
        m_opened.clear();
        if (m_owned) {
            m_owned = false;
            if (!own(m_users[1], m_groupIds[1]))
                ADD_FAILURE() << "cannot give " << m_folder.toStdString() << " back to root: " << std::strerror(errno);
        }
    }

    // The folder and all in it (links themselves, never what they point at) owned by the ids.
    bool own(uid_t user, gid_t group) const
    {
        if (lchown(QFile::encodeName(m_folder).constData(), user, group) != 0)
            return false;
        QDirIterator it(m_folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            if (lchown(QFile::encodeName(it.next()).constData(), user, group) != 0)
                return false;
        }
        return true;
    }

    // Every folder above the test's that others cannot pass gets their search right.
    bool openAncestors()
    {
        for (QDir up(m_folder); up.cdUp();) {
            const QByteArray path = QFile::encodeName(up.absolutePath());
            struct stat info;
            if (stat(path.constData(), &info) != 0)
                return false;
            if (info.st_mode & S_IXOTH)
                continue;
            if (chmod(path.constData(), (info.st_mode & 07777) | S_IXOTH) != 0)
                return false;
            m_opened.emplace_back(path, info.st_mode & 07777);
        }
        return true;
    }

    QString m_folder;
    // Real, effective and saved, as they were.
    uid_t m_users[3] = {};
    gid_t m_groupIds[3] = {};
    std::vector<gid_t> m_groups;
    std::vector<std::pair<QByteArray, mode_t>> m_opened;
    bool m_owned = false;
    bool m_dropped = false;
    std::string m_failure;
};

} // namespace KVTest
