#include "runtime/PathForm.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "support/RunErrorOf.h"

namespace zorbel {
namespace {

const std::string kCurrent = "/work/dir";
// A host limit of the usual size; the channels take the real one from the host.
constexpr std::size_t kLongestPath = 4095;

std::string Form(std::string_view name) {
  return FormCompletePath(
      name, [] { return std::optional<std::string>(kCurrent); }, kLongestPath);
}

int ErrorOf(std::string_view name, std::optional<std::string> current = kCurrent) {
  return RunErrorOf([&] {
    FormCompletePath(
        name, [&] { return current; }, kLongestPath);
  });
}

TEST(PathFormTest, FormsTheCompletePath) {
  const struct {
    std::string name;
    std::string path;
  } cases[] = {
      {"a.dbf", "/work/dir/a.dbf"},
      {"C:a.dbf", "/work/dir/a.dbf"},
      {"c:\\x\\y.dbf", "/x/y.dbf"},
      {"/x/y", "/x/y"},
      {"\\x/y\\z", "/x/y/z"},
      {"./a", "/work/dir/a"},
      {"sub/../a", "/work/dir/a"},
      {"sub\\.\\..\\.\\a", "/work/dir/a"},
      {"../a", "/work/a"},
      {"../..", "/"},
      {"/x/..", "/"},
      {"x//y", "/work/dir/x/y"},
      {"a b.dbf ", "/work/dir/a b.dbf "},
      {"MiXed.DbF", "/work/dir/MiXed.DbF"},
      {"longfilename.extension", "/work/dir/longfilename.extension"},
      {"a.b.c", "/work/dir/a.b.c"},
      {"...", "/work/dir/..."},
      {".hidden", "/work/dir/.hidden"},
      {"di*r/x?y/z.dbf", "/work/dir/di*r/x?y/z.dbf"},
      {"\x81"
       "ber\xE1.dbf",
       "/work/dir/\xC3\xBC"
       "ber\xC3\x9F.dbf"},  // ü, ß in UTF-8
      {"C:", "/work/dir"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Form(c.name), c.path) << c.name;
}

// Where the host has drives, the drive is part of the path and "\\" separates.
TEST(PathFormTest, FormsThePathOnADriveWhereTheHostHasDrives) {
  const struct {
    std::string current;
    std::string name;
    std::string path;
  } cases[] = {
      {"C:\\work\\dir", "a.dbf", "C:\\work\\dir\\a.dbf"},
      {"C:\\work\\dir", "c:a.dbf", "C:\\work\\dir\\a.dbf"},
      {"C:\\work\\dir", "sub/../b/x.txt", "C:\\work\\dir\\b\\x.txt"},
      {"C:\\work\\dir", "..\\..", "C:\\"},
      {"C:\\work\\dir", "\\x\\y.dbf", "C:\\x\\y.dbf"},
      {"C:\\work\\dir", "/x/y.dbf", "C:\\x\\y.dbf"},
      {"C:\\work\\dir", "d:\\x\\y.dbf", "D:\\x\\y.dbf"},
      // Another drive's own current directory is not known: its root.
      {"C:\\work\\dir", "D:y.dbf", "D:\\y.dbf"},
      {"C:\\work\\dir", "D:", "D:\\"},
      {"C:\\", "a.dbf", "C:\\a.dbf"},
      {"e:/Mixed/Case", "File.DBF", "E:\\Mixed\\Case\\File.DBF"},
      {"C:\\work",
       "\x81"
       "ber.dbf",
       "C:\\work\\\xC3\xBC"
       "ber.dbf"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FormCompletePath(
                  c.name, [&] { return std::optional<std::string>(c.current); }, kLongestPath,
                  PathStyle::kDrives),
              c.path)
        << c.current << " " << c.name;
  }
}

TEST(PathFormTest, NeedsTheCurrentDriveForANameFromTheRoot) {
  const auto errorOf = [](std::string_view name, std::optional<std::string> current) {
    return RunErrorOf([&] {
      FormCompletePath(
          name, [&] { return current; }, kLongestPath, PathStyle::kDrives);
    });
  };
  EXPECT_EQ(errorOf("\\x", std::nullopt), 68);
  // A current directory without a drive (a network share) cannot complete a name.
  EXPECT_EQ(errorOf("a.dbf", "\\\\server\\share"), 68);
  EXPECT_EQ(errorOf("a.dbf", "/work"), 68);
  EXPECT_EQ(errorOf("C:\\..", "C:\\work"), 64);
  EXPECT_EQ(errorOf("C:\\x:y", "C:\\work"), 64);
  int asked = 0;
  EXPECT_EQ(FormCompletePath(
                "D:\\x",
                [&asked] {
                  ++asked;
                  return std::optional<std::string>();
                },
                kLongestPath, PathStyle::kDrives),
            "D:\\x");
  EXPECT_EQ(asked, 0);
}

TEST(PathFormTest, TheDirectoryOfAPathOfEitherStyle) {
  const struct {
    std::string path;
    std::string directory;
  } cases[] = {
      {"/x/y.dbf", "/x"},        {"/y.dbf", "/"},       {"/", "/"},
      {"C:\\x\\y.dbf", "C:\\x"}, {"C:\\y.dbf", "C:\\"}, {"C:\\", "C:\\"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(DirectoryOf(c.path), c.directory) << c.path;
}

TEST(PathFormTest, RefusesBadNamesWith64) {
  const std::string cases[] = {
      "a\"b",
      "a+b",
      "a,b",
      "xy:z",
      "a;b",
      "a<b",
      "a=b",
      "a>b",
      "a[b",
      "a]b",
      "a|b",
      ":ab",
      "1:ab",
      "C::ab",
      "ab:",
      "x\\a:b",
      "*.dbf",
      "a?.dbf",
      "dir/x*",
      "C:\\dir\\?",
      // The wildcard is in the last part of the path even when a separator ends the name.
      "x?/",
      "dir\\*\\",
      "a*b/./",
      "../../..",
      "/..",
      "/x/../..",
      "a/../../../..",
      std::string("a\x01") + "b",
      std::string("a\x1F") + "b",
      std::string("a\0b", 3),
      "a\tb",
  };
  for (const auto& name : cases)
    EXPECT_EQ(ErrorOf(name), 64) << name;
}

TEST(PathFormTest, AsksForTheCurrentDirectoryOnlyForRelativeNames) {
  int asked = 0;
  auto unavailable = [&asked] {
    ++asked;
    return std::optional<std::string>();
  };
  EXPECT_EQ(FormCompletePath("/x/y", unavailable, kLongestPath), "/x/y");
  EXPECT_EQ(FormCompletePath("C:\\x", unavailable, kLongestPath), "/x");
  EXPECT_EQ(asked, 0);

  EXPECT_EQ(ErrorOf("a.dbf", std::nullopt), 68);
  EXPECT_EQ(ErrorOf("C:a.dbf", std::nullopt), 68);
  // The current directory comes first among the failures of forming the path.
  EXPECT_EQ(ErrorOf("a<b", std::nullopt), 68);
  EXPECT_EQ(ErrorOf("/a<b", std::nullopt), 64);
}

TEST(PathFormTest, LimitsTheLengthToPathMax) {
  const std::string longest = "/" + std::string(kLongestPath - 1, 'a');
  EXPECT_EQ(Form(longest), longest);
  EXPECT_EQ(ErrorOf(longest + "a"), 64);
  // Resolved first: a long spelling of a short path is fine.
  EXPECT_EQ(Form("/" + std::string(kLongestPath + 1, '/') + "x"), "/x");
}

TEST(PathFormTest, RecognisesDeviceNames) {
  const struct {
    const char* name;
    bool device;
  } cases[] = {
      {"KYBD:", true},  {"scrn:", true}, {"Cons:x", true},   {"COM1:", true},
      {"com2:", true},  {"LPT1:", true}, {"lpt2:a.b", true}, {"LpT3:", true},
      {"PIPE:", true},  {"KYBD", false}, {"KYBDX:", false},  {"COM3:", false},
      {"LPT4:", false}, {"CON:", false}, {"xKYBD:", false},  {"", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(IsDeviceName(c.name), c.device) << c.name;
}

TEST(PathFormTest, DirectoryOfACompletePath) {
  EXPECT_EQ(DirectoryOf("/a/b/c"), "/a/b");
  EXPECT_EQ(DirectoryOf("/c"), "/");
  EXPECT_EQ(DirectoryOf("/"), "/");
}

}  // namespace
}  // namespace zorbel
