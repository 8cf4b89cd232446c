/*
 * Tests the commands of Documents that open the PDF manuals and the web pages, using fakes for the
 * launcher and the message boxes. RecordingLauncher logs every start, file check and URL open;
 * each test chooses which paths exist and which programs fail to start. ScriptedMessageBoxes logs
 * every box and answers from a queue filled in advance. Parameterised suites call each document
 * command and each web command through a member-function pointer, so every command is held to the
 * same expectations. The reader is checked under an all-lowercase path but started under its
 * mixed-case path, and the expected start lists show both spellings.
 */
#include "ui/core/documents.h"

#include <gtest/gtest.h>

#include <deque>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace vevedo::ui {
namespace {

using platform::MsgAnswer;
using platform::MsgButtons;
using platform::WindowStyle;

struct StartAttempt {
  std::string program;
  std::vector<std::string> arguments;
  WindowStyle style;
  bool started;
  bool operator==(const StartAttempt&) const = default;
};

// Records what would be started; the files that exist and the programs that fail to start are
// set by each test.
class RecordingLauncher : public platform::Launcher {
 public:
  bool Start(const std::string& program, const std::vector<std::string>& arguments,
             WindowStyle style) override {
    // A start fails only for programs put in failing; every attempt is logged with its outcome, so
    // tests can see starts that failed.
    const bool started = failing.count(program) == 0;
    attempts.push_back({program, arguments, style, started});
    return started;
  }
  bool FileExists(const std::string& path) override {
    tested.push_back(path);
    // Every checked path is logged before the lookup, so tests can count how often the reader was
    // looked for.
    return existing.count(path) != 0;
  }
  bool OpenUrl(const std::string& url) override {
    opened.push_back(url);
    // Opening a URL always succeeds here, so the web tests only tell the two routes apart by what
    // was logged.
    return true;
  }

  std::set<std::string> existing;
  std::set<std::string> failing;
  std::vector<StartAttempt> attempts;
  std::vector<std::string> tested;
  std::vector<std::string> opened;
};

struct ShownBox {
  std::string text;
  std::string caption;
  MsgButtons buttons;
  bool operator==(const ShownBox&) const = default;
};

class ScriptedMessageBoxes : public platform::MessageBoxes {
 public:
  MsgAnswer Show(const std::string& text, const std::string& caption, MsgButtons buttons) override {
    shown.push_back({text, caption, buttons});
    if (answers.empty()) {
      // An unexpected box fails the test without stopping it; answering No lets the code carry on
      // as if the operator had refused.
      ADD_FAILURE() << "unscripted message box: " << text;
      return MsgAnswer::No;
    }
    const MsgAnswer answer = answers.front();
    answers.pop_front();
    return answer;
  }
  std::deque<MsgAnswer> answers;
  std::vector<ShownBox> shown;
};

const std::string kReader = "c:\\Program Files\\Adobe\\Acrobat 5.0\\Reader\\AcroRd32.exe";
// The spelling FileExists receives: the reader path in lowercase. Start receives kReader instead.
const std::string kReaderTested = "c:\\program files\\adobe\\acrobat 5.0\\reader\\acrord32.exe";
const std::string kInstaller = "c:\\program files\\vevedo\\ar505enu.exe";
// The one question asked when the reader is missing; a Yes answer leads to kInstaller being
// started.
const ShownBox kInstallQuestion{"Install Acrobat Reader 5.0", "Vevedo", MsgButtons::YesNo};

using Command = void (Documents::*)();

struct DocumentCase {
  Command command;
  std::string path;
};

// Names each test instance by its document path rather than by raw bytes.
void PrintTo(const DocumentCase& row, std::ostream* out) { *out << row.path; }

class DocumentCommand : public ::testing::TestWithParam<DocumentCase> {
 protected:
  RecordingLauncher launcher;
  ScriptedMessageBoxes boxes;
  // Declared after launcher and boxes, because members are built in declaration order and
  // Documents is given both.
  Documents documents{launcher, boxes};

  // Calls the command the current parameter names on this fixture's documents.
  void Run() { (documents.*GetParam().command)(); }
};

TEST_P(DocumentCommand, ReaderPresentStartsReaderThenDocumentMinimised) {
  launcher.existing = {kReaderTested};
  Run();
  EXPECT_EQ(launcher.tested, std::vector<std::string>{kReaderTested});
  // The reader is started twice: first with no arguments, then with the document path, both
  // minimised.
  EXPECT_EQ(
      launcher.attempts,
      (std::vector<StartAttempt>{{kReader, {}, WindowStyle::MinimizedFocus, true},
                                 {kReader, {GetParam().path}, WindowStyle::MinimizedFocus, true}}));
  EXPECT_TRUE(documents.PdfReaderFound);
  EXPECT_TRUE(boxes.shown.empty());
  EXPECT_TRUE(launcher.opened.empty());
}

TEST_P(DocumentCommand, ReaderMissingAndNoStartsNothing) {
  boxes.answers = {MsgAnswer::No};
  Run();
  EXPECT_EQ(boxes.shown, std::vector<ShownBox>{kInstallQuestion});
  EXPECT_TRUE(launcher.attempts.empty());
  EXPECT_FALSE(documents.PdfReaderFound);
}

// The installer is still running when the command tries the reader, which is not there yet.
TEST_P(DocumentCommand, ReaderMissingAndYesStartsOnlyTheInstaller) {
  // The reader start fails while the installer start succeeds, so the command stops after its
  // first try at the reader and never reaches the document.
  launcher.failing = {kReader};
  boxes.answers = {MsgAnswer::Yes};
  Run();
  EXPECT_EQ(boxes.shown, std::vector<ShownBox>{kInstallQuestion});
  EXPECT_EQ(launcher.attempts,
            (std::vector<StartAttempt>{{kInstaller, {}, WindowStyle::MinimizedFocus, true},
                                       {kReader, {}, WindowStyle::MinimizedFocus, false}}));
  // The flag is set because the installer started, even though the reader itself did not.
  EXPECT_TRUE(documents.PdfReaderFound);
}

TEST_P(DocumentCommand, InstallerFailingEndsSilently) {
  launcher.failing = {kInstaller};
  boxes.answers = {MsgAnswer::Yes};
  Run();
  EXPECT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(launcher.attempts,
            (std::vector<StartAttempt>{{kInstaller, {}, WindowStyle::MinimizedFocus, false}}));
  // A failed installer start leaves the flag clear and shows no further box.
  EXPECT_FALSE(documents.PdfReaderFound);
}

TEST_P(DocumentCommand, ReaderFailingEndsSilentlyBeforeTheDocument) {
  launcher.existing = {kReaderTested};
  launcher.failing = {kReader};
  Run();
  EXPECT_EQ(launcher.attempts,
            (std::vector<StartAttempt>{{kReader, {}, WindowStyle::MinimizedFocus, false}}));
  EXPECT_TRUE(boxes.shown.empty());
}

TEST_P(DocumentCommand, AsksAgainOnEveryCommandWhileReaderMissing) {
  boxes.answers = {MsgAnswer::No, MsgAnswer::No};
  Run();
  Run();
  EXPECT_EQ(boxes.shown, (std::vector<ShownBox>{kInstallQuestion, kInstallQuestion}));
  EXPECT_EQ(launcher.tested, (std::vector<std::string>{kReaderTested, kReaderTested}));
  launcher.existing = {kReaderTested};
  Run();
  // Only the third run starts anything: the reader, then the document. The first two runs asked
  // and were refused.
  EXPECT_EQ(launcher.attempts.size(), 2u);
  EXPECT_TRUE(documents.PdfReaderFound);
}

INSTANTIATE_TEST_SUITE_P(
    Library, DocumentCommand,
    ::testing::Values(DocumentCase{&Documents::VevedoInstructionManual_Click,
                                   "c:\\program files\\vevedo\\VevedoManual.pdf"},
                      DocumentCase{&Documents::VevedoDataSheet_Click,
                                   "c:\\program files\\vevedo\\VevedoDataSheet.pdf"},
                      DocumentCase{&Documents::VevedoBrochure_Click,
                                   "c:\\program files\\vevedo\\VevedoBrochure.pdf"}));

// Calls EnsurePdfReader on its own, so that no document start follows a successful check.
TEST(EnsurePdfReader, FoundReaderClearsEarlierMiss) {
  RecordingLauncher launcher;
  ScriptedMessageBoxes boxes;
  Documents documents{launcher, boxes};
  boxes.answers = {MsgAnswer::Yes};
  documents.EnsurePdfReader();
  EXPECT_TRUE(documents.PdfReaderFound);  // the installer started
  boxes.answers = {MsgAnswer::No};
  documents.EnsurePdfReader();
  // A later refusal clears the flag again; an earlier Yes is not remembered.
  EXPECT_FALSE(documents.PdfReaderFound);
  launcher.existing = {kReaderTested};
  documents.EnsurePdfReader();
  EXPECT_TRUE(documents.PdfReaderFound);
  // The single start is the installer from the first call. Finding the reader sets the flag
  // without starting it.
  EXPECT_EQ(launcher.attempts.size(), 1u);
}

struct WebLink {
  Command command;
  std::string address;
};

void PrintTo(const WebLink& row, std::ostream* out) { *out << row.address; }

class WebLinks : public ::testing::TestWithParam<WebLink> {
 protected:
  RecordingLauncher launcher;
  ScriptedMessageBoxes boxes;
};

TEST_P(WebLinks, WindowsCommandLineStartsTheBrowserWithTheAddress) {
  // true selects the route that starts Internet Explorer with the address as its one argument,
  // shown in a normal window.
  Documents documents{launcher, boxes, true};
  (documents.*GetParam().command)();
  EXPECT_EQ(launcher.attempts,
            (std::vector<StartAttempt>{{"C:\\Program Files\\Internet Explorer\\IEXPLORE.EXE",
                                        {GetParam().address},
                                        WindowStyle::NormalFocus,
                                        true}}));
  EXPECT_TRUE(launcher.opened.empty());
  EXPECT_TRUE(boxes.shown.empty());
}

TEST_P(WebLinks, ElsewhereTheDesktopOpensTheAddress) {
  // false hands the address to OpenUrl and starts no program.
  Documents documents{launcher, boxes, false};
  (documents.*GetParam().command)();
  EXPECT_EQ(launcher.opened, std::vector<std::string>{GetParam().address});
  EXPECT_TRUE(launcher.attempts.empty());
}

TEST_P(WebLinks, BrowserFailingEndsSilently) {
  launcher.failing = {"C:\\Program Files\\Internet Explorer\\IEXPLORE.EXE"};
  Documents documents{launcher, boxes, true};
  (documents.*GetParam().command)();
  // The failed browser start is tried once and is not answered with a box.
  EXPECT_EQ(launcher.attempts.size(), 1u);
  EXPECT_TRUE(boxes.shown.empty());
}

// Without the flag, the route depends on whether _WIN32 is defined when this test is built.
TEST_P(WebLinks, DefaultFollowsTheBuildPlatform) {
  Documents documents{launcher, boxes};
  (documents.*GetParam().command)();
#ifdef _WIN32
  EXPECT_EQ(launcher.attempts.size(), 1u);
  EXPECT_TRUE(launcher.opened.empty());
#else
  EXPECT_EQ(launcher.opened, std::vector<std::string>{GetParam().address});
  EXPECT_TRUE(launcher.attempts.empty());
#endif
}

INSTANTIATE_TEST_SUITE_P(Menu, WebLinks,
                         ::testing::Values(WebLink{&Documents::ZiriravHomePage_Click,
                                                   "https://www.zirirav.example/"},
                                           WebLink{&Documents::VevedoPage_Click,
                                                   "https://www.zirirav.example/vevedo/"}));

}  // namespace
}  // namespace vevedo::ui
