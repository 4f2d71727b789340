#include "winhost/WindowsFileSystem.h"

#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

#include "error/TerminationRequested.h"
#include "winhost/ConsoleControl.h"
#include "winhost/WideText.h"
#include "winhost/WindowsErrors.h"

namespace zorbel {
namespace {

// One ReadFile or WriteFile moves at most a DWORD's worth; 1 GiB keeps well inside it.
constexpr std::size_t kLargestTransfer = std::size_t{1} << 30;
// The identity's volume for a handle that is on none (a console, a pipe).
constexpr std::uint64_t kNoVolume = ~std::uint64_t{0};

HANDLE Win32(FileSystem::Handle handle) {
  return reinterpret_cast<HANDLE>(handle);
}

int LastError() {
  return SeamErrorNumber(::GetLastError());
}

FileSystem::OpenResult Open(const std::string& path, DWORD access, DWORD share, DWORD disposition,
                            DWORD flags = FILE_ATTRIBUTE_NORMAL) {
  const std::wstring wide = WideFromUtf8(path);
  const HANDLE handle =
      ::CreateFileW(wide.c_str(), access, share, nullptr, disposition, flags, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return Failed<FileSystem::OpenResult>(LastError());
  FileSystem::OpenResult opened;
  opened.handle = reinterpret_cast<FileSystem::Handle>(handle);
  return opened;
}

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

std::uint64_t Wide64(DWORD high, DWORD low) {
  return (std::uint64_t{high} << 32) | low;
}

// The volume's serial number and the file's 128-bit ID (folded to 64 bits: NTFS's are 64 bits
// wide), or the older 64-bit file index where the file system gives no ID.
std::optional<FileIdentity> IdentityOf(HANDLE handle) {
  FILE_ID_INFO id{};
  if (::GetFileInformationByHandleEx(handle, FileIdInfo, &id, sizeof id)) {
    std::uint64_t low = 0, high = 0;
    std::memcpy(&low, id.FileId.Identifier, sizeof low);
    std::memcpy(&high, id.FileId.Identifier + sizeof low, sizeof high);
    return FileIdentity{id.VolumeSerialNumber, low ^ high};
  }
  BY_HANDLE_FILE_INFORMATION information{};
  if (!::GetFileInformationByHandle(handle, &information)) return std::nullopt;
  return FileIdentity{information.dwVolumeSerialNumber,
                      Wide64(information.nFileIndexHigh, information.nFileIndexLow)};
}

}  // namespace

void WindowsFileSystem::ThrowIfStopped() const {
  if (stop_ == nullptr) return;
  if (const int signal = stop_->load(); signal != 0) throw TerminationRequested{signal};
}

FileSystem::OpenResult WindowsFileSystem::OpenForReading(const std::string& path) {
  ThrowIfStopped();
  return Open(path, GENERIC_READ, kShareAll, OPEN_EXISTING,
              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN);
}

FileSystem::OpenResult WindowsFileSystem::OpenForWriting(const std::string& path) {
  ThrowIfStopped();
  return Open(path, GENERIC_WRITE, FILE_SHARE_READ, OPEN_EXISTING);
}

int WindowsFileSystem::Create(const std::string& path) {
  ThrowIfStopped();
  const OpenResult created = Open(path, GENERIC_WRITE, FILE_SHARE_READ, OPEN_ALWAYS);
  if (created.error != 0) return created.error;
  return Close(created.handle);
}

int WindowsFileSystem::CutTo(Handle handle, std::uint64_t length) {
  // SetEndOfFile cuts where the file pointer is; the next write still lands where it would.
  LARGE_INTEGER at{}, to{};
  if (!::SetFilePointerEx(Win32(handle), LARGE_INTEGER{}, &at, FILE_CURRENT)) return LastError();
  to.QuadPart = static_cast<LONGLONG>(length);
  if (!::SetFilePointerEx(Win32(handle), to, nullptr, FILE_BEGIN)) return LastError();
  const bool cut = ::SetEndOfFile(Win32(handle));
  const int error = cut ? 0 : LastError();
  ::SetFilePointerEx(Win32(handle), at, nullptr, FILE_BEGIN);
  return error;
}

FileSystem::TransferResult WindowsFileSystem::Transferred(bool done, unsigned long count) const {
  if (done) {
    TransferResult moved;
    moved.count = count;
    return moved;
  }
  const DWORD error = ::GetLastError();
  if (error == ERROR_OPERATION_ABORTED) ThrowIfStopped();
  return Failed<TransferResult>(SeamErrorNumber(error));
}

FileSystem::TransferResult WindowsFileSystem::Read(Handle handle, char* buffer, std::size_t count) {
  DWORD got = 0;
  const auto want = static_cast<DWORD>(std::min(count, kLargestTransfer));
  const bool done = ::ReadFile(Win32(handle), buffer, want, &got, nullptr);
  // A pipe whose writer is gone has ended.
  if (!done && (::GetLastError() == ERROR_BROKEN_PIPE || ::GetLastError() == ERROR_HANDLE_EOF)) {
    return {};
  }
  return Transferred(done, got);
}

FileSystem::TransferResult WindowsFileSystem::Write(Handle handle, const char* bytes,
                                                    std::size_t count, FileKind) {
  DWORD put = 0;
  const auto give = static_cast<DWORD>(std::min(count, kLargestTransfer));
  const bool done = ::WriteFile(Win32(handle), bytes, give, &put, nullptr);
  return Transferred(done, put);
}

FileSystem::TransferResult WindowsFileSystem::WriteWithin(Handle handle, const char* bytes,
                                                          std::size_t count,
                                                          std::chrono::milliseconds limit) {
  // A blocked WriteFile ends only when cancelled: a watchdog cancels it once the time is up,
  // again and again until it has ended, so that a cancel just before the call starts is not lost.
  const HANDLE self = DuplicateThisThread();
  if (self == nullptr) return Failed<TransferResult>(LastError());
  std::mutex mutex;
  std::condition_variable ended;
  bool finished = false;
  bool cancelled = false;
  std::thread watchdog([&] {
    std::unique_lock lock(mutex);
    if (ended.wait_for(lock, limit, [&] { return finished; })) return;
    cancelled = true;
    while (!finished) {
      ::CancelSynchronousIo(self);
      ended.wait_for(lock, std::chrono::milliseconds(10));
    }
  });
  DWORD put = 0;
  const auto give = static_cast<DWORD>(std::min(count, kLargestTransfer));
  bool written = false;
  DWORD error = ERROR_SUCCESS;
  for (;;) {
    written = ::WriteFile(Win32(handle), bytes, give, &put, nullptr);
    error = written ? ERROR_SUCCESS : ::GetLastError();
    if (written || error != ERROR_OPERATION_ABORTED) break;
    // Cancelled by a stop's repeated cancels, not by the limit: the limit still holds.
    const std::lock_guard lock(mutex);
    if (cancelled) break;
  }
  {
    const std::lock_guard lock(mutex);
    finished = true;
  }
  ended.notify_one();
  watchdog.join();
  ::CloseHandle(self);
  if (!written) {
    return Failed<TransferResult>(
        cancelled && error == ERROR_OPERATION_ABORTED ? ETIMEDOUT : SeamErrorNumber(error));
  }
  TransferResult moved;
  moved.count = put;
  return moved;
}

FileSystem::PositionResult WindowsFileSystem::NextWriteAt(Handle handle) {
  LARGE_INTEGER at{};
  if (!::SetFilePointerEx(Win32(handle), LARGE_INTEGER{}, &at, FILE_CURRENT)) {
    return Failed<PositionResult>(LastError());
  }
  return {static_cast<std::uint64_t>(at.QuadPart), 0};
}

int WindowsFileSystem::Close(Handle handle) {
  return ::CloseHandle(Win32(handle)) ? 0 : LastError();
}

FileSystem::FactsResult WindowsFileSystem::FactsOfPath(const std::string& path) {
  // No access asked, every sharing allowed: only the facts, even of a file another program
  // holds; backup semantics so that a folder opens too.
  const OpenResult opened = Open(path, 0, kShareAll, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS);
  if (opened.error != 0) return Failed<FactsResult>(opened.error);
  const FactsResult facts = FactsOfHandle(opened.handle);
  Close(opened.handle);
  return facts;
}

FileSystem::FactsResult WindowsFileSystem::FactsOfHandle(Handle handle) {
  ::SetLastError(ERROR_SUCCESS);
  const DWORD type = ::GetFileType(Win32(handle));
  FactsResult looked;
  if (type == FILE_TYPE_DISK) {
    FILE_STANDARD_INFO standard{};
    if (!::GetFileInformationByHandleEx(Win32(handle), FileStandardInfo, &standard,
                                        sizeof standard)) {
      return Failed<FactsResult>(LastError());
    }
    const std::optional<FileIdentity> identity = IdentityOf(Win32(handle));
    if (!identity) return Failed<FactsResult>(LastError());
    looked.facts.kind = standard.Directory ? FileKind::kDirectory : FileKind::kRegular;
    looked.facts.identity = *identity;
    if (!standard.Directory)
      looked.facts.size = static_cast<std::uint64_t>(standard.EndOfFile.QuadPart);
    return looked;
  }
  if (type == FILE_TYPE_UNKNOWN && ::GetLastError() != ERROR_SUCCESS) {
    return Failed<FactsResult>(LastError());
  }
  looked.facts.kind =
      type == FILE_TYPE_CHAR || type == FILE_TYPE_PIPE ? FileKind::kDevice : FileKind::kOther;
  looked.facts.identity = {kNoVolume, static_cast<std::uint64_t>(handle)};
  return looked;
}

std::optional<std::string> WindowsFileSystem::CurrentDirectory() {
  const DWORD needed = ::GetCurrentDirectoryW(0, nullptr);
  if (needed == 0) return std::nullopt;
  std::wstring directory(needed, L'\0');
  const DWORD length = ::GetCurrentDirectoryW(needed, directory.data());
  if (length == 0 || length >= needed) return std::nullopt;
  directory.resize(length);
  return Utf8FromWide(directory);
}

std::size_t WindowsFileSystem::LongestPath() const {
  return MAX_PATH - 1;
}

}  // namespace zorbel
