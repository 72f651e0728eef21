// `pelmora stage`: generates one level's stage with the game's own generation in a headless
// world and prints what lies under the lane root as one JSON object.
#include <charconv>
#include <cmath>
#include <cstdio>
#include <exception>
#include <optional>
#include <string>

#include "app/Command.h"
#include "engine/platform/AssetFiles.h"  // finds the assets of this build
#include "game/StageReport.h"

namespace {

constexpr const char* kUsage =
    "usage: pelmora stage --level L [--cash-offset X,Y] [--trap-templates N] [--segment-size S]\n"
    "                     [--goal-size S]\n"
    "Generates level L (counted from 0) and prints its segments, goal, coins and traps as JSON.\n"
    "Without overrides the shipped game scene's settings and templates are used; an override\n"
    "replaces that setting (or those templates with stand-ins) only.\n"
    "  --level L            the level, a 32-bit integer (required)\n"
    "  --cash-offset X,Y    coin spacing along the lane and height step of a zig-zag run\n"
    "  --trap-templates N   use N stand-in trap templates (0 or more)\n"
    "  --segment-size S     stand-in lane segments of length S\n"
    "  --goal-size S        a stand-in goal segment of length S\n";

struct BadArgument : std::exception {
  explicit BadArgument(std::string m) : message(std::move(m)) {}
  const char* what() const noexcept override { return message.c_str(); }
  std::string message;
};

template <class T>
std::optional<T> parseNumber(std::string_view text) {
  T value{};
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  if constexpr (std::is_floating_point_v<T>)
    if (!std::isfinite(value)) return std::nullopt;
  return value;
}

float floatArg(const std::string& option, const std::string& text) {
  auto v = parseNumber<float>(text);
  if (!v) throw BadArgument(option + " expects a finite number, got '" + text + "'");
  return *v;
}

StageOptions parse(const app::Args& args) {
  StageOptions o;
  bool haveLevel = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto value = [&]() -> const std::string& {
      if (i + 1 >= args.size()) throw BadArgument(a + " needs a value");
      return args[++i];
    };
    if (a == "--level") {
      const std::string& v = value();
      auto level = parseNumber<int32_t>(v);
      if (!level) throw BadArgument("--level expects a 32-bit integer, got '" + v + "'");
      o.level = *level;
      haveLevel = true;
    } else if (a == "--cash-offset") {
      const std::string& v = value();
      const auto comma = v.find(',');
      if (comma == std::string::npos) throw BadArgument("--cash-offset expects X,Y, got '" + v + "'");
      o.cashOffset = engine::Vector2(floatArg(a, v.substr(0, comma)), floatArg(a, v.substr(comma + 1)));
    } else if (a == "--trap-templates") {
      const std::string& v = value();
      auto n = parseNumber<int>(v);
      if (!n || *n < 0 || *n > 1000)
        throw BadArgument("--trap-templates expects a count from 0 to 1000, got '" + v + "'");
      o.trapTemplates = *n;
    } else if (a == "--segment-size") {
      o.segmentSize = floatArg(a, value());
    } else if (a == "--goal-size") {
      o.goalSize = floatArg(a, value());
    } else {
      throw BadArgument("unknown argument '" + a + "'");
    }
  }
  if (!haveLevel) throw BadArgument("--level is required");
  return o;
}

int run(const app::Args& args) {
  if (app::wantsHelp(args)) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  StageOptions options;
  try {
    options = parse(args);
  } catch (const BadArgument& e) {
    std::fprintf(stderr, "pelmora stage: %s\n%s", e.what(), kUsage);
    return 2;
  }
  try {
    std::puts(toJson(generateStage(options)).c_str());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "pelmora stage: level %d could not be generated: %s\n", options.level, e.what());
    return 1;
  }
  return 0;
}

}  // namespace

PELMORA_COMMAND("stage", "print one level's generated stage as JSON", run);
