#pragma once

#include <string>
#include <vector>

namespace vevedo::platform {

enum class WindowStyle { NormalFocus, MinimizedFocus };

// Starting external programs, never through a shell, and testing for a file.
class Launcher {
 public:
  virtual ~Launcher() = default;
  // Starts the program with its arguments without waiting; false when it cannot be started.
  virtual bool Start(const std::string& program, const std::vector<std::string>& arguments,
                     WindowStyle style) = 0;
  virtual bool FileExists(const std::string& path) = 0;
  // Opens an address in the desktop's web browser; false when nothing could open it.
  virtual bool OpenUrl(const std::string& url) = 0;
};

}  // namespace vevedo::platform
