// The pelmora command: `pelmora` plays; `pelmora <command> ...` runs a development tool.
#include <algorithm>
#include <cstdio>
#include <exception>

#include "app/Command.h"

namespace {
void printHelp() {
  std::puts(
      "usage: pelmora [--headless] [options]      play the game (`pelmora play --help` for the options)");
  std::puts(
      "       pelmora <command> [options]        run a tool; `pelmora <command> --help` for its options\n");
  std::puts("commands:");
  auto list = app::commands();
  std::sort(list.begin(), list.end(),
            [](const app::Command& a, const app::Command& b) { return a.name < b.name; });
  for (const auto& c : list) std::printf("  %-12s %s\n", c.name.c_str(), c.summary.c_str());
}
}  // namespace

int main(int argc, char** argv) {
  app::Args args(argv + 1, argv + argc);
  try {
    if (!args.empty() && (args[0] == "--help" || args[0] == "-h" || args[0] == "help")) {
      printHelp();
      return 0;
    }
    // No subcommand (or only options): play.
    if (args.empty() || args[0].starts_with("-")) {
      if (const app::Command* play = app::findCommand("play")) return play->run(args);
      std::fputs("pelmora: the game is not built into this binary\n", stderr);
      return 1;
    }
    const app::Command* cmd = app::findCommand(args[0]);
    if (!cmd) {
      std::fprintf(stderr, "pelmora: unknown command '%s' (try pelmora --help)\n", args[0].c_str());
      return 2;
    }
    return cmd->run(app::Args(args.begin() + 1, args.end()));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "pelmora: %s\n", e.what());
    return 1;
  }
}
