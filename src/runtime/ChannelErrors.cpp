#include "runtime/ChannelErrors.h"

#include <array>
#include <cerrno>

#include "error/RunError.h"

namespace zorbel {
namespace {

constexpr int kOther = 0;  // the step's own number for a failure not listed

// One row per host error: the run-time error in each step, in HostStep order.
struct HostErrorRow {
  int hostError;
  std::array<int, 5> byStep;
};

using namespace error;

// clang-format off
constexpr HostErrorRow kRows[] = {
    //                  open input            open output           create                transfer disk         transfer device
    {ENOTDIR,      {{kPathNotFound,        kPathNotFound,        kPathNotFound,        kOther,               kOther}}},
    {ENOENT,       {{kFileNotFound,        kOther,               kPathNotFound,        kOther,               kOther}}},
    {EACCES,       {{kPathFileAccessError, kPathFileAccessError, kPathFileAccessError, kPathFileAccessError, kOther}}},
    {EPERM,        {{kPathFileAccessError, kPathFileAccessError, kPathFileAccessError, kPathFileAccessError, kOther}}},
    {EISDIR,       {{kPathFileAccessError, kPathFileAccessError, kPathFileAccessError, kPathFileAccessError, kOther}}},
    // Sharing and lock conflicts, and write protection.
    {EROFS,        {{kPermissionDenied,    kPermissionDenied,    kPermissionDenied,    kPermissionDenied,    kOther}}},
    {EAGAIN,       {{kPermissionDenied,    kPermissionDenied,    kPermissionDenied,    kPermissionDenied,    kOther}}},
    {EWOULDBLOCK,  {{kPermissionDenied,    kPermissionDenied,    kPermissionDenied,    kPermissionDenied,    kOther}}},
    {ETXTBSY,      {{kPermissionDenied,    kPermissionDenied,    kPermissionDenied,    kPermissionDenied,    kOther}}},
    {EMFILE,       {{kFileNotFound,        kTooManyFiles,        kTooManyFiles,        kOther,               kOther}}},
    {ENFILE,       {{kFileNotFound,        kTooManyFiles,        kTooManyFiles,        kOther,               kOther}}},
    // The directory can hold no further entry.
    {ENOSPC,       {{kOther,               kOther,               kTooManyFiles,        kOther,               kOther}}},
    {ENAMETOOLONG, {{kBadFileName,         kBadFileName,         kBadFileName,         kOther,               kOther}}},
    {EILSEQ,       {{kBadFileName,         kBadFileName,         kBadFileName,         kOther,               kOther}}},
    // Unit not present.
    {ENXIO,        {{kDeviceUnavailable,   kDeviceUnavailable,   kDeviceUnavailable,   kDeviceUnavailable,   kDeviceUnavailable}}},
    {ENODEV,       {{kDeviceUnavailable,   kDeviceUnavailable,   kDeviceUnavailable,   kDeviceUnavailable,   kDeviceUnavailable}}},
    {EIO,          {{kDeviceIoError,       kDeviceIoError,       kDeviceIoError,       kDeviceIoError,       kDeviceIoError}}},
};

// Any other failure: no free handle and the like when opening, an access error on a disk file,
// an I/O error on a device.
constexpr std::array<int, 5> kOtherByStep{
    kFileNotFound, kTooManyFiles, kTooManyFiles, kPathFileAccessError, kDeviceIoError};
// clang-format on

}  // namespace

int RunErrorForHostError(int hostError, HostStep step) noexcept {
  const auto column = static_cast<size_t>(step);
  for (const auto& row : kRows) {
    if (row.hostError == hostError && row.byStep[column] != kOther) return row.byStep[column];
  }
  return kOtherByStep[column];
}

bool IsMediumFull(int hostError) noexcept {
  return hostError == ENOSPC || hostError == EFBIG;
}

}  // namespace zorbel
