/*
 * Turns an argument list into a CommandLine value without printing anything, so the caller decides
 * what goes to standard output, standard error and the exit code. ParseCommandLine checks in a
 * fixed order: parse errors, stray arguments, --help, --version, --record, then --trend-minutes.
 * The first match returns, so --help wins over a bad --trend-minutes value given beside it.
 * UsageError wraps each fault with exit code 1 and the usage text from HelpText.
 */
#include "app/command_line.h"

#include <QCommandLineParser>
#include <QStringList>

namespace vevedo::app {

namespace {

// The command line is read before the application object exists, so the parser cannot know the
// program's name and would write a placeholder into the usage line.
QString HelpText(const QCommandLineParser& parser) {
  QString text = parser.helpText();
  text.replace(QStringLiteral("<executable_name>"), QStringLiteral("vevedo"));
  return text;
}

CommandLine UsageError(const QString& fault, const QCommandLineParser& parser) {
  CommandLine line;
  line.action = CommandLine::Action::Exit;
  line.exitCode = 1;
  // The fault comes first, then a blank line, then the full help, all meant for standard error.
  line.error = QStringLiteral("vevedo: %1\n\n%2").arg(fault, HelpText(parser));
  return line;
}

}  // namespace

CommandLine ParseCommandLine(const QStringList& arguments) {
  QCommandLineParser parser;
  parser.setApplicationDescription(
      QStringLiteral("Operator program for a thermal mass flow meter or controller on an RS-232 "
                     "line (9600,N,8,1)."));
  const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")},
                                QStringLiteral("Show this help and exit."));
  const QCommandLineOption version(QStringList{QStringLiteral("v"), QStringLiteral("version")},
                                   QStringLiteral("Show the program's version and exit."));
  const QCommandLineOption record(
      QStringLiteral("record"),
      QStringLiteral(
          "Record every valid flow reading to FILE as CSV (appended to when it exists)."),
      QStringLiteral("FILE"));
  const QCommandLineOption trend(
      QStringLiteral("trend"),
      QStringLiteral("Open the live trend window beside the main window."));
  const QCommandLineOption trendMinutes(
      QStringLiteral("trend-minutes"),
      QStringLiteral("Minutes of history the trend window shows (default 10)."),
      QStringLiteral("N"), QStringLiteral("10"));
  parser.addOptions({help, version, record, trend, trendMinutes});

  // parse() returns false on an unknown option or a missing option value instead of exiting itself
  // as process() would, which keeps every exit in the returned value.
  if (!parser.parse(arguments)) return UsageError(parser.errorText(), parser);
  if (!parser.positionalArguments().isEmpty())
    return UsageError(
        QStringLiteral("unexpected argument '%1'").arg(parser.positionalArguments().first()),
        parser);

  CommandLine line;
  if (parser.isSet(help)) {
    line.action = CommandLine::Action::Exit;
    line.output = HelpText(parser);
    return line;
  }
  if (parser.isSet(version)) {
    line.action = CommandLine::Action::Exit;
    line.output = QStringLiteral("vevedo %1\n").arg(QStringLiteral(VEVEDO_VERSION));
    return line;
  }
  // An explicitly empty name, as in --record "", parses fine and is caught here.
  if (parser.isSet(record)) {
    line.recordFile = parser.value(record);
    if (line.recordFile.isEmpty())
      return UsageError(QStringLiteral("--record needs a file name"), parser);
  }
  line.trend = parser.isSet(trend);
  // Only an option actually given is checked; without it trendMinutes keeps the struct's 10. For
  // example, "0" fails the lower bound, "abc" leaves ok false, and 1441 exceeds kMaxTrendMinutes
  // (1440).
  if (parser.isSet(trendMinutes)) {
    bool ok = false;
    line.trendMinutes = parser.value(trendMinutes).toInt(&ok);
    if (!ok || line.trendMinutes < 1 || line.trendMinutes > kMaxTrendMinutes)
      return UsageError(
          QStringLiteral("--trend-minutes needs a whole number from 1 to %1").arg(kMaxTrendMinutes),
          parser);
  }
  return line;
}

}  // namespace vevedo::app
