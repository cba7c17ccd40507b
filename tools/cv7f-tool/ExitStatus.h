// The exit statuses of cv7f-tool; scripts that program many devices depend on them.
#pragma once

namespace exitstatus {
constexpr int Done = 0;
// The command was refused (invalid settings, an existing file) or did not succeed.
constexpr int Failed = 1;
// The device speaks a version this tool does not support.
constexpr int UnsupportedVersion = 2;
// The command line itself is wrong.
constexpr int Usage = 3;
} // namespace exitstatus
