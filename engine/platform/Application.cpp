// Platform detection, data folders and the device language.
#include "engine/platform/Application.h"

#include <cctype>
#include <cstdlib>
#include <system_error>
#include <utility>

#include "engine/base/Log.h"

#if defined(__APPLE__)
#include <TargetConditionals.h>
#endif
#if defined(__EMSCRIPTEN__)
#include <emscripten.h>
#endif

namespace pelmora {

namespace engine {

namespace {

// Answers questions about the host by taking an override from one shared state first, and
// otherwise the compile-time target or environment variables. Locale names are cut into language
// and territory, then matched against two constant tables, one for languages and one for number
// separators. Nothing is cached, so a changed override or variable shows in the next call. The
// scoped guards save the previous override and write it back, so overlapping guards of one kind
// must end in reverse order of creation.
struct State {
  std::optional<RuntimePlatform> platform;
  std::optional<std::filesystem::path> dataRoot;
  std::optional<Language> language;
  std::optional<std::string> numberLocale;
};

// The static is built on the first call, so static initialisers in other source files can use it
// whatever their order.
State& state() {
  static State s;
  return s;
}

// A variable set to empty text counts as unset, so callers move on to their next choice. The text
// is copied because later environment changes may invalidate getenv's pointer.
std::optional<std::string> env(const char* name) {
  const char* v = std::getenv(name);
  if (v == nullptr || *v == '\0') return std::nullopt;
  return std::string(v);
}

std::string ensureFolder(const std::filesystem::path& folder) {
  // The error_code overload reports failure without throwing, and a folder that already exists is
  // no error.
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  // A folder that cannot be made surfaces in the first file operation, which names the file;
  // the warning is given once per folder.
  static std::string lastWarned;
  if (ec && lastWarned != folder.string()) {
    lastWarned = folder.string();
    log::warning("Cannot create the data folder " + folder.string() + ": " + ec.message());
  }
  // The path is returned even after a failure, with forward slashes as separators on every
  // platform.
  return folder.generic_string();
}

std::string lower(std::string_view s) {
  std::string out(s);
  // std::tolower is undefined for negative values other than EOF, which a signed char holding a
  // non-ASCII byte would give; hence the unsigned cast.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// One row of the language lookup. Codes must be lower case, because they are compared with text
// that has been through lower(). Several codes may share a language. Chinese has no row, since
// languageFromLocale also needs its script or region.
struct LanguageCode {
  std::string_view code;
  Language language;
};

// ISO 639-1 codes (and the old ones some systems still report) of the languages we know.
constexpr LanguageCode kLanguageCodes[] = {
    {"af", Language::Afrikaans},     {"ar", Language::Arabic},        {"eu", Language::Basque},
    {"be", Language::Belarusian},    {"bg", Language::Bulgarian},     {"ca", Language::Catalan},
    {"cs", Language::Czech},         {"da", Language::Danish},        {"nl", Language::Dutch},
    {"en", Language::English},       {"et", Language::Estonian},      {"fo", Language::Faroese},
    {"fi", Language::Finnish},       {"fr", Language::French},        {"de", Language::German},
    {"el", Language::Greek},         {"he", Language::Hebrew},        {"iw", Language::Hebrew},
    {"hu", Language::Hungarian},     {"is", Language::Icelandic},     {"id", Language::Indonesian},
    {"in", Language::Indonesian},    {"it", Language::Italian},       {"ja", Language::Japanese},
    {"ko", Language::Korean},        {"lv", Language::Latvian},       {"lt", Language::Lithuanian},
    {"no", Language::Norwegian},     {"nb", Language::Norwegian},     {"nn", Language::Norwegian},
    {"pl", Language::Polish},        {"pt", Language::Portuguese},    {"ro", Language::Romanian},
    {"ru", Language::Russian},       {"sh", Language::SerboCroatian}, {"sr", Language::SerboCroatian},
    {"hr", Language::SerboCroatian}, {"bs", Language::SerboCroatian}, {"sk", Language::Slovak},
    {"sl", Language::Slovenian},     {"es", Language::Spanish},       {"sv", Language::Swedish},
    {"th", Language::Thai},          {"tr", Language::Turkish},       {"uk", Language::Ukrainian},
    {"vi", Language::Vietnamese},
};

}  // namespace

std::string_view toString(RuntimePlatform platform) {
  switch (platform) {
    case RuntimePlatform::WindowsPlayer:
      return "WindowsPlayer";
    case RuntimePlatform::OSXPlayer:
      return "OSXPlayer";
    case RuntimePlatform::LinuxPlayer:
      return "LinuxPlayer";
    case RuntimePlatform::Android:
      return "Android";
    case RuntimePlatform::IPhonePlayer:
      return "IPhonePlayer";
    case RuntimePlatform::WebGL:
      return "WebGL";
    case RuntimePlatform::WindowsEditor:
      return "WindowsEditor";
    case RuntimePlatform::OSXEditor:
      return "OSXEditor";
    case RuntimePlatform::LinuxEditor:
      return "LinuxEditor";
  }
  // Reached only by a value outside the enumerators. The switch has no default, so compilers that
  // check switches can point out an enumerator without a case.
  return "Unknown";
}

// Android needs its own test, or it would fall to the last branch and count as LinuxPlayer. The
// editor platforms are not produced here; they come only from an override.
RuntimePlatform Application::compiledPlatform() {
#if defined(__ANDROID__)
  return RuntimePlatform::Android;
#elif defined(__EMSCRIPTEN__)
  return RuntimePlatform::WebGL;
#elif defined(__APPLE__)
#if TARGET_OS_IPHONE
  return RuntimePlatform::IPhonePlayer;
#else
  return RuntimePlatform::OSXPlayer;
#endif
#elif defined(_WIN32)
  return RuntimePlatform::WindowsPlayer;
#else
  return RuntimePlatform::LinuxPlayer;
#endif
}

RuntimePlatform Application::platform() { return state().platform.value_or(compiledPlatform()); }
void Application::setPlatform(RuntimePlatform platform) { state().platform = platform; }
void Application::resetPlatform() { state().platform.reset(); }

// Without an override this is false, as compiledPlatform returns no editor value.
bool Application::isEditor() {
  const RuntimePlatform p = platform();
  return p == RuntimePlatform::WindowsEditor || p == RuntimePlatform::OSXEditor ||
         p == RuntimePlatform::LinuxEditor;
}

// A WebGL build counts as not mobile, even in a phone's browser.
bool Application::isMobilePlatform() {
  const RuntimePlatform p = platform();
  return p == RuntimePlatform::Android || p == RuntimePlatform::IPhonePlayer;
}

std::filesystem::path Application::resolvePersistentDataPath() {
  // The override and PELMORA_DATA_DIR are taken as the complete folder; the later choices are
  // shared locations, so they get a "pelmora" subfolder.
  if (state().dataRoot) return *state().dataRoot;
  if (auto dir = env("PELMORA_DATA_DIR")) return *dir;
  // XDG asks to ignore a relative XDG_DATA_HOME.
  if (auto xdg = env("XDG_DATA_HOME"); xdg && std::filesystem::path(*xdg).is_absolute())
    return std::filesystem::path(*xdg) / "pelmora";
  if (auto home = env("HOME")) return std::filesystem::path(*home) / ".local" / "share" / "pelmora";
  std::error_code ec;
  // Last resort when no variable helps. If the temporary folder cannot be found, the call returns
  // an empty path instead of throwing, leaving the relative path "pelmora".
  return std::filesystem::temp_directory_path(ec) / "pelmora";
}

std::string Application::persistentDataPath() { return ensureFolder(resolvePersistentDataPath()); }

// Creating "data" also creates the persistent folder above it, so persistentDataPath need not be
// called first.
std::string Application::dataPath() { return ensureFolder(resolvePersistentDataPath() / "data"); }

void Application::setDataRoot(std::optional<std::filesystem::path> root) {
  state().dataRoot = std::move(root);
}

Language Application::languageFromLocale(std::string_view locale) {
  // language[_territory][.codeset][@modifier]
  const std::size_t end = locale.find_first_of(".@");
  // Without a codeset or modifier `end` is npos and substr keeps the whole text. "ko_KR.UTF-8"
  // gives name "ko_KR" and code "ko", which the table maps to Korean.
  const std::string_view name = locale.substr(0, end);
  const std::size_t sep = name.find_first_of("_-");
  const std::string code = lower(name.substr(0, sep));
  const std::string territory = sep == std::string_view::npos ? "" : lower(name.substr(sep + 1));

  if (code == "zh") {
    // Any order of script and region subtags: zh_TW, zh-Hant, zh-Hans-HK, zh_Hant_TW.
    bool traditional = false, simplified = false;
    std::string_view rest = sep == std::string_view::npos ? std::string_view() : name.substr(sep + 1);
    // A script tag decides at once, while a region is only remembered, because a script may still
    // follow: "zh-TW-Hans" is Simplified. "zh_Hant_TW" returns at its first tag, and "zh_TW" ends
    // the loop with `traditional` set.
    while (!rest.empty()) {
      const std::size_t next = rest.find_first_of("_-");
      const std::string tag = lower(rest.substr(0, next));
      if (tag == "hant") return Language::ChineseTraditional;
      if (tag == "hans") return Language::ChineseSimplified;
      traditional = traditional || tag == "tw" || tag == "hk" || tag == "mo";
      simplified = simplified || tag == "cn" || tag == "sg";
      rest = next == std::string_view::npos ? std::string_view() : rest.substr(next + 1);
    }
    // If tags from both groups appear without a script, Traditional wins.
    if (traditional) return Language::ChineseTraditional;
    if (simplified) return Language::ChineseSimplified;
    return Language::Chinese;
  }
  for (const auto& entry : kLanguageCodes)
    if (entry.code == code) return entry.language;
  // "C" and "POSIX" end here, since neither matches a code once lowered.
  return Language::Unknown;
}

Language Application::systemLanguage() {
  if (state().language) return *state().language;
  // The first variable with text decides, even when it maps to Unknown: LC_ALL=C with LANG=de_DE
  // gives Unknown, not German.
  for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"})
    if (auto value = env(var)) return languageFromLocale(*value);
  return Language::Unknown;
}

void Application::setSystemLanguage(std::optional<Language> language) { state().language = language; }

#if defined(__EMSCRIPTEN__)
// clang-format off
EM_JS(char*, pelmoraBrowserLanguages, (), {
  var list = (navigator.languages && navigator.languages.length) ? navigator.languages
             : [navigator.language || ""];
  var text = list.join(",");
  var size = lengthBytesUTF8(text) + 1;
  var out = _malloc(size);
  if (out) stringToUTF8(text, out, size);
  return out;
});
// clang-format on
#endif

std::vector<Language> Application::systemLanguages() {
  // The override skips the filter below, so an override of Unknown is returned as a one-element
  // list.
  if (state().language) return {*state().language};
  std::vector<Language> out;
  // Keeps the first occurrence of each known language, so order stays preference.
  // LANGUAGE="de:en:de" with LANG=en_US gives German, English.
  auto add = [&](std::string_view tag) {
    const Language l = languageFromLocale(tag);
    if (l == Language::Unknown) return;
    for (Language seen : out)
      if (seen == l) return;
    out.push_back(l);
  };
  // Empty items, as in "de::en", become Unknown in add and are dropped, so separators need no
  // special care.
  auto addList = [&](std::string_view list, char separator) {
    while (!list.empty()) {
      const std::size_t end = list.find(separator);
      add(list.substr(0, end));
      list = end == std::string_view::npos ? std::string_view() : list.substr(end + 1);
    }
  };
#if defined(__EMSCRIPTEN__)
  // The script allocates this text with _malloc, so it must be freed here. Null means the
  // allocation failed, and the environment is tried instead.
  if (char* list = pelmoraBrowserLanguages()) {
    addList(list, ',');
    std::free(list);
  }
  // A browser list without a single known language also falls through to the environment.
  if (!out.empty()) return out;
#endif
  std::optional<std::string> locale;
  // The assignment inside the condition keeps the value for later use; the break preserves the
  // same precedence as systemLanguage.
  for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"})
    if ((locale = env(var))) break;
  // "C.UTF-8" counts as plain C too. With no locale variable set this is false, so LANGUAGE still
  // applies.
  const bool plainC = locale && (*locale == "C" || *locale == "POSIX" || locale->starts_with("C."));
  if (auto priority = env("LANGUAGE"); priority && !plainC) addList(*priority, ':');
  if (locale) add(*locale);
  return out;
}

namespace {

// These separators take more than one byte in UTF-8 (two for U+00A0, three for U+202F and U+2019),
// so they are handled as text, not as single chars.
constexpr std::string_view kNoBreakSpace = "\u00A0";
constexpr std::string_view kNarrowNoBreakSpace = "\u202F";
constexpr std::string_view kApostrophe = "\u2019";

// One row of the separator table. Keys must be lower case with an underscore, the form
// numberSeparatorsFromLocale builds. The group separator comes before the decimal one, the reverse
// of NumberSeparators.
struct NumberStyle {
  std::string_view locale;  // a language code, or language_territory for a territory's own way
  std::string_view group;
  std::string_view decimal;
};

// Languages (and the territories that differ from their language) that do not write 1,234.5.
constexpr NumberStyle kNumberStyles[] = {
    {"de", ".", ","},
    {"de_ch", kApostrophe, "."},
    {"de_li", kApostrophe, "."},
    {"it_ch", kApostrophe, "."},
    {"nl", ".", ","},
    {"da", ".", ","},
    {"id", ".", ","},
    {"in", ".", ","},
    {"it", ".", ","},
    {"es", ".", ","},
    {"es_mx", ",", "."},
    {"es_us", ",", "."},
    {"pt", ".", ","},
    {"pt_pt", kNoBreakSpace, ","},
    {"tr", ".", ","},
    {"el", ".", ","},
    {"ro", ".", ","},
    {"hr", ".", ","},
    {"sr", ".", ","},
    {"sh", ".", ","},
    {"bs", ".", ","},
    {"sl", ".", ","},
    {"ca", ".", ","},
    {"eu", ".", ","},
    {"is", ".", ","},
    {"fo", ".", ","},
    {"vi", ".", ","},
    {"fr", kNarrowNoBreakSpace, ","},
    {"fr_ch", kNarrowNoBreakSpace, "."},
    {"ru", kNoBreakSpace, ","},
    {"uk", kNoBreakSpace, ","},
    {"be", kNoBreakSpace, ","},
    {"bg", kNoBreakSpace, ","},
    {"cs", kNoBreakSpace, ","},
    {"sk", kNoBreakSpace, ","},
    {"pl", kNoBreakSpace, ","},
    {"hu", kNoBreakSpace, ","},
    {"fi", kNoBreakSpace, ","},
    {"sv", kNoBreakSpace, ","},
    {"no", kNoBreakSpace, ","},
    {"nb", kNoBreakSpace, ","},
    {"nn", kNoBreakSpace, ","},
    {"et", kNoBreakSpace, ","},
    {"lv", kNoBreakSpace, ","},
    {"lt", kNoBreakSpace, ","},
    {"af", kNoBreakSpace, ","},
    {"en_za", kNoBreakSpace, ","},
};

}  // namespace

NumberSeparators Application::numberSeparatorsFromLocale(std::string_view locale) {
  // language[_territory][.codeset][@modifier]; "C" and "POSIX" match no language code.
  const std::string_view name = locale.substr(0, locale.find_first_of(".@"));
  const std::size_t sep = name.find_first_of("_-");
  const std::string code = lower(name.substr(0, sep));
  // Rejoining with "_" lets "de-CH" and "de_CH.UTF-8" both become "de_ch". Without a territory the
  // key is the code alone.
  const std::string full = sep == std::string_view::npos ? code : code + "_" + lower(name.substr(sep + 1));
  const NumberStyle* found = nullptr;
  // A language row is only a fallback, so the search goes on for an exact row that may come later.
  // "de_CH" first holds "de", then stops at "de_ch" with an apostrophe and "."; "de_AT" ends with
  // "de" and its "." and ",".
  for (const NumberStyle& style : kNumberStyles) {
    if (style.locale == full) {
      found = &style;
      break;
    }
    if (style.locale == code && found == nullptr) found = &style;
  }
  // Locales without a row get the struct's defaults, "." for decimals and "," for groups.
  if (found == nullptr) return {};
  return {std::string(found->decimal), std::string(found->group)};
}

NumberSeparators Application::numberSeparators() {
  if (state().numberLocale) return numberSeparatorsFromLocale(*state().numberLocale);
  // The first variable with text decides here too: LC_NUMERIC=C keeps 1,234.5 even when
  // LANG=de_DE, provided LC_ALL is unset.
  for (const char* var : {"LC_ALL", "LC_NUMERIC", "LANG"})
    if (auto value = env(var)) return numberSeparatorsFromLocale(*value);
  return {};
}

void Application::setNumberLocale(std::optional<std::string> locale) {
  state().numberLocale = std::move(locale);
}

// The initializer saves the old value before the body replaces it. It saves the optional itself,
// not platform(), so "no override" is restored as exactly that.
ScopedPlatform::ScopedPlatform(RuntimePlatform platform) : previous_(state().platform) {
  state().platform = platform;
}
ScopedPlatform::~ScopedPlatform() { state().platform = previous_; }

ScopedDataRoot::ScopedDataRoot(std::filesystem::path root) : previous_(state().dataRoot) {
  state().dataRoot = std::move(root);
}
// Moving is fine because previous_ is not needed after the destructor.
ScopedDataRoot::~ScopedDataRoot() { state().dataRoot = std::move(previous_); }

ScopedSystemLanguage::ScopedSystemLanguage(Language language) : previous_(state().language) {
  state().language = language;
}
ScopedSystemLanguage::~ScopedSystemLanguage() { state().language = previous_; }

ScopedNumberLocale::ScopedNumberLocale(std::string locale) : previous_(state().numberLocale) {
  state().numberLocale = std::move(locale);
}
ScopedNumberLocale::~ScopedNumberLocale() { state().numberLocale = std::move(previous_); }

}  // namespace engine

}  // namespace pelmora
