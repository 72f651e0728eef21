// The command registry and the one command-line parser every command goes through.
#include "app/Command.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <iostream>
#include <map>

#include "engine/base/Log.h"
#include "pelmora/Version.h"

namespace pelmora {

namespace app {

// The function-local static is built on first use, so the PELMORA_COMMAND registrars of other
// source files can push into it during static initialisation, in whatever order those files come.
std::vector<Command>& commands() {
  static std::vector<Command> list;
  return list;
}

// With two commands of one name the first registered wins. The pointer goes into the registry's
// vector, so it holds only until another command is registered.
const Command* findCommand(const std::string& name) {
  for (const auto& c : commands())
    if (c.name == name) return &c;
  return nullptr;
}

namespace {

Verbosity& currentVerbosity() {
  static Verbosity v = Verbosity::Normal;
  return v;
}

constexpr const char* kFooter =
    "-q/--quiet and -v/--verbose go with every command, before or after its name. Options take\n"
    "their value as \"--opt value\" or \"--opt=value\"; \"--\" ends the options.\n"
    "Levels are counted from 0. --levels takes \"A-B\" (levels A to B, both included) or a count\n"
    "\"N\", which is the same as 0-(N-1).\n"
    "\n"
    "Exit status:\n"
    "  0  success\n"
    "  1  a negative answer: a level cannot be won (solve), a level was lost (autoplay)\n"
    "  2  the command line is wrong\n"
    "  3  the work failed: a file cannot be read or written, a scene cannot be loaded or drawn\n"
    "Errors go to stderr as \"pelmora <command>: <what is wrong>\".";

// Serves only to step over these flags when looking for the command name; the parser reads them
// itself. Must match the flags runCommandLine adds.
bool isGlobalFlag(const std::string& a) {
  return a == "-q" || a == "--quiet" || a == "-v" || a == "--verbose";
}

void printError(const std::string& command, const std::string& what) {
  const std::string who = command.empty() ? "pelmora" : "pelmora " + command;
  std::fprintf(stderr, "%s: %s\n", who.c_str(), what.c_str());
  if (command.empty())
    std::fputs("Run 'pelmora help' for the commands and their options.\n", stderr);
  else
    std::fprintf(stderr, "Run 'pelmora help %s' for usage.\n", command.c_str());
}

// Log lines while a command runs: -q keeps errors only, the default warnings and errors, -v all.
// The tools print no analytics lines: they send no events, so the warning would only be noise.
class LogFilter {
 public:
  explicit LogFilter(bool game) {
    // setSink hands back the sink it replaces, which still receives the lines let through and is
    // put back by the destructor. The lambda holds this, so the filter must not move while
    // installed.
    previous_ = engine::log::setSink([this, game](engine::LogLevel level, std::string_view text) {
      const Verbosity v = verbosity();
      if (v == Verbosity::Quiet && level != engine::LogLevel::Error) return;
      if (v == Verbosity::Normal && level == engine::LogLevel::Info) return;
      // Applies at every level: a tool drops even an error with this prefix unless -v is given.
      if (!game && v != Verbosity::Verbose && text.starts_with("Analytics: ")) return;
      previous_(level, text);
    });
  }
  ~LogFilter() { engine::log::setSink(std::move(previous_)); }
  LogFilter(const LogFilter&) = delete;
  LogFilter& operator=(const LogFilter&) = delete;

 private:
  engine::LogSink previous_;
};

}  // namespace

Verbosity verbosity() { return currentVerbosity(); }

// Works in three stages: find or insert the command name, parse with a parser built afresh from
// the registry, then run the chosen action. An action starts only once the whole line has parsed.
int runCommandLine(const Args& given) {
  // `pelmora` and `pelmora --headless ...` play: the game is the command when none is named.
  Args args = given;
  auto first = std::find_if(args.begin(), args.end(), [](const std::string& a) { return !isGlobalFlag(a); });
  std::string named;
  if (first == args.end()) {
    args.push_back("play");
    named = "play";
  } else if (*first == "-h" || *first == "--help" || *first == "--version") {
  } else if (first->starts_with("-")) {
    // Goes before the first option that is not global, so that option belongs to play: "-q
    // --headless" becomes "-q play --headless". The insert invalidates first, which is not used
    // again.
    args.insert(first, "play");
    named = "play";
  } else if (*first == "help" || findCommand(*first)) {
    named = *first == "help" ? "" : *first;
  } else {
    printError("", "unknown command '" + *first + "'");
    return kExitUsage;
  }

  CLI::App cli(
      "Pelmora: a swimmer game, and the tools its developers check it with.\n"
      "  pelmora [play] [options]      play the game (play is the default command)\n"
      "  pelmora <command> [options]   run a tool\n"
      "  pelmora help [command]        this help, or the options of one command",
      "pelmora");
  cli.set_help_flag("-h,--help", "print this help and exit");
  cli.set_version_flag("--version", "pelmora " PELMORA_VERSION, "print the version and exit");
  cli.footer(kFooter);
  cli.require_subcommand(0, 1);
  bool quiet = false, verbose = false;
  cli.add_flag("-q,--quiet", quiet, "only errors: no warnings, no progress bar, fewer result lines");
  cli.add_flag("-v,--verbose", verbose, "also informational log lines");

  std::vector<Command> list = commands();
  // The language fixes no registration order across source files, so sorting keeps the help list
  // steady.
  std::sort(list.begin(), list.end(), [](const Command& a, const Command& b) { return a.name < b.name; });
  std::map<const CLI::App*, std::pair<const Command*, Action>> actions;
  for (const Command& c : list) {
    CLI::App* sub = cli.add_subcommand(c.name, c.summary);
    // Options the subcommand does not know go up to cli, so that -q and -v also work after the
    // command name.
    sub->fallthrough();
    Action action = c.define(*sub);
    // The command's long text goes below its options; the list of commands shows the summary.
    const std::string details = sub->get_description();
    sub->description(c.summary);
    sub->footer(details.empty() ? std::string(kFooter) : details + "\n\n" + kFooter);
    // The pointer goes into the registry, not the sorted copy. The map is ordered by address, so
    // finding a command by name means scanning it.
    actions[sub] = {findCommand(c.name), std::move(action)};
  }
  CLI::App* help = cli.add_subcommand("help", "this help, or the options of one command");
  std::string topic;
  help->add_option("command", topic, "the command to explain");

  // "--opt=" gives an empty value; CLI11 would take the next argument instead.
  for (auto it = args.begin(); it != args.end() && *it != "--"; ++it)
    if (it->starts_with("--") && it->size() > 3 && it->back() == '=') {
      it->pop_back();
      // The insert may move the vector's storage, so the loop goes on from the returned iterator.
      // That is the new empty string, which ++it then steps past.
      it = args.insert(it + 1, "");
    }
  std::vector<std::string> reversed(args.rbegin(), args.rend());
  try {
    // CLI11's vector overload expects the arguments last first.
    cli.parse(reversed);
    // Thrown inside the try so that the ParseError handler reports it. CallForHelp and
    // CallForVersion derive from ParseError too, so their handlers must stay ahead of that one.
    if (quiet && verbose) throw UsageError("--quiet and --verbose cannot go together");
  } catch (const CLI::CallForHelp&) {
    std::fputs(cli.help().c_str(), stdout);
    return kExitOk;
  } catch (const CLI::CallForVersion& e) {
    std::printf("%s\n", e.what());
    return kExitOk;
  } catch (const CLI::ParseError& e) {
    printError(named, e.what());
    return kExitUsage;
  }

  if (help->parsed()) {
    if (topic.empty()) {
      // cli.help() would hand over to the parsed subcommand, here help itself; asking the
      // formatter directly gives the top-level page.
      std::fputs(cli.get_formatter()->make_help(&cli, "pelmora", CLI::AppFormatMode::Normal).c_str(), stdout);
      return kExitOk;
    }
    for (const auto& [sub, action] : actions)
      if (sub->get_name() == topic) {
        std::fputs(sub->help("pelmora").c_str(), stdout);
        return kExitOk;
      }
    printError("help", "unknown command '" + topic + "'");
    return kExitUsage;
  }

  currentVerbosity() = quiet ? Verbosity::Quiet : verbose ? Verbosity::Verbose : Verbosity::Normal;
  // Restores Normal on every way out, so a later command line in this process does not inherit -q
  // or -v. Declared before the filter, it is destroyed after it.
  struct ResetVerbosity {
    ~ResetVerbosity() { currentVerbosity() = Verbosity::Normal; }
  } resetVerbosity;
  for (const auto& [sub, entry] : actions) {
    if (!sub->parsed()) continue;
    LogFilter filter(entry.first->isGame);
    try {
      return entry.second();
    } catch (const UsageError& e) {
      printError(sub->get_name(), e.what());
      return kExitUsage;
    } catch (const std::exception& e) {
      // Flushed first so that results already printed come before the error when both streams
      // share a terminal.
      std::fflush(stdout);
      std::fprintf(stderr, "pelmora %s: %s\n", sub->get_name().c_str(), e.what());
      return kExitFailure;
    }
  }
  return kExitUsage;  // unreachable: a command is always named or inserted
}

}  // namespace app

}  // namespace pelmora
