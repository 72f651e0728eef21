// What the running application knows about its host: the platform it runs on, where it keeps
// its data, and the device language. Every value can be overridden for tests, either with the
// setters or for one scope with the Scoped* guards below.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/platform/Language.h"

namespace pelmora {

namespace engine {

/// How the device writes numbers: the separators of its number locale (UTF-8 texts). The
/// defaults are the culture-independent ones.
struct NumberSeparators {
  std::string decimalSeparator = ".";
  std::string groupSeparator = ",";

  bool operator==(const NumberSeparators&) const = default;
};

enum class RuntimePlatform {
  WindowsPlayer,
  OSXPlayer,
  LinuxPlayer,
  Android,
  IPhonePlayer,
  WebGL,
  WindowsEditor,
  OSXEditor,
  LinuxEditor,
};

std::string_view toString(RuntimePlatform platform);

class Application {
 public:
  /// The platform the build targets, unless overridden with setPlatform.
  static RuntimePlatform platform();
  /// The platform detected at compile time (LinuxPlayer on Linux desktops).
  static RuntimePlatform compiledPlatform();
  static void setPlatform(RuntimePlatform platform);
  /// Back to the compiled-in platform.
  static void resetPlatform();
  static bool isEditor();
  static bool isMobilePlatform();

  /// The folder every run of the application on this device shares (settings, saves).
  /// Created when asked for. In order: the test override (setDataRoot), $PELMORA_DATA_DIR,
  /// $XDG_DATA_HOME/pelmora, ~/.local/share/pelmora.
  static std::string persistentDataPath();
  /// The application's own data folder: "data" inside the persistent folder, so that its parent
  /// (where documents go) is the persistent folder too. Created when asked for.
  static std::string dataPath();
  /// persistentDataPath() without creating it.
  static std::filesystem::path resolvePersistentDataPath();
  /// Overrides the persistent folder; empty restores the environment's choice.
  static void setDataRoot(std::optional<std::filesystem::path> root);

  /// The device language: the override if set, else the POSIX locale (LC_ALL, LC_MESSAGES, LANG).
  static Language systemLanguage();
  static void setSystemLanguage(std::optional<Language> language);
  /// The languages the device prefers, best first, unmapped ones left out: the override alone if
  /// set; in the browser navigator.languages; elsewhere the GNU priority list LANGUAGE
  /// ("de:en", unless the locale is C or POSIX) followed by systemLanguage().
  static std::vector<Language> systemLanguages();
  /// Maps a POSIX locale name ("ko_KR.UTF-8", "en_GB", "zh_TW") or a language tag ("zh-Hant-HK")
  /// to a Language; Unknown when unmapped. Chinese with a script or region (Hans/Hant, CN, SG,
  /// TW, HK, MO) is Simplified or Traditional; plain "zh" stays Chinese.
  static Language languageFromLocale(std::string_view locale);

  /// How the device writes numbers: from the override if set, else from the POSIX locale for
  /// numbers (LC_ALL, LC_NUMERIC, LANG; the first one set). "C", "POSIX", an unset or an unknown
  /// locale give the culture-independent separators.
  static NumberSeparators numberSeparators();
  /// Overrides the number locale ("de_DE.UTF-8"); empty goes back to the environment's.
  static void setNumberLocale(std::optional<std::string> locale);
  /// The separators a POSIX locale name ("de_DE.UTF-8", "fr_CA", "de_CH") writes numbers with.
  static NumberSeparators numberSeparatorsFromLocale(std::string_view locale);
};

/// Overrides the running platform while alive; restores the previous override afterwards.
class ScopedPlatform {
 public:
  explicit ScopedPlatform(RuntimePlatform platform);
  ~ScopedPlatform();
  ScopedPlatform(const ScopedPlatform&) = delete;
  ScopedPlatform& operator=(const ScopedPlatform&) = delete;

 private:
  std::optional<RuntimePlatform> previous_;
};

/// Overrides the persistent data folder while alive.
class ScopedDataRoot {
 public:
  explicit ScopedDataRoot(std::filesystem::path root);
  ~ScopedDataRoot();
  ScopedDataRoot(const ScopedDataRoot&) = delete;
  ScopedDataRoot& operator=(const ScopedDataRoot&) = delete;

 private:
  std::optional<std::filesystem::path> previous_;
};

/// Overrides the device language while alive.
class ScopedSystemLanguage {
 public:
  explicit ScopedSystemLanguage(Language language);
  ~ScopedSystemLanguage();
  ScopedSystemLanguage(const ScopedSystemLanguage&) = delete;
  ScopedSystemLanguage& operator=(const ScopedSystemLanguage&) = delete;

 private:
  std::optional<Language> previous_;
};

/// Overrides the number locale while alive.
class ScopedNumberLocale {
 public:
  explicit ScopedNumberLocale(std::string locale);
  ~ScopedNumberLocale();
  ScopedNumberLocale(const ScopedNumberLocale&) = delete;
  ScopedNumberLocale& operator=(const ScopedNumberLocale&) = delete;

 private:
  std::optional<std::string> previous_;
};

}  // namespace engine

}  // namespace pelmora
