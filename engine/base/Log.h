// The engine's log: three levels and one replaceable sink. Tests capture lines with LogCapture.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace pelmora {

namespace engine {

enum class LogLevel { Info, Warning, Error };

const char* toString(LogLevel level);

/// One line a LogCapture collected.
struct LogLine {
  /// The level it was written at.
  LogLevel level;
  /// The text as written, without a level prefix or newline.
  std::string text;
};

using LogSink = std::function<void(LogLevel, std::string_view)>;

namespace log {
void info(std::string_view text);
void warning(std::string_view text);
void error(std::string_view text);
void write(LogLevel level, std::string_view text);
/// Replaces the sink and returns the previous one. An empty sink restores the default (stderr).
LogSink setSink(LogSink sink);
}  // namespace log

/// Collects every log line while alive, instead of the previous sink; restores it on destruction.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  /// Every line collected so far, oldest first.
  const std::vector<LogLine>& lines() const { return lines_; }
  /// Lines at the given level, texts only.
  std::vector<std::string> texts(LogLevel level) const;
  /// True when a line at `level` contains `text` anywhere in it.
  bool contains(LogLevel level, std::string_view text) const;
  /// Forgets the lines collected so far; capturing goes on.
  void clear() { lines_.clear(); }

 private:
  std::vector<LogLine> lines_;
  LogSink previous_;
};

}  // namespace engine

}  // namespace pelmora
