#include "table/TableLayout.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <utility>

#include "codepage/Cp437.h"
#include "table/NumberText.h"
#include "table/TableRecognition.h"

namespace zorbel {
namespace {

// The byte that ends the descriptor list; some writers (DBD::XBase) store a line feed.
constexpr bool IsListEnd(uint8_t byte) {
  return byte == 0x0D || byte == 0x0A;
}
constexpr std::size_t kLanguageDriverAt = 29;

// Where the descriptors lie and how one reads, by format.
struct DescriptorForm {
  std::size_t listStart;
  std::size_t size;
  std::size_t nameLength;
  std::size_t typeAt, lengthAt, decimalsAt;
  bool displacement;  // bytes 12-15 give the field's place in the record, byte 18 its flags
};

constexpr DescriptorForm kDbase3Form{32, 32, 11, 11, 16, 17, false};
constexpr DescriptorForm kVisualFoxProForm{32, 32, 11, 11, 16, 17, true};
constexpr DescriptorForm kDbase7Form{68, 48, 32, 32, 33, 34, false};

struct Format {
  uint8_t version;
  const char* name;
  const DescriptorForm* form;
};

constexpr Format kFormats[] = {
    {0x02, "FoxBASE", &kDbase3Form},
    {0xFB, "FoxBASE", &kDbase3Form},
    {0x03, "dBASE III", &kDbase3Form},
    {0x83, "dBASE III with memo", &kDbase3Form},
    {0x43, "dBASE IV SQL table", &kDbase3Form},
    {0x63, "dBASE IV SQL system", &kDbase3Form},
    {0x8B, "dBASE IV with memo", &kDbase3Form},
    {0xCB, "dBASE IV SQL table with memo", &kDbase3Form},
    {0x05, "dBASE 5", &kDbase3Form},
    {0x30, "Visual FoxPro", &kVisualFoxProForm},
    {0x31, "Visual FoxPro with autoincrement", &kVisualFoxProForm},
    {0x32, "Visual FoxPro with varchar", &kVisualFoxProForm},
    {0xF5, "FoxPro with memo", &kDbase3Form},
    {0x04, "dBASE 7", &kDbase7Form},
    {0x8C, "dBASE 7 with memo", &kDbase7Form},
    {0x07, "Visual Objects dBASE III", &kDbase3Form},  // its first versions
    {0x87, "Visual Objects dBASE III with memo", &kDbase3Form},
    {0x7B, "dBASE IV with memo", &kDbase3Form},
    {0x8E, "dBASE IV with SQL table", &kDbase3Form},
    {0xB3, "Flagship with .dbv and .dbt memo", &kDbase3Form},
    {0xE5, "Clipper SIX with SMT memo", &kDbase3Form},
};

struct CodePageRow {
  int codePage;
  const char* encoding;  // iconv's name; null where the C library has none
  std::initializer_list<uint8_t> drivers;
};

const CodePageRow kCodePages[] = {
    {437, "CP437", {0x01, 0x09, 0x0B, 0x0D, 0x0F, 0x11, 0x15, 0x18, 0x19, 0x1B}},
    {850, "CP850", {0x02, 0x0A, 0x0E, 0x10, 0x12, 0x14, 0x16, 0x1A, 0x1D, 0x25, 0x37}},
    {1252, "CP1252", {0x03, 0x57, 0x58, 0x59}},
    {10000, "MACINTOSH", {0x04}},
    {865, "CP865", {0x08, 0x17, 0x66}},
    {932, "CP932", {0x13, 0x7B}},
    {863, "CP863", {0x1C, 0x6C}},
    {852, "CP852", {0x1F, 0x22, 0x23, 0x40, 0x64, 0x87}},
    {860, "CP860", {0x24}},
    {866, "CP866", {0x26, 0x65}},
    {936, "CP936", {0x4D, 0x7A}},
    {949, "CP949", {0x4E, 0x79}},
    {950, "CP950", {0x4F, 0x78}},
    {874, "CP874", {0x50, 0x7C}},
    {861, "CP861", {0x67}},
    {737, "CP737", {0x6A, 0x86}},
    {857, "CP857", {0x6B, 0x88}},
    {1255, "CP1255", {0x7D}},
    {1256, "CP1256", {0x7E}},
    {10007, "MAC-CYRILLIC", {0x96}},
    {10029, "MAC-CENTRALEUROPE", {0x97}},
    {10006, nullptr, {0x98}},  // Mac Greek: glibc's iconv has no such table
    {1250, "CP1250", {0xC8}},
    {1251, "CP1251", {0xC9}},
    {1254, "CP1254", {0xCA}},
    {1253, "CP1253", {0xCB}},
    {1257, "CP1257", {0xCC}},
};

// What a field's type says of its bytes; every other type is text.
constexpr std::pair<uint8_t, FieldContent> kContents[] = {
    {'M', FieldContent::kMemoBlock}, {'G', FieldContent::kMemoBlock},
    {'P', FieldContent::kMemoBlock}, {'W', FieldContent::kMemoBlock},  // Visual FoxPro's blob
    {'I', FieldContent::kBinary},    {'B', FieldContent::kBinary},
    {'Y', FieldContent::kBinary},    {'T', FieldContent::kBinary},
    {'0', FieldContent::kBinary},    {'Q', FieldContent::kBinary},  // Visual FoxPro's varbinary
    {'@', FieldContent::kBinary},    {'+', FieldContent::kBinary},  // dBASE 7's timestamp,
    {'O', FieldContent::kBinary},                                   // autoincrement, double
};

uint8_t ByteAt(std::string_view bytes, std::size_t at) {
  return static_cast<uint8_t>(bytes[at]);
}

uint32_t Little32(std::string_view bytes, std::size_t at) {
  uint32_t value = 0;
  for (int i = 3; i >= 0; --i)
    value = value << 8 | ByteAt(bytes, at + static_cast<std::size_t>(i));
  return value;
}

std::string TwoDigits(int value) {
  std::string digits = std::to_string(value);
  if (value < 10) digits.insert(digits.begin(), '0');
  return digits;
}

// A field as its descriptor tells it; `displacement` is Visual FoxPro's place in the record
// (the flag byte at 0, so it is the field's first column), 0 where none is given.
struct Descriptor {
  FieldLayout field;
  uint32_t displacement = 0;
};

Descriptor ReadDescriptor(std::string_view bytes, const DescriptorForm& form) {
  Descriptor descriptor;
  FieldLayout& field = descriptor.field;
  const std::string_view name = bytes.substr(0, form.nameLength);
  field.name = std::string(name.substr(0, name.find('\0')));
  field.type = ByteAt(bytes, form.typeAt);
  field.length = ByteAt(bytes, form.lengthAt);
  field.decimals = ByteAt(bytes, form.decimalsAt);
  // A character field longer than 255 bytes keeps the high byte of its length in the decimals.
  if (field.type == 'C') {
    field.length += 256 * field.decimals;
    field.decimals = 0;
  }
  if (form.displacement) {
    descriptor.displacement = Little32(bytes, 12);
    field.hidden = (ByteAt(bytes, 18) & 0x01) != 0;
  }
  for (const auto& [type, content] : kContents) {
    if (field.type == type) field.content = content;
  }
  return descriptor;
}

// Where each descriptor of a form begins, up to the list's end or the header's; `cutAt` is the
// place of one the header length cuts short (a piece of NULs is padding, not a descriptor).
struct DescriptorList {
  std::vector<std::size_t> starts;
  std::optional<std::size_t> cutAt;
  bool endFound = false;  // a list end byte right after the last descriptor
};

DescriptorList WalkList(std::string_view headerBytes, std::size_t headerLength,
                        const DescriptorForm& form) {
  DescriptorList list;
  for (std::size_t at = form.listStart; at < headerLength; at += form.size) {
    if (IsListEnd(ByteAt(headerBytes, at))) {
      list.endFound = true;
      break;
    }
    if (at + form.size > headerLength) {
      const std::string_view piece = headerBytes.substr(at, headerLength - at);
      if (piece.find_first_not_of('\0') != std::string_view::npos) list.cutAt = at;
      break;
    }
    list.starts.push_back(at);
  }
  return list;
}

// A dBASE 7 version byte on a table whose header holds dBASE IV's 32-byte descriptors, and no
// whole list of 48-byte ones: some writers give dBASE IV tables version 4.
bool HoldsShortDescriptors(std::string_view headerBytes, std::size_t headerLength) {
  const bool longFit = headerLength >= kDbase7Form.listStart &&
                       !WalkList(headerBytes, headerLength, kDbase7Form).cutAt;
  if (longFit || headerLength < kDbase3Form.listStart) return false;
  const DescriptorList shortList = WalkList(headerBytes, headerLength, kDbase3Form);
  return shortList.endFound && !shortList.cutAt;
}

bool HasHighBytes(std::string_view bytes) {
  return std::any_of(bytes.begin(), bytes.end(),
                     [](char c) { return static_cast<uint8_t>(c) >= 0x80; });
}

// Decoded text with its control characters shown as their code page 437 pictures, as the rows
// show every other name.
std::string ControlsAsPictures(std::string_view utf8) {
  std::string shown;
  for (const char c : utf8) {
    const auto byte = static_cast<uint8_t>(c);
    if (byte < 0x20 || byte == 0x7F) {
      shown += Cp437ToUtf8(std::string_view(&c, 1));
    } else {
      shown += c;
    }
  }
  return shown;
}

// Each name from the table's code page to UTF-8. Code page 437 serves where none is given or
// the host cannot decode the one given; a warning says so where a name holds a byte it changes.
void DecodeNames(std::vector<Descriptor>& descriptors, const TextDecoder& decoder,
                 TableLayout& layout) {
  const bool anyHigh =
      std::any_of(descriptors.begin(), descriptors.end(),
                  [](const Descriptor& descriptor) { return HasHighBytes(descriptor.field.name); });
  const std::optional<int> codePage = layout.codePage;
  const bool decodable = codePage && *codePage != 437 && layout.encoding &&
                         decoder.ToUtf8(*layout.encoding, "").has_value();
  if (!decodable) {
    for (Descriptor& descriptor : descriptors)
      descriptor.field.name = Cp437ToUtf8(descriptor.field.name);
    if (anyHigh && codePage != 437) {
      layout.warnings.push_back(
          (codePage ? "code page " + std::to_string(*codePage) + " cannot be decoded here"
                    : std::string("no code page is given")) +
          "; the field names are read as code page 437");
    }
    return;
  }
  for (Descriptor& descriptor : descriptors) {
    std::string& name = descriptor.field.name;
    if (const auto decoded = decoder.ToUtf8(*layout.encoding, name)) {
      name = ControlsAsPictures(*decoded);
    } else {
      name = Cp437ToUtf8(name);
      layout.warnings.push_back("the field name " + name + " is not code page " +
                                std::to_string(*codePage) + " text; it is read as code page 437");
    }
  }
}

// Columns of a line, in 64 bits: a displacement near 2^32 plus a length does not overflow.
struct Columns {
  int64_t first = 0;
  int64_t last = 0;
};

// A field's name in a warning, as UTF-8 like the rows show it.
std::string NameShown(const FieldLayout& field) {
  return field.name.empty() ? "(no name)" : field.name;
}

std::string ColumnsWords(const Columns& columns) {
  return "columns " + WithThousands(columns.first) + " to " + WithThousands(columns.last);
}

// Why the places the descriptors give cannot be used, or nothing when they can: every field
// must lie inside the line, and no two may share a column.
std::optional<std::string> PlacesRefused(const std::vector<Descriptor>& descriptors,
                                         const std::vector<Columns>& places, int64_t lineLength) {
  std::vector<std::size_t> order(places.size());
  for (std::size_t i = 0; i < order.size(); ++i) {
    const Columns& place = places[i];
    const std::string field = "field " + NameShown(descriptors[i].field);
    if (place.last < place.first) return field + " has a length of 0";
    if (place.first < 1 || place.last > lineLength) {
      return field + " would fill " + ColumnsWords(place) + ", outside the " +
             WithThousands(lineLength) + "-byte line";
    }
    order[i] = i;
  }
  std::sort(order.begin(), order.end(),
            [&places](std::size_t a, std::size_t b) { return places[a].first < places[b].first; });
  for (std::size_t k = 1; k < order.size(); ++k) {
    const std::size_t before = order[k - 1];
    const std::size_t after = order[k];
    if (places[after].first <= places[before].last) {
      return "fields " + NameShown(descriptors[before].field) + " (" +
             ColumnsWords(places[before]) + ") and " + NameShown(descriptors[after].field) + " (" +
             ColumnsWords(places[after]) + ") overlap";
    }
  }
  return std::nullopt;
}

// Each field's columns: the descriptors' places where they all hold, otherwise each field right
// after the one before. A field is never shown outside the line: one reaching past its end is
// shown up to it, one that cannot fill a column of it is left out; a warning tells each.
void PlaceFields(std::vector<Descriptor>& descriptors, int lineLength, TableLayout& layout) {
  std::vector<Columns> places;
  int64_t next = 1;
  for (const Descriptor& descriptor : descriptors) {
    places.push_back({next, next + descriptor.field.length - 1});
    next += descriptor.field.length;
  }
  const bool placesGiven =
      std::any_of(descriptors.begin(), descriptors.end(),
                  [](const Descriptor& descriptor) { return descriptor.displacement != 0; });
  if (placesGiven) {
    std::vector<Columns> given;
    for (const Descriptor& descriptor : descriptors) {
      const int64_t first = descriptor.displacement;
      given.push_back({first, first + descriptor.field.length - 1});
    }
    if (const auto refused = PlacesRefused(descriptors, given, lineLength)) {
      layout.warnings.push_back(*refused + "; the fields are placed one after another instead");
    } else {
      places = std::move(given);
    }
  }

  std::vector<std::string> leftOut;
  for (std::size_t i = 0; i < descriptors.size(); ++i) {
    FieldLayout& field = descriptors[i].field;
    const Columns& place = places[i];
    if (place.last < place.first || place.first > lineLength) {
      leftOut.push_back(NameShown(field));
      continue;
    }
    if (place.last > lineLength) {
      layout.warnings.push_back("field " + NameShown(field) + " would fill " + ColumnsWords(place) +
                                ", past the end of the " + WithThousands(lineLength) +
                                "-byte line; it is shown up to column " +
                                WithThousands(lineLength));
    }
    field.first = static_cast<int>(place.first);
    field.last = static_cast<int>(std::min<int64_t>(place.last, lineLength));
    layout.fields.push_back(std::move(field));
  }
  if (!leftOut.empty()) {
    const bool one = leftOut.size() == 1;
    std::string names;
    for (const std::string& name : leftOut)
      names += (names.empty() ? "" : ", ") + name;
    layout.warnings.push_back((one ? "field " : "fields ") + names + (one ? " fills" : " fill") +
                              " no column of the " + WithThousands(lineLength) + "-byte line; " +
                              (one ? "it is" : "they are") + " left out");
  }
}

}  // namespace

bool IsKnownFormat(uint8_t versionByte) {
  return std::any_of(std::begin(kFormats), std::end(kFormats),
                     [versionByte](const Format& f) { return f.version == versionByte; });
}

ListShape Dbase3ListShape(std::string_view headerBytes) {
  const DescriptorList list = WalkList(headerBytes, headerBytes.size(), kDbase3Form);
  ListShape shape;
  for (const std::size_t at : list.starts) {
    shape.fieldLengths +=
        ReadDescriptor(headerBytes.substr(at, kDbase3Form.size), kDbase3Form).field.length;
  }
  if (list.endFound) shape.endAt = kDbase3Form.listStart + list.starts.size() * kDbase3Form.size;
  return shape;
}

std::optional<std::string> LastUpdate(const TableHeader& header) {
  // Writers store two digits (FoxPro, dBASE after 1999), as readers take them.
  const int year = header.year < 80 ? 2000 + header.year : 1900 + header.year;
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (header.month < 1 || header.month > 12 || header.day < 1) return std::nullopt;
  const int days = kDays[header.month - 1] + (header.month == 2 && leap ? 1 : 0);
  if (header.day > days) return std::nullopt;
  return std::to_string(year) + "-" + TwoDigits(header.month) + "-" + TwoDigits(header.day);
}

std::vector<int> KnownCodePages() {
  std::vector<int> codePages;
  for (const CodePageRow& row : kCodePages)
    codePages.push_back(row.codePage);
  return codePages;
}

std::optional<std::string> EncodingOf(int codePage) {
  for (const CodePageRow& row : kCodePages) {
    if (row.codePage == codePage && row.encoding != nullptr) return row.encoding;
  }
  return std::nullopt;
}

std::optional<int> CodePageOf(uint8_t languageDriver) {
  for (const CodePageRow& row : kCodePages) {
    if (std::find(row.drivers.begin(), row.drivers.end(), languageDriver) != row.drivers.end()) {
      return row.codePage;
    }
  }
  return std::nullopt;
}

TableLayout DescribeLayout(const TableHeader& header, std::string_view headerBytes,
                           const TextDecoder& decoder) {
  TableLayout layout;
  layout.header = header;
  const DescriptorForm* form = &kDbase3Form;
  const auto known = std::find_if(std::begin(kFormats), std::end(kFormats),
                                  [&](const Format& f) { return f.version == header.version; });
  if (known != std::end(kFormats)) {
    layout.versionName = known->name;
    form = known->form;
  } else {
    layout.versionName = "unknown (" + HexByte(header.version) + ")";
    layout.warnings.push_back(UnknownVersionWarning(header.version));
  }

  const std::size_t headerLength = std::min<std::size_t>(header.headerLength, headerBytes.size());
  if (form == &kDbase7Form && HoldsShortDescriptors(headerBytes, headerLength)) {
    form = &kDbase3Form;
    layout.warnings.push_back("version byte " + HexByte(header.version) +
                              " names dBASE 7, but the " + WithThousands(headerLength) +
                              "-byte header holds no list of 48-byte descriptors; read as "
                              "32-byte descriptors");
  }
  if (headerLength < form->listStart) {
    throw LayoutFailure("the header length field is " + WithThousands(header.headerLength) +
                        ", too short to hold a descriptor list (from byte " +
                        WithThousands(form->listStart) + ")");
  }
  layout.codePage = CodePageOf(ByteAt(headerBytes, kLanguageDriverAt));
  if (layout.codePage) layout.encoding = EncodingOf(*layout.codePage);

  std::vector<Descriptor> descriptors;
  long lengths = 0;
  const DescriptorList list = WalkList(headerBytes, headerLength, *form);
  for (const std::size_t at : list.starts) {
    descriptors.push_back(ReadDescriptor(headerBytes.substr(at, form->size), *form));
    lengths += descriptors.back().field.length;
  }
  if (list.cutAt) {
    layout.warnings.push_back("the header length cuts the descriptor at byte " +
                              WithThousands(*list.cutAt) + " short; it is left out");
  }
  DecodeNames(descriptors, decoder, layout);

  layout.lineLength = std::max(header.DataLength(), 0);
  if (header.recordLength == 0) {
    layout.warnings.emplace_back(kRecordLengthZero);
  } else if (lengths != layout.lineLength) {
    layout.warnings.push_back("the field lengths add up to " + WithThousands(lengths) +
                              ", but a record holds " + WithThousands(layout.lineLength) +
                              " bytes after its flag");
  }
  PlaceFields(descriptors, layout.lineLength, layout);
  return layout;
}

}  // namespace zorbel
