// The floor for zorbel's copy on a terminal: the same table read in 512-byte reads, the same
// lines handed out in 512-byte writes, and per record one write to the terminal on standard
// output of the bytes zorbel sends for its counter (a cursor move and the characters that
// changed). No screen, no keys, no traps: what is left is the I/O the copy cannot do without.
//
//   zorbel_terminal_reference TABLE OUTPUT

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <vector>

namespace {

constexpr std::size_t kBlock = 512;

bool WriteAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t written = write(fd, data, size);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

class BlockReader {
 public:
  explicit BlockReader(int fd) : fd_(fd) {}

  // The next byte without taking it; -1 at the end.
  int Peek() {
    if (next_ == filled_ && !Fill()) return -1;
    return static_cast<unsigned char>(block_[next_]);
  }

  bool Take(char* to, std::size_t count) {
    while (count > 0) {
      if (next_ == filled_ && !Fill()) return false;
      const std::size_t part = std::min(count, filled_ - next_);
      std::memcpy(to, block_.data() + next_, part);
      next_ += part;
      to += part;
      count -= part;
    }
    return true;
  }

 private:
  bool Fill() {
    ssize_t got;
    do {
      got = read(fd_, block_.data(), kBlock);
    } while (got < 0 && errno == EINTR);
    next_ = 0;
    filled_ = got > 0 ? static_cast<std::size_t>(got) : 0;
    return filled_ > 0;
  }

  int fd_;
  std::array<char, kBlock> block_{};
  std::size_t next_ = 0;
  std::size_t filled_ = 0;
};

class BlockWriter {
 public:
  explicit BlockWriter(int fd) : fd_(fd) {}

  bool Put(const char* data, std::size_t size) {
    while (size > 0) {
      const std::size_t part = std::min(size, kBlock - used_);
      std::memcpy(block_.data() + used_, data, part);
      used_ += part;
      data += part;
      size -= part;
      if (used_ == kBlock && !Flush()) return false;
    }
    return true;
  }

  bool Flush() {
    const bool ok = WriteAll(fd_, block_.data(), used_);
    used_ = 0;
    return ok;
  }

 private:
  int fd_;
  std::array<char, kBlock> block_{};
  std::size_t used_ = 0;
};

// The counter's field as zorbel shows it through "##,###": right-aligned in six positions, or
// "%" in front of a wider number (the counts here never need the exponent form).
std::size_t CountField(unsigned long count, char (&field)[24]) {
  char digits[24];
  const int size = std::snprintf(digits, sizeof digits, "%lu", count);
  char grouped[24];
  std::size_t width = 0;
  for (int i = 0; i < size; ++i) {
    if (i != 0 && (size - i) % 3 == 0) grouped[width++] = ',';
    grouped[width++] = digits[i];
  }
  std::size_t used = 0;
  if (width <= 6) {
    for (; used < 6 - width; ++used)
      field[used] = ' ';
  } else {
    field[used++] = '%';
  }
  std::memcpy(field + used, grouped, width);
  return used + width;
}

// Row 16 as the terminal shows it, and the bytes that bring the counter on it up to date: a
// cursor move to each run of changed cells, then the cells.
class CounterRow {
 public:
  CounterRow() {
    row_.fill(' ');
    std::memcpy(row_.data() + kOfColumn - 1, "of ", 3);
  }

  // Valid until the next call.
  std::string_view Update(unsigned long count) {
    char field[24];
    const std::size_t width = CountField(count, field);
    std::size_t used = 0;
    for (std::size_t i = 0; i < width; ++i) {
      const int column = kCounterColumn + static_cast<int>(i);
      if (column > 80 || row_[column - 1] == field[i]) continue;
      if (column != cursorColumn_) {
        used += static_cast<std::size_t>(
            std::snprintf(out_.data() + used, out_.size() - used, "\x1b[16;%dH", column));
      }
      out_[used++] = field[i];
      row_[column - 1] = field[i];
      cursorColumn_ = column + 1;
    }
    return {out_.data(), used};
  }

 private:
  static constexpr int kCounterColumn = 42;
  static constexpr int kOfColumn = 49;
  std::array<char, 80> row_{};
  std::array<char, 256> out_{};  // at most a move and a character per cell of the field
  int cursorColumn_ = 0;         // unknown before the first update
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: zorbel_terminal_reference TABLE OUTPUT\n");
    return 2;
  }
  const int in = open(argv[1], O_RDONLY | O_CLOEXEC);
  const int out = open(argv[2], O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (in < 0 || out < 0) {
    std::perror("zorbel_terminal_reference");
    return 1;
  }
  BlockReader table(in);
  BlockWriter lines(out);

  unsigned char header[12];
  if (!table.Take(reinterpret_cast<char*>(header), sizeof header)) return 1;
  const std::size_t headerLength = header[8] + 256u * header[9];
  const std::size_t recordLength = header[10] + 256u * header[11];
  if (recordLength < 1) return 1;
  std::vector<char> skipped(headerLength > 12 ? headerLength - 12 : 0);
  if (!table.Take(skipped.data(), skipped.size())) return 1;

  std::vector<char> record(recordLength);  // the flag, then the data
  CounterRow counter;
  unsigned long converted = 0;
  for (;;) {
    const int next = table.Peek();
    if (next == -1 || next == 0x1A) break;
    if (!table.Take(record.data(), recordLength)) return 1;
    if (!lines.Put(record.data() + 1, recordLength - 1) || !lines.Put("\r\n", 2)) return 1;
    const std::string_view update = counter.Update(++converted);
    if (!WriteAll(STDOUT_FILENO, update.data(), update.size())) return 1;
  }
  if (!lines.Flush()) return 1;
  close(out);
  close(in);
  return 0;
}
