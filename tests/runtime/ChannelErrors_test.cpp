#include "runtime/ChannelErrors.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "error/RunError.h"

namespace zorbel {
namespace {

using namespace error;

// Each host error in each step: opening for input, opening for output, creating, a transfer on
// a disk file, a transfer on a device.
struct Mapping {
  int hostError;
  int openInput;
  int openOutput;
  int create;
  int disk;
  int device;
};

// clang-format off
constexpr Mapping kMappings[] = {
    // A directory of the path is missing or is no directory.
    {ENOTDIR,      kPathNotFound,        kPathNotFound,        kPathNotFound,        kPathFileAccessError, kDeviceIoError},
    {ENOENT,       kFileNotFound,        kTooManyFiles,        kPathNotFound,        kPathFileAccessError, kDeviceIoError},
    // Access refused.
    {EACCES,       kPathFileAccessError, kPathFileAccessError, kPathFileAccessError, kPathFileAccessError, kDeviceIoError},
    {EPERM,        kPathFileAccessError, kPathFileAccessError, kPathFileAccessError, kPathFileAccessError, kDeviceIoError},
    {EISDIR,       kPathFileAccessError, kPathFileAccessError, kPathFileAccessError, kPathFileAccessError, kDeviceIoError},
    // Write protection, sharing and lock conflicts.
    {EROFS,        kPermissionDenied,    kPermissionDenied,    kPermissionDenied,    kPermissionDenied,    kDeviceIoError},
    {EAGAIN,       kPermissionDenied,    kPermissionDenied,    kPermissionDenied,    kPermissionDenied,    kDeviceIoError},
    {EWOULDBLOCK,  kPermissionDenied,    kPermissionDenied,    kPermissionDenied,    kPermissionDenied,    kDeviceIoError},
    {ETXTBSY,      kPermissionDenied,    kPermissionDenied,    kPermissionDenied,    kPermissionDenied,    kDeviceIoError},
    // No free handle.
    {EMFILE,       kFileNotFound,        kTooManyFiles,        kTooManyFiles,        kPathFileAccessError, kDeviceIoError},
    {ENFILE,       kFileNotFound,        kTooManyFiles,        kTooManyFiles,        kPathFileAccessError, kDeviceIoError},
    // The directory can hold no further entry (a transfer meeting them is a full medium).
    {ENOSPC,       kFileNotFound,        kTooManyFiles,        kTooManyFiles,        kPathFileAccessError, kDeviceIoError},
    // Names the host cannot take.
    {ENAMETOOLONG, kBadFileName,         kBadFileName,         kBadFileName,         kPathFileAccessError, kDeviceIoError},
    {EILSEQ,       kBadFileName,         kBadFileName,         kBadFileName,         kPathFileAccessError, kDeviceIoError},
    // Unit not present.
    {ENXIO,        kDeviceUnavailable,   kDeviceUnavailable,   kDeviceUnavailable,   kDeviceUnavailable,   kDeviceUnavailable},
    {ENODEV,       kDeviceUnavailable,   kDeviceUnavailable,   kDeviceUnavailable,   kDeviceUnavailable,   kDeviceUnavailable},
    {EIO,          kDeviceIoError,       kDeviceIoError,       kDeviceIoError,       kDeviceIoError,       kDeviceIoError},
    // Any other failure.
    {ELOOP,        kFileNotFound,        kTooManyFiles,        kTooManyFiles,        kPathFileAccessError, kDeviceIoError},
    {ENOMEM,       kFileNotFound,        kTooManyFiles,        kTooManyFiles,        kPathFileAccessError, kDeviceIoError},
    {EINVAL,       kFileNotFound,        kTooManyFiles,        kTooManyFiles,        kPathFileAccessError, kDeviceIoError},
    {EBADF,        kFileNotFound,        kTooManyFiles,        kTooManyFiles,        kPathFileAccessError, kDeviceIoError},
    {0x7fff,       kFileNotFound,        kTooManyFiles,        kTooManyFiles,        kPathFileAccessError, kDeviceIoError},
};
// clang-format on

TEST(ChannelErrorsTest, EachHostErrorInEachStep) {
  for (const Mapping& m : kMappings) {
    EXPECT_EQ(RunErrorForHostError(m.hostError, HostStep::kOpenInput), m.openInput) << m.hostError;
    EXPECT_EQ(RunErrorForHostError(m.hostError, HostStep::kOpenOutput), m.openOutput)
        << m.hostError;
    EXPECT_EQ(RunErrorForHostError(m.hostError, HostStep::kCreate), m.create) << m.hostError;
    EXPECT_EQ(RunErrorForHostError(m.hostError, HostStep::kTransferDisk), m.disk) << m.hostError;
    EXPECT_EQ(RunErrorForHostError(m.hostError, HostStep::kTransferDevice), m.device)
        << m.hostError;
  }
}

TEST(ChannelErrorsTest, AWriteRefusedForWantOfRoomIsAFullMedium) {
  for (const int hostError : {ENOSPC, EFBIG}) {
    EXPECT_TRUE(IsMediumFull(hostError)) << hostError;
  }
  for (const int hostError : {0, EIO, EACCES, EROFS, EAGAIN, EINVAL, ENXIO}) {
    EXPECT_FALSE(IsMediumFull(hostError)) << hostError;
  }
}

}  // namespace
}  // namespace zorbel
