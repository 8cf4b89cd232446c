#pragma once

#include <string>

#include "platform/launcher.h"
#include "platform/message_box.h"

namespace vevedo::ui {

#ifdef _WIN32
inline constexpr bool kWindowsCommandLines = true;
#else
inline constexpr bool kWindowsCommandLines = false;
#endif

// The "Web Links" and "Library" menu commands: they start the browser, the PDF reader or the
// reader's installer and never wait for them or learn how they fared.
class Documents {
 public:
  // windowsCommandLines: start the browser of a Windows installation by its path; otherwise the
  // desktop's own browser opens the address (that path exists nowhere else).
  Documents(platform::Launcher& launcher, platform::MessageBoxes& messageBoxes,
            bool windowsCommandLines = kWindowsCommandLines);

  void ZiriravHomePage_Click();
  void VevedoPage_Click();
  void VevedoInstructionManual_Click();
  void VevedoDataSheet_Click();
  void VevedoBrochure_Click();

  // Tests for the reader and, when it is missing, offers to start its installer.
  void EnsurePdfReader();

  // The main window's flag: false at its start, set by every EnsurePdfReader.
  bool PdfReaderFound = false;

 private:
  void OpenWebPage(const std::string& address);
  void OpenDocument(const std::string& path);

  platform::Launcher& launcher_;
  platform::MessageBoxes& messageBoxes_;
  bool windowsCommandLines_;
};

}  // namespace vevedo::ui
