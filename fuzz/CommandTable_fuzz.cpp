// Any bytes as the table of a command-line conversion over files in memory, read in pieces the
// input chooses: the output holds exactly the lines a small model of the table gives (on a
// failure, the whole lines before it), the status is 0 or 1 as the model says, and standard
// error holds the one failure line or, on a terminal, the summary.
//
// The input: a byte of options (bit 0 --skip-deleted, bit 1 standard error a terminal, bit 2 the
// table a FIFO, bit 3 the output a device, bits 4-5 the line end: CR LF, LF, none, CR LF, bit 6
// --with-flag), a count (0-7) and that many read lengths, a count (0-3) and that many write
// lengths (0: as asked), then the table.

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string>

#include "FuzzCheck.h"
#include "MemoryFiles.h"
#include "command/CommandConversion.h"
#include "command/NumberWords.h"
#include "error/ExitStatus.h"

namespace zorbel::fuzz {
namespace {

constexpr uint8_t kEndMarker = 0x1A;
constexpr long kLargestRecordLength = 32768;
// The version bytes of the formats the layout reads: any other first byte needs a header that
// holds together.
constexpr uint8_t kTableVersions[] = {0x02, 0x03, 0x04, 0x05, 0x07, 0x30, 0x31,
                                      0x32, 0x43, 0x63, 0x7B, 0x83, 0x87, 0x8B,
                                      0x8C, 0x8E, 0xB3, 0xCB, 0xE5, 0xF5, 0xFB};
constexpr const char* kLineEndBytes[] = {"\r\n", "\n", "", "\r\n"};
constexpr LineEnd kLineEndOptions[] = {LineEnd::kCrLf, LineEnd::kLf, LineEnd::kNone,
                                       LineEnd::kCrLf};

struct Expected {
  std::string lines;  // all of them, or the whole lines before the failure
  long records = 0;   // records converted
  long deleted = 0;   // marked deleted, kept or left out
  bool fails = false;
  bool failsInHeader = false;  // before the output is opened: it stays as it was
  bool warned = false;         // a version byte of no known format, on a sound header
};

// A header of another version byte read as dBASE III's: longer than 32 bytes and all there, its
// 32-byte descriptors ended by 0x0D or 0x0A with 0, 1 or 263 header bytes after it, and a record
// length of the fields' lengths and the flag, or one whose records fill a file of known size.
bool HoldsTogether(std::string_view table, bool sizeKnown) {
  const auto byte = [&table](std::size_t at) { return static_cast<uint8_t>(table[at]); };
  const std::size_t headerLength = byte(8) | std::size_t{byte(9)} << 8;
  const long recordLength = byte(10) | long{byte(11)} << 8;
  const uint64_t count =
      byte(4) | uint64_t{byte(5)} << 8 | uint64_t{byte(6)} << 16 | uint64_t{byte(7)} << 24;
  if (headerLength <= 32 || table.size() < headerLength) return false;
  long lengths = 0;
  std::size_t at = 32;
  for (; at < headerLength && byte(at) != 0x0D && byte(at) != 0x0A; at += 32) {
    if (at + 32 > headerLength) return false;
    lengths += byte(at + 16) + (byte(at + 11) == 'C' ? 256 * byte(at + 17) : 0);
  }
  if (at >= headerLength) return false;
  const std::size_t after = headerLength - at - 1;
  if (after != 0 && after != 1 && after != 263) return false;
  if (recordLength == lengths + 1) return true;
  const uint64_t filled = headerLength + count * static_cast<uint64_t>(recordLength);
  return sizeKnown && recordLength != 0 && (table.size() == filled || table.size() == filled + 1);
}

// The conversion as the table's bytes define it, written apart from the program's reader.
Expected Model(std::string_view table, bool sizeKnown, bool skipDeleted, bool withFlag,
               std::string_view lineEnd) {
  Expected expected;
  const auto byte = [&table](std::size_t at) { return static_cast<uint8_t>(table[at]); };
  if (table.size() < 12) return {"", 0, 0, true, true};
  expected.warned = std::find(std::begin(kTableVersions), std::end(kTableVersions), byte(0)) ==
                    std::end(kTableVersions);
  if (expected.warned && !HoldsTogether(table, sizeKnown)) return {"", 0, 0, true, true};
  const std::size_t headerLength = byte(8) | std::size_t{byte(9)} << 8;
  const long recordLength = byte(10) | long{byte(11)} << 8;
  std::size_t at = headerLength > 12 ? headerLength : 12;
  if (table.size() < at) return {"", 0, 0, true, true};
  if (recordLength == 0 || recordLength > kLargestRecordLength) return {"", 0, 0, true, true};
  while (at < table.size() && byte(at) != kEndMarker) {
    if (table.size() - at < static_cast<std::size_t>(recordLength)) {
      expected.fails = true;
      return expected;
    }
    if (byte(at) == '*') ++expected.deleted;
    if (!skipDeleted || byte(at) != '*') {
      const std::size_t from = withFlag ? at : at + 1;
      expected.lines.append(
          table.substr(from, static_cast<std::size_t>(recordLength) - (from - at)));
      expected.lines += lineEnd;
      ++expected.records;
    }
    at += static_cast<std::size_t>(recordLength);
  }
  return expected;
}

std::vector<std::size_t> TakeCuts(InputBytes& input, int most) {
  std::vector<std::size_t> cuts(input.Take() % (most + 1));
  for (std::size_t& cut : cuts)
    cut = input.Take();
  return cuts;
}

}  // namespace
}  // namespace zorbel::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  using namespace zorbel;
  using namespace zorbel::fuzz;
  InputBytes input(data, size);
  const uint8_t options = input.Take();
  MemoryCommandHost host;
  host.files.readCuts = TakeCuts(input, 7);
  host.files.writeCuts = TakeCuts(input, 3);
  host.errorIsTerminal = (options & 0x02) != 0;
  const std::string_view table = input.TakeRest();
  host.files.Put("t.dbf", std::string(table),
                 (options & 0x04) ? FileKind::kDevice : FileKind::kRegular);
  // An output that exists already: a regular one to be cut, or a device that takes the lines.
  const bool outputDevice = (options & 0x08) != 0;
  const std::string before = outputDevice ? "" : "old";
  host.files.Put("o.txt", before, outputDevice ? FileKind::kDevice : FileKind::kRegular);

  ConversionRequest request;
  request.table = "t.dbf";
  request.output = "o.txt";
  request.skipDeleted = (options & 0x01) != 0;
  request.withFlag = (options & 0x40) != 0;
  const int lineEnd = (options >> 4) & 0x03;
  request.lineEnd = kLineEndOptions[lineEnd];
  const int status = ConvertOnCommandLine(request, host);

  const Expected expected = Model(table, (options & 0x04) == 0, request.skipDeleted,
                                  request.withFlag, kLineEndBytes[lineEnd]);
  const std::string output = host.files.Bytes("o.txt").value_or("(gone)");
  Require(output == (expected.failsInHeader ? before : expected.lines),
          "the output holds exactly the model's whole lines, or what it held before the table "
          "failed in its header");
  if (!expected.fails) {
    Require(status == exit_status::kNormal, "a table that converts ends with status 0");
    const std::string warning = "zorbel: t.dbf: warning: version byte ";
    Require(host.errors.starts_with(warning) == expected.warned,
            "a table of an unknown version byte is told first, and only such a table");
    if (!host.errorIsTerminal) {
      Require(
          expected.warned ? host.errors.find('\n') == host.errors.size() - 1 : host.errors.empty(),
          "a conversion off a terminal prints nothing but that warning");
    } else {
      const std::string summary = "\r" +
                                  RecordsWord(static_cast<unsigned long long>(expected.records)) +
                                  " written, " + WithThousands(expected.deleted) +
                                  " marked deleted " + (request.skipDeleted ? "skipped" : "kept");
      Require(host.errors.find(summary) != std::string::npos && host.errors.ends_with("\n"),
              "on a terminal the summary counts the records written and those marked deleted");
    }
    return 0;
  }
  Require(status == exit_status::kFailure, "a table that fails ends with status 1");
  // The failure line follows whatever the progress line left on a terminal.
  const std::size_t line = host.errors.rfind("zorbel: t.dbf: ");
  Require(line != std::string::npos, "a failure is told in one line naming the table");
  const std::string_view told = std::string_view(host.errors).substr(line);
  Require(told.find('\n') == told.size() - 1, "the failure is one line");
  const std::string written =
      "; " + RecordsWord(static_cast<unsigned long long>(expected.records)) + " written\n";
  Require(told.ends_with(written) == (expected.records > 0),
          "the failure line counts the lines written where some were");
  return 0;
}
