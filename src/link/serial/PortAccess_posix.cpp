// The user a permission hint names on Linux: the effective user, who opens the ports.
#include "PortAccess.h"

#include <pwd.h>
#include <unistd.h>

namespace ports {

QString currentUser()
{
    if (const passwd *entry = ::getpwuid(::geteuid()))
        return QString::fromLocal8Bit(entry->pw_name);
    return QString::number(::geteuid());
}

} // namespace ports
