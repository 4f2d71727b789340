#include "command/BesideTable.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "table/TableFormats.h"

namespace zorbel {
namespace {

// A .cpg holds a name of a few bytes; what lies beyond these is no code page's name.
constexpr std::size_t kCpgBytesRead = 256;

bool AllUpper(std::string_view text) {
  return std::any_of(text.begin(), text.end(),
                     [](char c) { return std::isalpha(static_cast<unsigned char>(c)); }) &&
         std::none_of(text.begin(), text.end(),
                      [](char c) { return std::islower(static_cast<unsigned char>(c)); });
}

std::string Spelled(std::string_view extension, std::size_t upperMask) {
  std::string spelling(extension);
  for (std::size_t i = 0; i < spelling.size(); ++i) {
    const auto c = static_cast<unsigned char>(spelling[i]);
    spelling[i] = static_cast<char>((upperMask >> i & 1) != 0 ? std::toupper(c) : std::tolower(c));
  }
  return spelling;
}

CpgFile ReadCpgFile(const std::string& path, FileSystem& files) {
  CpgFile file{.name = path};
  const FileSystem::OpenResult opened = files.OpenForReading(path);
  if (opened.error != 0) {
    file.error = opened.error;
    return file;
  }
  OwnedHandle handle(files, opened.handle);
  char buffer[kCpgBytesRead];
  while (file.text.size() < kCpgBytesRead) {
    const FileSystem::TransferResult read =
        files.Read(handle.get(), buffer, kCpgBytesRead - file.text.size());
    if (read.error != 0) {
      file.error = read.error;
      break;
    }
    if (read.count == 0) break;
    file.text.append(buffer, read.count);
  }
  return file;
}

}  // namespace

std::vector<std::string> NamesBeside(const std::string& tablePath, std::string_view extension,
                                     PathStyle style) {
  const char* const separators = style == PathStyle::kDrives ? "/\\:" : "/";
  const std::size_t partStart = tablePath.find_last_of(separators) + 1;  // npos + 1 is 0
  const std::size_t dot = tablePath.find_last_of('.');
  const bool hasExtension = dot != std::string::npos && dot >= partStart;
  const std::string base = hasExtension ? tablePath.substr(0, dot) : tablePath;
  const std::string_view own =
      hasExtension ? std::string_view(tablePath).substr(dot + 1) : std::string_view();

  // The table's own case first (all lower unless it is all upper), the other, then every mixed
  // spelling: bit i of a mask upper-cases letter i.
  std::vector<std::string> spellings;
  const auto add = [&spellings](const std::string& spelling) {
    if (std::find(spellings.begin(), spellings.end(), spelling) == spellings.end())
      spellings.push_back(spelling);
  };
  const std::size_t all = (1UL << extension.size()) - 1;
  const bool upperFirst = AllUpper(own);
  add(Spelled(extension, upperFirst ? all : 0));
  add(Spelled(extension, upperFirst ? 0 : all));
  for (std::size_t mask = 1; mask < all; ++mask)
    add(Spelled(extension, mask));

  std::vector<std::string> names;
  for (const std::string& spelling : spellings)
    names.push_back(base + "." + spelling);
  return names;
}

std::optional<std::string> FindBeside(const std::string& tablePath,
                                      std::span<const std::string_view> extensions,
                                      FileSystem& files) {
  for (const std::string_view extension : extensions) {
    for (const std::string& name : NamesBeside(tablePath, extension, files.Paths())) {
      const FileSystem::FactsResult file = files.FactsOfPath(name);
      if (file.error == 0 && file.facts.kind == FileKind::kRegular) return name;
    }
  }
  return std::nullopt;
}

CodePageGiven CodePageGivenFor(const std::string& tablePath,
                               const std::optional<std::string>& option, FileSystem& files) {
  CodePageGiven given{.option = option};
  // The option's code page holds whatever a file says.
  if (option || tablePath == "-") return given;
  constexpr std::string_view kCpg[] = {"cpg"};
  if (const auto path = FindBeside(tablePath, kCpg, files))
    given.cpgFile = ReadCpgFile(*path, files);
  return given;
}

std::optional<MemoFile> MemoFileFor(const std::string& tablePath, const TableLayout& layout,
                                    FileSystem& files) {
  const bool anyMemo =
      std::any_of(layout.fields.begin(), layout.fields.end(), [](const FieldLayout& field) {
        return field.content == FieldContent::kMemoBlock ||
               field.content == FieldContent::kMemoBlockBinary;
      });
  if (!anyMemo) return std::nullopt;
  if (tablePath == "-") return MemoFile{};
  const std::vector<std::string_view> extensions = MemoExtensions(layout.header.version);
  if (const auto found = FindBeside(tablePath, extensions, files)) return MemoFile{*found, true};
  return MemoFile{NamesBeside(tablePath, extensions.front(), files.Paths()).front(), false};
}

}  // namespace zorbel
