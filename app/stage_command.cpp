// `pelmora stage`: generates one level's stage with the game's own generation in a headless
// world and prints what lies under the lane root as one JSON object.
#include <charconv>
#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "app/Command.h"
#include "app/Options.h"
#include "game/StageReport.h"

namespace pelmora {

namespace app {
namespace {

// Turns command-line text into stage options, has a stage generated from them and prints the
// layout as JSON. The option callbacks parse their text strictly, throw a validation error that
// names the option when it does not fit, and otherwise store the value in one shared options
// object. The returned action reads that object later, so bad text is refused before generation
// starts.
template <class T>
std::optional<T> parseNumber(std::string_view text) {
  T value{};
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be used up: "12x" stops at the x and is refused, as are empty text and a
  // value too large for T.
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  // from_chars accepts "inf" and "nan" for floating-point types, so they have to be turned away
  // here.
  if constexpr (std::is_floating_point_v<T>)
    if (!std::isfinite(value)) return std::nullopt;
  return value;
}

constexpr float kMaxSize = 1e6f;

// Takes zero and negative values too, unlike sizeArg.
float floatArg(const std::string& option, const std::string& text) {
  auto v = parseNumber<float>(text);
  if (!v) throw CLI::ValidationError(option, "wants a finite number, got '" + text + "'");
  return *v;
}

// A length of the lane: positive and finite (a huge one puts the goal out of any float's reach).
float sizeArg(const std::string& option, const std::string& text) {
  auto v = parseNumber<float>(text);
  // The emptiness test has to come first, since the other two read the value. Zero is refused,
  // exactly kMaxSize is accepted.
  if (!v || !(*v > 0) || *v > kMaxSize)
    throw CLI::ValidationError(
        option, "wants a positive size up to " + std::to_string(int(kMaxSize)) + ", got '" + text + "'");
  return *v;
}

Action defineStage(CLI::App& cli) {
  cli.description(
      "Generates one level (counted from 0) with the game's own stage generation and prints its\n"
      "segments, goal, coins and traps as JSON. Without overrides the shipped game scene's settings\n"
      "and templates are used; an override replaces that setting (or those templates with\n"
      "stand-ins) only.");
  auto o = std::make_shared<StageOptions>();
  cli.add_option_function<std::string>(
         "--level",
         [o](const std::string& v) {
           auto level = parseNumber<int32_t>(v);
           if (!level) throw CLI::ValidationError("--level", "wants a 32-bit integer, got '" + v + "'");
           o->level = *level;
         },
         "the level, a 32-bit integer")
      ->type_name("L")
      ->required();
  cli.add_option_function<std::string>(
         "--cash-offset",
         [o](const std::string& v) {
           const auto comma = v.find(',');
           // Splits at the first comma only: "1,2,3" leaves "2,3" for the second number, which
           // floatArg then refuses, as it does an empty half.
           if (comma == std::string::npos)
             throw CLI::ValidationError("--cash-offset", "wants X,Y, got '" + v + "'");
           o->cashOffset = engine::Vector2(floatArg("--cash-offset", v.substr(0, comma)),
                                           floatArg("--cash-offset", v.substr(comma + 1)));
         },
         "coin spacing along the lane and height step of a zig-zag run")
      ->type_name("X,Y");
  cli.add_option_function<std::string>(
         "--trap-templates",
         [o](const std::string& v) {
           auto n = parseInt(v, 0, 1000);
           // Tests whether a number was parsed, not its value, so a count of 0 goes through.
           if (!n)
             throw CLI::ValidationError("--trap-templates", "wants a count from 0 to 1000, got '" + v + "'");
           o->trapTemplates = *n;
         },
         "use N stand-in trap templates")
      ->type_name("N");
  cli.add_option_function<std::string>(
         "--segment-size", [o](const std::string& v) { o->segmentSize = sizeArg("--segment-size", v); },
         "stand-in lane segments of length S")
      ->type_name("S");
  cli.add_option_function<std::string>(
         "--goal-size", [o](const std::string& v) { o->goalSize = sizeArg("--goal-size", v); },
         "a stand-in goal segment of length S")
      ->type_name("S");
  return [o] {
    // Declared outside the try block so that only generation errors get the level put in front of
    // their message; nothing is printed to stdout when generation throws.
    StageLayout layout;
    try {
      layout = generateStage(*o);
    } catch (const std::exception& e) {
      throw std::runtime_error("level " + std::to_string(o->level) + " could not be generated: " + e.what());
    }
    std::puts(toJson(layout).c_str());
    return kExitOk;
  };
}

}  // namespace
}  // namespace app

PELMORA_COMMAND("stage", "print one level's generated stage as JSON", app::defineStage);

}  // namespace pelmora
