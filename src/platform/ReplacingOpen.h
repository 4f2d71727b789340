#pragma once

#include <string>

#include "platform/FileSystem.h"

namespace zorbel {

// The one way the products open an output that replaces what its name holds: nothing is cut at
// the open, so that the caller may first make sure the file may be replaced (that it is not a
// file it reads, not a directory), and cut it then with CutUnlessEmpty, or at its first write.

// An output opened for replacing, its content still whole.
struct ReplacingOpen {
  // The step that failed.
  enum Step {
    kOpen,    // opening the file for writing, the one just made too
    kCreate,  // making it, when no file had the name
    kFacts,   // telling what the open handle holds
  };

  OwnedHandle handle;    // open when error is 0
  FileFacts facts;       // of the file the handle holds
  bool created = false;  // no file had the name: an empty one was made
  int error = 0;         // the host's error number of the failed step, else 0
  Step failed = kOpen;
};

// Opens the file the path names for writing; a name that holds no file (ENOENT) gets an empty
// one, opened in turn. The handle is closed again when a later step fails.
ReplacingOpen OpenForReplacing(FileSystem& files, const std::string& path);

// Cuts the file the handle holds to nothing, unless it is known to be empty: ext4 takes a file cut
// to nothing for one being replaced and writes all of it out at its close, which then waits.
// Gives the host's error number of the cut, or 0.
int CutUnlessEmpty(FileSystem& files, FileSystem::Handle handle);

}  // namespace zorbel
