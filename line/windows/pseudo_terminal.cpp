#include "line/pseudo_terminal.h"

// Windows has no pseudo-terminals: a program there can only open a serial port the system
// provides. Sharing an instrument as a Comm Port is refused with that reason; the hub's network
// endpoints are the way to share it there.

namespace vevedo::line {
namespace {

constexpr const char* kNoPseudoTerminals =
    "this system has no pseudo-terminals to offer as a serial port";

}  // namespace

PseudoTerminal::PseudoTerminal(Slave /*slave*/) { Fail(kNoPseudoTerminals); }
PseudoTerminal::~PseudoTerminal() = default;

void PseudoTerminal::Fail(const std::string& what) { error_ = what; }

long long PseudoTerminal::UnreadBytes() const { return 0; }
long PseudoTerminal::ReadSome(std::span<std::uint8_t> /*into*/) { return kFailed; }
long PseudoTerminal::WriteSome(std::span<const std::uint8_t> /*bytes*/) { return kFailed; }

bool MakeRaw(int /*fd*/) { return false; }

PublishedLink::PublishedLink(const std::string& folder, int port, const std::string& target,
                             Existing /*existing*/)
    : path_(folder + "/com" + std::to_string(port)), target_(target), error_(kNoPseudoTerminals) {}
PublishedLink::~PublishedLink() = default;

}  // namespace vevedo::line
