#include "winhost/WindowsErrors.h"

#include <windows.h>

#include <cerrno>

namespace zorbel {
namespace {

struct ErrorRow {
  DWORD windowsError;
  int seamError;
};

// clang-format off
constexpr ErrorRow kRows[] = {
    {ERROR_FILE_NOT_FOUND,        ENOENT},
    // A folder of the path is missing: the channel layer finds which (76).
    {ERROR_PATH_NOT_FOUND,        ENOENT},
    {ERROR_BAD_NETPATH,           ENOENT},
    {ERROR_BAD_NET_NAME,          ENOENT},
    {ERROR_DIRECTORY,             ENOTDIR},
    {ERROR_ACCESS_DENIED,         EACCES},
    {ERROR_SHARING_VIOLATION,     ETXTBSY},
    {ERROR_LOCK_VIOLATION,        ETXTBSY},
    {ERROR_WRITE_PROTECT,         EROFS},
    {ERROR_TOO_MANY_OPEN_FILES,   EMFILE},
    {ERROR_DISK_FULL,             ENOSPC},
    {ERROR_HANDLE_DISK_FULL,      ENOSPC},
    {ERROR_FILE_TOO_LARGE,        EFBIG},
    {ERROR_INVALID_NAME,          EILSEQ},
    {ERROR_BAD_PATHNAME,          EILSEQ},
    {ERROR_FILENAME_EXCED_RANGE,  ENAMETOOLONG},
    // A drive that is not there, or holds no medium.
    {ERROR_INVALID_DRIVE,         ENXIO},
    {ERROR_NOT_READY,             ENXIO},
    {ERROR_DEV_NOT_EXIST,         ENXIO},
    {ERROR_BROKEN_PIPE,           EPIPE},
    {ERROR_NO_DATA,               EPIPE},
    {ERROR_CRC,                   EIO},
    {ERROR_SEEK,                  EIO},
    {ERROR_SECTOR_NOT_FOUND,      EIO},
    {ERROR_WRITE_FAULT,           EIO},
    {ERROR_READ_FAULT,            EIO},
    {ERROR_GEN_FAILURE,           EIO},
    {ERROR_IO_DEVICE,             EIO},
    {ERROR_NOT_ENOUGH_MEMORY,     ENOMEM},
    {ERROR_OUTOFMEMORY,           ENOMEM},
    {ERROR_FILE_EXISTS,           EEXIST},
    {ERROR_ALREADY_EXISTS,        EEXIST},
    {ERROR_INVALID_HANDLE,        EBADF},
    {ERROR_OPERATION_ABORTED,     EINTR},
    {ERROR_NOT_SUPPORTED,         ENOTSUP},
};
// clang-format on

}  // namespace

int SeamErrorNumber(unsigned long windowsError) noexcept {
  if (windowsError == ERROR_SUCCESS) return 0;
  for (const ErrorRow& row : kRows) {
    if (row.windowsError == windowsError) return row.seamError;
  }
  // Any other: the channel layer's default for the step.
  return EINVAL;
}

}  // namespace zorbel
