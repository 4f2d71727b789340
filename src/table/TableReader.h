#pragma once

// The one reading of a dBASE table that the dialogue's copy, the command line and the layout
// share: the header figures, the skip to the header length, the records and their ends. Where
// the bytes come from, and what a failed read means, is the source's.

#include <concepts>
#include <cstdint>
#include <string>
#include <string_view>

namespace zorbel {

// The figures of bytes 0-11, little-endian, named for what they mean.
struct TableHeader {
  static constexpr int kFiguresLength = 12;  // bytes 0-11

  uint8_t version = 0;  // byte 0
  uint8_t year = 0;     // bytes 1-3: the last update, YY MM DD
  uint8_t month = 0;
  uint8_t day = 0;
  uint32_t recordCount = 0;   // bytes 4-7: announced only, it limits nothing
  uint16_t headerLength = 0;  // bytes 8-9
  uint16_t recordLength = 0;  // bytes 10-11, the deletion flag included

  // The bytes of a record after its flag: what one converted line holds before CR LF.
  int DataLength() const { return recordLength - 1; }
};

// What a table's bytes are read through.
//   CountedByteRead(): one byte of the header or a record's flag (the dialogue polls its
//                  traps there);
//   PlainByteRead(): one byte of the figures that the dialogue reads without polling;
//   RecordFollows(): the end test before a record (false at the physical end or at a 0x1A
//                  where a record would begin), or false when the source is asked to stop;
//   RecordData():  the data bytes of the record whose flag was just read.
// A source raises its own failure when a read finds too few bytes.
template <typename Source>
concept TableSource = requires(Source source) {
  { source.CountedByteRead() } -> std::same_as<uint8_t>;
  { source.PlainByteRead() } -> std::same_as<uint8_t>;
  { source.RecordFollows() } -> std::same_as<bool>;
  { source.RecordData() } -> std::convertible_to<std::string_view>;
};

template <TableSource Source>
class TableReader {
 public:
  explicit TableReader(Source& source) : source_(source) {}

  // Bytes 0-11. The dialogue polls at bytes 0-4, 8 and 10 only, so those are the counted ones.
  TableHeader ReadHeader() {
    TableHeader header;
    header.version = Counted();
    header.year = Counted();
    header.month = Counted();
    header.day = Counted();
    uint32_t count = Counted();
    count |= uint32_t{Plain()} << 8;
    count |= uint32_t{Plain()} << 16;
    count |= uint32_t{Plain()} << 24;
    header.recordCount = count;
    header.headerLength = Counted();
    header.headerLength |= static_cast<uint16_t>(Plain() << 8);
    header.recordLength = Counted();
    header.recordLength |= static_cast<uint16_t>(Plain() << 8);
    return header;
  }

  // The rest of the header up to its length, each byte handed to `keep`. A header length of 12
  // or less skips nothing: the records then begin at byte 12.
  template <typename Keep>
  void SkipToHeaderLength(const TableHeader& header, Keep&& keep) {
    while (bytesTaken_ < header.headerLength)
      keep(Counted());
  }
  void SkipToHeaderLength(const TableHeader& header) {
    SkipToHeaderLength(header, [](uint8_t) {});
  }
  // The header from byte 0 up to its length, read after the figures: bytes 0-11 held as zeros
  // (the figures hold them), so that an offset into it is one into the table.
  std::string ReadHeaderBytes(const TableHeader& header) {
    std::string bytes(TableHeader::kFiguresLength, '\0');
    SkipToHeaderLength(header, [&bytes](uint8_t byte) { bytes += static_cast<char>(byte); });
    return bytes;
  }

  // Every record up to the end: `take(flag, data)` for each.
  template <typename Take>
  void ReadRecords(Take&& take) {
    while (source_.RecordFollows()) {
      const uint8_t flag = source_.CountedByteRead();
      take(flag, std::string_view(source_.RecordData()));
    }
  }

  // The header bytes taken so far.
  int bytesTaken() const { return bytesTaken_; }

 private:
  uint8_t Counted() {
    const uint8_t byte = source_.CountedByteRead();
    ++bytesTaken_;
    return byte;
  }
  uint8_t Plain() {
    const uint8_t byte = source_.PlainByteRead();
    ++bytesTaken_;
    return byte;
  }

  Source& source_;
  int bytesTaken_ = 0;
};

}  // namespace zorbel
