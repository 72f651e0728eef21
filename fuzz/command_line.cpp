// Fuzz target for the command-line parsers: the input is split at NUL bytes into arguments.
// Each argument goes through the number, level-range and size parsers, whose results must keep
// their documented ranges; then the whole list is parsed by every command's own options (its
// work is not run). Checks: only CLI11 parse errors, never a crash or another exception.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "app/Command.h"
#include "app/Options.h"

using namespace pelmora;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::quiet();
  std::vector<std::string> args;
  std::string current;
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == 0) {
      args.push_back(std::move(current));
      current.clear();
    } else {
      current += static_cast<char>(data[i]);
    }
  }
  args.push_back(std::move(current));
  if (args.size() > 64) return 0;

  for (const std::string& a : args) {
    if (auto v = app::parseInt(a, -5, 1000)) fuzz::check(*v >= -5 && *v <= 1000);
    if (auto r = app::parseLevelRange(a, 99))
      fuzz::check(r->first >= 0 && r->first <= r->last && r->last <= 99);
    std::string why;
    if (auto s = app::parseSize(a, &why)) {
      fuzz::check(s->first >= 1 && s->first <= app::kMaxScreenSide);
      fuzz::check(s->second >= 1 && s->second <= app::kMaxScreenSide);
    } else {
      fuzz::checkShort(why.c_str());
    }
  }

  for (const app::Command& command : app::commands()) {
    CLI::App cli(command.summary, command.name);
    // The action holds what the options write into: kept alive while they parse.
    const app::Action action = command.define(cli);
    std::vector<std::string> reversed(args.rbegin(), args.rend());  // CLI11 takes them last first
    try {
      cli.parse(reversed);
    } catch (const CLI::Error&) {
    }
  }
  return 0;
}
