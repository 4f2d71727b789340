#pragma once

namespace zorbel {

// The error number the file seam reports (the C++ standard's <cerrno> names, as the POSIX host
// gives them) for a Win32 error code (GetLastError), so that the channel layer and the command
// line read Windows' failures as they read POSIX ones. A sharing or lock violation is ETXTBSY,
// "the file is in use", which the channel layer makes 70.
int SeamErrorNumber(unsigned long windowsError) noexcept;

}  // namespace zorbel
