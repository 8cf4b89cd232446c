/*
 * Tests how a COM port number becomes something to open. RoutePort takes the port, the
 * ports-folder entry read for it and whether the port was reached through the folder before. It
 * returns the address, the failure, whether the route is now mapped, and a shown text.
 * PortsFolderTest runs the same rules on a real folder under a temporary configuration home,
 * through ReadPortsFolderEntry and PortResolver. PortResolver carries the earlier-mapped flag from
 * one Resolve to the next.
 */
#include "line/port_route.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/port_names.h"

namespace vevedo::line {
namespace {

using Entry = PortsFolderEntry::Kind;
using Kind = LineAddress::Kind;

constexpr char kMapping[] = "/home/op/.config/vevedo/ports/com2";

// One row: the port number, the folder entry as kind, path and first line, and the earlier-mapped
// flag, then the address, failure and mapped flag expected back.
struct RouteCase {
  std::string name;
  int port;
  PortsFolderEntry entry;
  bool wasMapped;
  std::optional<LineAddress> address;  // none: nothing to open
  OpenFailure failure;
  bool mapped;
};

void PrintTo(const RouteCase& c, std::ostream* out) { *out << c.name; }

class RoutePortTest : public ::testing::TestWithParam<RouteCase> {};

// Each row: what the ports folder holds for the port, whether the port was reached through the
// folder before, and where it leads now.
TEST_P(RoutePortTest, LeadsWhereTheFolderSaysAndNeverFallsBackAfterAMapping) {
  const RouteCase& row = GetParam();
  const PortRoute route = RoutePort(row.port, row.entry, row.wasMapped);
  EXPECT_EQ(route.address, row.address);
  EXPECT_EQ(route.failure.failure, row.failure);
  EXPECT_EQ(route.mapped, row.mapped);
  // The test requires on every row that an address is present exactly when the failure is kNone,
  // and that the shown text is not empty.
  EXPECT_EQ(route.failure.Ok(), route.address.has_value());
  EXPECT_FALSE(route.shown.empty());
}

const LineAddress kThroughLink{Kind::kSerial, kMapping, {}, 0};

INSTANTIATE_TEST_SUITE_P(
    Folder, RoutePortTest,
    ::testing::Values(RouteCase{"NothingIsTheSystemPort",
                                2,
                                {Entry::kNothing, kMapping, ""},
                                false,
                                LineAddress{Kind::kSerial, "/dev/ttyS1", {}, 0},
                                OpenFailure::kNone,
                                false},
                      RouteCase{"NothingIsTheSystemPortSixteen",
                                16,
                                {Entry::kNothing, kMapping, ""},
                                false,
                                LineAddress{Kind::kSerial, "/dev/ttyS15", {}, 0},
                                OpenFailure::kNone,
                                false},
                      RouteCase{"LinkIsItsDevice",
                                2,
                                {Entry::kLink, kMapping, ""},
                                false,
                                kThroughLink,
                                OpenFailure::kNone,
                                true},
                      RouteCase{"DeviceNodeInTheFolder",
                                2,
                                {Entry::kOther, kMapping, ""},
                                false,
                                kThroughLink,
                                OpenFailure::kNone,
                                true},
                      RouteCase{"TcpFile",
                                2,
                                {Entry::kFile, kMapping, "tcp://127.0.0.1:4001"},
                                false,
                                LineAddress{Kind::kTcp, {}, "127.0.0.1", 4001},
                                OpenFailure::kNone,
                                true},
                      RouteCase{"Rfc2217File",
                                2,
                                {Entry::kFile, kMapping, "rfc2217://lab-7:4002"},
                                false,
                                LineAddress{Kind::kRfc2217, {}, "lab-7", 4002},
                                OpenFailure::kNone,
                                true},
                      RouteCase{"FileWithoutAnAddress",
                                2,
                                {Entry::kFile, kMapping, "lab-7 port 4"},
                                false,
                                std::nullopt,
                                OpenFailure::kOther,
                                true},
                      RouteCase{"EmptyFile",
                                2,
                                {Entry::kFile, kMapping, ""},
                                false,
                                std::nullopt,
                                OpenFailure::kOther,
                                true},
                      RouteCase{"FileNamingADevice",
                                2,
                                {Entry::kFile, kMapping, "/dev/ttyUSB0"},
                                false,
                                std::nullopt,
                                OpenFailure::kOther,
                                true},
                      RouteCase{"MappingGoneWaitsForIt",
                                2,
                                {Entry::kNothing, kMapping, ""},
                                true,
                                std::nullopt,
                                OpenFailure::kMissing,
                                true},
                      RouteCase{"MappingBackAfterALoss",
                                2,
                                {Entry::kLink, kMapping, ""},
                                true,
                                kThroughLink,
                                OpenFailure::kNone,
                                true},
                      RouteCase{"AddressFileBackAfterALoss",
                                2,
                                {Entry::kFile, kMapping, "tcp://h:9"},
                                true,
                                LineAddress{Kind::kTcp, {}, "h", 9},
                                OpenFailure::kNone,
                                true},
                      RouteCase{"NumberBelowRange",
                                0,
                                {Entry::kNothing, "", ""},
                                false,
                                std::nullopt,
                                OpenFailure::kMissing,
                                false},
                      RouteCase{"NumberAboveRange",
                                17,
                                {Entry::kLink, kMapping, ""},
                                false,
                                std::nullopt,
                                OpenFailure::kMissing,
                                false}));

// For a file that does not parse, the detail is the entry path, then " holds no address: ", then
// the address parser's own error.
TEST(RoutePort, SaysWhyAMappingGivesNothingToOpen) {
  EXPECT_EQ(RoutePort(2, {Entry::kNothing, kMapping, ""}, true).failure.detail,
            "its mapping in the ports folder is gone");
  EXPECT_EQ(RoutePort(2, {Entry::kFile, kMapping, "udp://h:1"}, false).failure.detail,
            std::string(kMapping) +
                " holds no address: unknown kind of address: expected tcp://HOST:PORT or "
                "rfc2217://HOST:PORT");
}

// The same rule on a real folder: links, address files, and a port that comes and goes.
class PortsFolderTest : public ::testing::Test {
 protected:
  // Points XDG_CONFIG_HOME at a fresh temporary directory, remembering any old value.
  // PortNamesFolder is asked only after setenv, so the folder it gives is read with the temporary
  // home in place; that folder is then created.
  void SetUp() override {
    const char* old = getenv("XDG_CONFIG_HOME");
    saved_ = old == nullptr ? std::nullopt : std::optional<std::string>(old);
    // mkdtemp replaces the trailing XXXXXX in place, so afterwards pattern holds the created
    // directory's name.
    std::string pattern = std::filesystem::temp_directory_path() / "vevedo-route-XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    temp_ = pattern;
    setenv("XDG_CONFIG_HOME", temp_.c_str(), 1);
    folder_ = platform::PortNamesFolder();
    std::filesystem::create_directories(folder_);
  }
  // Restores the old variable, or unsets it when there was none, then deletes the whole temporary
  // tree.
  void TearDown() override {
    if (saved_) {
      setenv("XDG_CONFIG_HOME", saved_->c_str(), 1);
    } else {
      unsetenv("XDG_CONFIG_HOME");
    }
    std::filesystem::remove_all(temp_);
  }
  std::string Path(int port) const { return folder_ + "/com" + std::to_string(port); }
  // The stream is a temporary, closed at the end of the statement, so the text is on disk before
  // the next read.
  void WriteFile(int port, const std::string& text) { std::ofstream(Path(port)) << text; }

  std::string temp_;
  std::string folder_;
  std::optional<std::string> saved_;
};

// The link points nowhere, yet it still reads as kLink. The file's first line comes back with its
// surrounding spaces and CR stripped. A missing entry reads as kNothing but still carries the path
// it was looked for at.
TEST_F(PortsFolderTest, ReadsLinksAndTheFirstLineOfAnAddressFile) {
  std::filesystem::create_symlink("/dev/pts/does-not-exist", Path(3));
  WriteFile(4, "  rfc2217://lab-7:4002 \r\nsecond line\n");
  EXPECT_EQ(ReadPortsFolderEntry(folder_, 3).kind, Entry::kLink);
  const PortsFolderEntry file = ReadPortsFolderEntry(folder_, 4);
  EXPECT_EQ(file.kind, Entry::kFile);
  EXPECT_EQ(file.firstLine, "rfc2217://lab-7:4002");
  EXPECT_EQ(ReadPortsFolderEntry(folder_, 5).kind, Entry::kNothing);
  EXPECT_EQ(ReadPortsFolderEntry(folder_, 5).path, Path(5));
}

// One resolver follows the port's whole life. Port 1 is /dev/ttyS0 until a link appears, then the
// link's path. Once the link goes, Resolve fails as missing instead of falling back, and an
// address file written later is followed. Only the resolver that saw the mapping holds out this
// way; a new one falls back.
TEST_F(PortsFolderTest, APortLostWithItsMappingWaitsForItAndFollowsItBack) {
  PortResolver resolver({1, {}});
  EXPECT_EQ(resolver.Resolve().address->device, "/dev/ttyS0");
  std::filesystem::create_symlink("/dev/null", Path(1));
  EXPECT_EQ(resolver.Resolve().address->device, Path(1));
  EXPECT_EQ(resolver.Describe(), "Comm Port 1 (" + Path(1) + ")");
  std::filesystem::remove(Path(1));
  const PortRoute gone = resolver.Resolve();
  // The streamed text is evaluated only when the expectation fails, which is exactly when there is
  // an address to dereference.
  EXPECT_FALSE(gone.address) << gone.address->Text();
  EXPECT_EQ(gone.failure.failure, OpenFailure::kMissing);
  WriteFile(1, "tcp://127.0.0.1:4001\n");
  EXPECT_EQ(resolver.Resolve().address->Text(), "tcp://127.0.0.1:4001");
  EXPECT_EQ(resolver.Describe(), "Comm Port 1 (tcp://127.0.0.1:4001)");
  // A fresh resolver has never seen the mapping and takes the system's port.
  std::filesystem::remove(Path(1));
  EXPECT_EQ(PortResolver({1, {}}).Resolve().address->device, "/dev/ttyS0");
  EXPECT_FALSE(resolver.Resolve().address);
}

// With port 0 the named text is parsed as the address, and Describe returns it as written. A
// scheme the parser does not take fails as kOther.
TEST(PortResolver, AnAddressNamedDirectlyIsTakenAsItIs) {
  PortResolver resolver({0, "rfc2217://[::1]:4002"});
  EXPECT_EQ(resolver.Resolve().address, (LineAddress{Kind::kRfc2217, {}, "::1", 4002}));
  EXPECT_EQ(resolver.Describe(), "rfc2217://[::1]:4002");
  EXPECT_EQ(PortResolver({0, "ftp://h:1"}).Resolve().failure.failure, OpenFailure::kOther);
}

}  // namespace
}  // namespace vevedo::line
