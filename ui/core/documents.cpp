#include "ui/core/documents.h"

namespace vevedo::ui {
namespace {

constexpr char kBrowser[] = "C:\\Program Files\\Internet Explorer\\IEXPLORE.EXE";
constexpr char kZiriravHomePage[] = "https://www.zirirav.example/";
constexpr char kVevedoPage[] = "https://www.zirirav.example/vevedo/";

constexpr char kReader[] = "c:\\Program Files\\Adobe\\Acrobat 5.0\\Reader\\AcroRd32.exe";
// The same file as kReader; the installation is tested under this spelling.
constexpr char kReaderTested[] = "c:\\program files\\adobe\\acrobat 5.0\\reader\\acrord32.exe";
constexpr char kReaderInstaller[] = "c:\\program files\\vevedo\\ar505enu.exe";
constexpr char kManual[] = "c:\\program files\\vevedo\\VevedoManual.pdf";
constexpr char kDataSheet[] = "c:\\program files\\vevedo\\VevedoDataSheet.pdf";
constexpr char kBrochure[] = "c:\\program files\\vevedo\\VevedoBrochure.pdf";

}  // namespace

Documents::Documents(platform::Launcher& launcher, platform::MessageBoxes& messageBoxes,
                     bool windowsCommandLines)
    : launcher_(launcher), messageBoxes_(messageBoxes), windowsCommandLines_(windowsCommandLines) {}

void Documents::OpenWebPage(const std::string& address) {
  // Nothing reports a browser that fails to start; the command just ends.
  if (windowsCommandLines_) {
    launcher_.Start(kBrowser, {address}, platform::WindowStyle::NormalFocus);
  } else {
    launcher_.OpenUrl(address);
  }
}

void Documents::ZiriravHomePage_Click() { OpenWebPage(kZiriravHomePage); }
void Documents::VevedoPage_Click() { OpenWebPage(kVevedoPage); }

void Documents::EnsurePdfReader() {
  if (launcher_.FileExists(kReaderTested)) {
    PdfReaderFound = true;
    return;
  }
  PdfReaderFound = false;
  if (messageBoxes_.Show("Install Acrobat Reader 5.0", platform::kProgramTitle,
                         platform::MsgButtons::YesNo) != platform::MsgAnswer::Yes) {
    return;
  }
  if (!launcher_.Start(kReaderInstaller, {}, platform::WindowStyle::MinimizedFocus)) return;
  // The installer is still running when the document command goes on, so its attempt to start
  // the reader fails and ends the command; the document opens on a later choice.
  PdfReaderFound = true;
}

void Documents::OpenDocument(const std::string& path) {
  EnsurePdfReader();
  if (!PdfReaderFound) return;
  if (!launcher_.Start(kReader, {}, platform::WindowStyle::MinimizedFocus)) return;
  launcher_.Start(kReader, {path}, platform::WindowStyle::MinimizedFocus);
}

void Documents::VevedoInstructionManual_Click() { OpenDocument(kManual); }
void Documents::VevedoDataSheet_Click() { OpenDocument(kDataSheet); }
void Documents::VevedoBrochure_Click() { OpenDocument(kBrochure); }

}  // namespace vevedo::ui
