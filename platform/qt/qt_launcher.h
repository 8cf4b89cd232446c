#pragma once

#include "platform/launcher.h"

namespace vevedo::platform {

// Starts programs directly with their arguments (never through a shell) and opens addresses in
// the desktop's default browser. The window style is a hint the desktop may ignore.
class QtLauncher : public Launcher {
 public:
  bool Start(const std::string& program, const std::vector<std::string>& arguments,
             WindowStyle style) override;
  bool FileExists(const std::string& path) override;
  bool OpenUrl(const std::string& url) override;
};

}  // namespace vevedo::platform
