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

// HOST:PORT as the log shows it, an IPv6 address in brackets.
inline std::string ShownHostPort(const QHostAddress& host, quint16 port) {
  QString text = host.toString();
  if (host.protocol() == QAbstractSocket::IPv6Protocol) text = "[" + text + "]";
  return text.toStdString() + ":" + std::to_string(port);
}

}  // namespace vevedo::cli
