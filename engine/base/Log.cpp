/*
 * Sends each log line through one process-wide sink, which prints to stderr until replaced. A
 * LogCapture swaps in a sink that stores lines and puts the earlier one back when it ends, so
 * nested captures must end in reverse order.
 */
#include "engine/base/Log.h"

#include <cstdio>

namespace pelmora {

namespace engine {

const char* toString(LogLevel level) {
  switch (level) {
    case LogLevel::Info:
      return "info";
    case LogLevel::Warning:
      return "warning";
    case LogLevel::Error:
      return "error";
  }
  return "?";
}

namespace {
void defaultSink(LogLevel level, std::string_view text) {
  // The explicit length is needed because a string_view need not end in a null.
  std::fprintf(stderr, "[%s] %.*s\n", toString(level), static_cast<int>(text.size()), text.data());
}
LogSink& sink() {
  // Built on first call, so logging works even during static initialisation.
  static LogSink s = defaultSink;
  return s;
}
}  // namespace

namespace log {
void write(LogLevel level, std::string_view text) { sink()(level, text); }
void info(std::string_view text) { write(LogLevel::Info, text); }
void warning(std::string_view text) { write(LogLevel::Warning, text); }
void error(std::string_view text) { write(LogLevel::Error, text); }
LogSink setSink(LogSink s) {
  LogSink old = std::move(sink());
  sink() = s ? std::move(s) : LogSink(defaultSink);
  return old;
}
}  // namespace log

LogCapture::LogCapture() {
  // The sink holds this object's address, so the capture must stay in place while installed.
  previous_ = log::setSink([this](LogLevel level, std::string_view text) {
    lines_.push_back({level, std::string(text)});
  });
}

LogCapture::~LogCapture() { log::setSink(std::move(previous_)); }

std::vector<std::string> LogCapture::texts(LogLevel level) const {
  std::vector<std::string> out;
  for (const auto& l : lines_)
    if (l.level == level) out.push_back(l.text);
  return out;
}

// Case-sensitive; an empty text matches any line at that level.
bool LogCapture::contains(LogLevel level, std::string_view text) const {
  for (const auto& l : lines_)
    if (l.level == level && l.text.find(text) != std::string::npos) return true;
  return false;
}

}  // namespace engine

}  // namespace pelmora
