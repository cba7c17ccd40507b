// The user a permission hint names on Windows: the user the program runs as. Windows gives no
// rights on a COM port, so no hint names anyone there; the name is for the reports that say who
// ran the program.
#include "PortAccess.h"

#include <windows.h>

namespace ports {

QString currentUser()
{
    wchar_t name[257];
    DWORD length = 257;
    if (::GetUserNameW(name, &length) && length > 0)
        return QString::fromWCharArray(name, static_cast<int>(length - 1));
    return qEnvironmentVariable("USERNAME");
}

} // namespace ports
