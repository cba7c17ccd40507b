// The per-user folder on Linux: XDG_DATA_HOME, else ~/.local/share.
#include "ProgramFolder.h"
#include "PrintQString.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

// Holds an environment variable at a given value, or removed when the value is nullopt, until the
// scope ends. It keeps only the name's pointer, so the name must outlive it, as a literal does.
class ScopedEnv
{
public:
    ScopedEnv(const char *name, const std::optional<QString> &value) : m_name(name)
    {
        // m_old stays empty for a variable that was not set, so the destructor can tell that from
        // one set to an empty string.
        if (qEnvironmentVariableIsSet(name))
            m_old = qEnvironmentVariable(name);
        if (value)
            qputenv(name, value->toUtf8());
        else
            qunsetenv(name);
    }
    ~ScopedEnv()
    {
        if (m_old)
            qputenv(m_name, m_old->toUtf8());
        else
            qunsetenv(m_name);
    }
    // A copy would restore the old value a second time.
    ScopedEnv(const ScopedEnv &) = delete;
    ScopedEnv &operator=(const ScopedEnv &) = delete;

private:
    const char *m_name;
    std::optional<QString> m_old;
};

struct UserFolderCase
{
    const char *name;
    std::optional<QString> xdgDataHome;
    QString expected; // relative to HOME when it does not start with '/'
};

TEST(UserDataFolder, followsXdgDataHomeElseHome)
{
    const QString home = QStringLiteral("/tmp/cv7f-test-home");
    const ScopedEnv homeEnv("HOME", home);
    const UserFolderCase cases[] = {
        {"unset", std::nullopt, home + QStringLiteral("/.local/share/cv7f")},
        {"set", QStringLiteral("/srv/data"), QStringLiteral("/srv/data/cv7f")},
        // A relative XDG_DATA_HOME is invalid and ignored.
        {"relative", QStringLiteral("data"), home + QStringLiteral("/.local/share/cv7f")},
    };
    for (const UserFolderCase &c : cases) {
        // Restored at the end of each pass, so no row sees the value of the one before.
        const ScopedEnv xdg("XDG_DATA_HOME", c.xdgDataHome);
        EXPECT_EQ(UserDataFolder(), c.expected) << c.name;
    }
}

} // namespace
