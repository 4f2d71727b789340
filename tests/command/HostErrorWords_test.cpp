#include "command/HostErrorWords.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace zorbel {
namespace {

// The words a failure line gives after the file's name; the rest come from the C library, in
// lower case.
TEST(HostErrorWordsTest, PlainWordsForEachError) {
  const struct {
    int error;
    const char* words;
  } cases[] = {
      {ENOENT, "no such file"},
      {ENOTDIR, "no such file (a part of the path is no folder)"},
      {EACCES, "permission denied"},
      {EPERM, "permission denied"},
      {EISDIR, "a directory"},
      {ENOSPC, "the medium is full"},
      {EFBIG, "file too large"},
      {EPIPE, "the reader went away"},
      {EROFS, "a read-only file system"},
      {ENAMETOOLONG, "the name is too long"},
      {ELOOP, "too many links on the way"},
      {EIO, "an input or output error of the device"},
      {EBUSY, "device or resource busy"},
      {ETXTBSY, "the file is in use by another program"},
      {EILSEQ, "a name the file system does not take"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(HostErrorWords(c.error), c.words) << c.error;
}

}  // namespace
}  // namespace zorbel
