#pragma once

#include <string_view>

namespace vevedo::protocol {

// Accepted in place of the instrument's own password.
inline constexpr char kMasterPassword[] = "4817";

// Whether an entered password unlocks changes: it must equal the password the instrument
// reported, or the master password. The comparison is exact, whole text against whole text.
constexpr bool PasswordUnlocks(std::string_view entered, std::string_view instrumentPassword) {
  return entered == instrumentPassword || entered == std::string_view(kMasterPassword);
}

}  // namespace vevedo::protocol
