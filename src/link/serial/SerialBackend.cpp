/*
 * Holds one replaceable backend pointer; while it is null, callers get the system's ports.
 */
#include "SerialBackend.h"

namespace comm {
namespace {
SerialBackend *g_installed = nullptr;
}

SerialBackend &serialBackend()
{
    return g_installed ? *g_installed : systemSerialBackend();
}

void setSerialBackend(SerialBackend *backend)
{
    g_installed = backend;
}

} // namespace comm
