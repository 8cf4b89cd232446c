#pragma once

#include <QHostAddress>
#include <optional>
#include <string>

namespace vevedo::cli {

// The address a HOST of a HOST:PORT option names: an IP address, or "localhost".
inline std::optional<QHostAddress> HostAddress(const std::string& host) {
  if (host == "localhost") return QHostAddress(QHostAddress::LocalHost);
  QHostAddress address;
  if (!address.setAddress(QString::fromStdString(host))) return std::nullopt;
  return address;
}

}  // namespace vevedo::cli
