/*
 * Checks how the engine works out the platform, the data folders, the language, the number
 * separators and the screen size. Much of this can come from a test override or from environment
 * variables, so the tests put rival sources in place together and check which one wins. All of
 * that state belongs to the whole process: guards put it back at the end of their block, which is
 * why bare braces appear inside tests, and the few direct setters are undone by hand. Reading a
 * locale name is tested apart from finding one: the table tests pass strings in, the others set
 * variables.
 */
#include "engine/platform/Application.h"

#include <gtest/gtest.h>

#include "engine/base/Errors.h"
#include "engine/platform/Screen.h"
#include "tests/engine/platform/PlatformTestSupport.h"

using namespace pelmora;

namespace pelmora::engine {
namespace {

namespace fs = std::filesystem;

TEST(Application, PlatformDefaultsToTheBuildTargetAndCanBeOverridden) {
  // Holds only in a binary built for the Linux player; later checks use the same value to see that
  // overrides were undone.
  EXPECT_EQ(Application::compiledPlatform(), RuntimePlatform::LinuxPlayer);
  EXPECT_EQ(Application::platform(), RuntimePlatform::LinuxPlayer);
  {
    ScopedPlatform android(RuntimePlatform::Android);
    EXPECT_EQ(Application::platform(), RuntimePlatform::Android);
    EXPECT_TRUE(Application::isMobilePlatform());
    {
      // Guards nest: when this one ends, the platform goes back to Android, the value it found,
      // and not to the build target.
      ScopedPlatform editor(RuntimePlatform::OSXEditor);
      EXPECT_TRUE(Application::isEditor());
    }
    EXPECT_EQ(Application::platform(), RuntimePlatform::Android);
  }
  EXPECT_EQ(Application::platform(), RuntimePlatform::LinuxPlayer);
  // No guard undoes this call, so resetPlatform below must run or later tests would see an iPhone.
  // The check in between is an EXPECT, which carries on after a failure where an ASSERT would
  // return early.
  Application::setPlatform(RuntimePlatform::IPhonePlayer);
  EXPECT_EQ(toString(Application::platform()), "IPhonePlayer");
  Application::resetPlatform();
  EXPECT_FALSE(Application::isMobilePlatform());
}

TEST(Application, DataFolderFollowsOverrideThenEnvironment) {
  test::TempDir tmp;
  // This variable outranks XDG_DATA_HOME and HOME, so a value from the developer's shell would
  // hide the fallbacks tested first.
  test::ScopedEnv dataDir("PELMORA_DATA_DIR", std::nullopt);
  test::ScopedEnv home("HOME", (tmp / "home").string());
  {
    test::ScopedEnv xdg("XDG_DATA_HOME", std::nullopt);
    EXPECT_EQ(Application::resolvePersistentDataPath(), tmp / "home" / ".local" / "share" / "pelmora");
  }
  {
    // XDG says to ignore a relative XDG_DATA_HOME.
    test::ScopedEnv xdg("XDG_DATA_HOME", "relative/dir");
    EXPECT_EQ(Application::resolvePersistentDataPath(), tmp / "home" / ".local" / "share" / "pelmora");
  }
  test::ScopedEnv xdg("XDG_DATA_HOME", (tmp / "xdg").string());
  // XDG_DATA_HOME is a folder shared by programs, so "pelmora" is added to it. PELMORA_DATA_DIR
  // and the override below are taken as the whole path.
  EXPECT_EQ(Application::resolvePersistentDataPath(), tmp / "xdg" / "pelmora");
  {
    test::ScopedEnv dir("PELMORA_DATA_DIR", (tmp / "env").string());
    EXPECT_EQ(Application::resolvePersistentDataPath(), tmp / "env");
    // Set while PELMORA_DATA_DIR still has a value, so the result shows that the override wins
    // over it.
    ScopedDataRoot root(tmp / "override");
    EXPECT_EQ(Application::resolvePersistentDataPath(), tmp / "override");
  }
  EXPECT_FALSE(fs::exists(tmp / "xdg")) << "resolving must not create the folder";
}

TEST(Application, FoldersAreCreatedWhenAskedFor) {
  test::TempDir tmp;
  // Neither "a" nor "b" exists yet; persistentDataPath has to create both levels, where
  // resolvePersistentDataPath only works out the path.
  ScopedDataRoot root(tmp / "a" / "b");
  EXPECT_EQ(Application::persistentDataPath(), (tmp / "a" / "b").generic_string());
  EXPECT_TRUE(fs::is_directory(tmp / "a" / "b"));
  // The application data folder sits inside, so that its parent (documents) is the persistent one.
  const fs::path data = Application::dataPath();
  EXPECT_EQ(data, tmp / "a" / "b" / "data");
  EXPECT_TRUE(fs::is_directory(data));
  EXPECT_EQ(data.parent_path().generic_string(), Application::persistentDataPath());
}

TEST(Application, LanguageFromLocale) {
  // Rows vary the codeset after a dot, the modifier after "@", the "-" or "_" between parts, and
  // letter case. For Chinese a script decides first, then the region, and a bare "zh" stays plain
  // Chinese.
  const std::pair<const char*, Language> cases[] = {
      {"ko_KR.UTF-8", Language::Korean},
      {"ko", Language::Korean},
      {"en_US.UTF-8", Language::English},
      {"en_GB", Language::English},
      {"zh_CN.UTF-8", Language::ChineseSimplified},
      {"zh_SG", Language::ChineseSimplified},
      {"zh_TW.Big5", Language::ChineseTraditional},
      {"zh_HK", Language::ChineseTraditional},
      {"zh", Language::Chinese},
      {"zh-Hant", Language::ChineseTraditional},
      {"zh_Hant_TW.UTF-8", Language::ChineseTraditional},
      {"zh-Hans-HK", Language::ChineseSimplified},  // the script wins over the region
      {"zh-MO", Language::ChineseTraditional},
      {"ja_JP.eucJP", Language::Japanese},
      {"pt_BR", Language::Portuguese},
      {"nb_NO.UTF-8", Language::Norwegian},
      {"sr_RS@latin", Language::SerboCroatian},
      {"DE_de", Language::German},
      {"he_IL", Language::Hebrew},
      {"C", Language::Unknown},
      {"POSIX", Language::Unknown},
      {"C.UTF-8", Language::Unknown},
      {"", Language::Unknown},
      {"xx_YY", Language::Unknown},
  };
  for (const auto& [locale, language] : cases)
    EXPECT_EQ(Application::languageFromLocale(locale), language) << locale;
}

TEST(Application, SystemLanguageReadsLocaleVariablesInOrder) {
  // Clearing all three keeps the shell's own locale out. The guards also cover the raw setenv
  // calls below, whose values would otherwise leak into later tests.
  test::ScopedEnv all("LC_ALL", std::nullopt);
  test::ScopedEnv messages("LC_MESSAGES", std::nullopt);
  test::ScopedEnv lang("LANG", std::nullopt);
  EXPECT_EQ(Application::systemLanguage(), Language::Unknown);
  ::setenv("LANG", "fr_FR.UTF-8", 1);
  EXPECT_EQ(Application::systemLanguage(), Language::French);
  ::setenv("LC_MESSAGES", "ko_KR.UTF-8", 1);
  // Each step sets a stronger variable and leaves the weaker ones in place, so a changed answer
  // proves the rank: LANG, then LC_MESSAGES, then LC_ALL.
  EXPECT_EQ(Application::systemLanguage(), Language::Korean);
  ::setenv("LC_ALL", "", 1);  // set but empty: skipped
  EXPECT_EQ(Application::systemLanguage(), Language::Korean);
  ::setenv("LC_ALL", "en_US", 1);
  EXPECT_EQ(Application::systemLanguage(), Language::English);
  {
    ScopedSystemLanguage japanese(Language::Japanese);
    EXPECT_EQ(Application::systemLanguage(), Language::Japanese);
  }
  EXPECT_EQ(Application::systemLanguage(), Language::English);
}

TEST(Application, SystemLanguagesPutTheGnuPriorityListFirst) {
  test::ScopedEnv all("LC_ALL", std::nullopt);
  test::ScopedEnv messages("LC_MESSAGES", std::nullopt);
  test::ScopedEnv lang("LANG", "pl_PL.UTF-8");
  // Traced: "xx" maps to nothing, "de_AT" gives German, "pt" gives Portuguese, "de" is German
  // again and is dropped, then LANG adds Polish at the end.
  test::ScopedEnv priority("LANGUAGE", "xx:de_AT:pt:de");
  // Unmapped and repeated entries are left out; the locale comes last.
  EXPECT_EQ(Application::systemLanguages(),
            (std::vector<Language>{Language::German, Language::Portuguese, Language::Polish}));
  // A C locale turns the priority list off, as gettext does.
  ::setenv("LANG", "C.UTF-8", 1);
  // No known language gives an empty list, not a list holding Unknown.
  EXPECT_EQ(Application::systemLanguages(), std::vector<Language>{});
  ScopedSystemLanguage japanese(Language::Japanese);
  // The override is the whole list, and it holds even while the C locale is set.
  EXPECT_EQ(Application::systemLanguages(), std::vector<Language>{Language::Japanese});
}

TEST(Application, NumberSeparatorsFromLocale) {
  // The decimal separator comes first, then the group separator: the invariant pair writes 1,234.5
  // where German writes 1.234,5.
  const NumberSeparators invariant{".", ","};
  // A territory can differ from its language, as es_MX does from es_ES, and an unknown locale
  // falls back to the invariant pair. Separators are strings because some, such as U+202F, take
  // several bytes in UTF-8.
  const std::pair<const char*, NumberSeparators> cases[] = {
      {"de_DE.UTF-8", {",", "."}},
      {"de", {",", "."}},
      {"de_AT@euro", {",", "."}},
      {"de_CH.UTF-8", {".", "\u2019"}},  // a territory with its own way
      {"fr_FR", {",", "\u202F"}},
      {"fr-CA", {",", "\u202F"}},
      {"ru_RU.UTF-8", {",", "\u00A0"}},
      {"pt_BR", {",", "."}},
      {"pt_PT", {",", "\u00A0"}},
      {"es_ES", {",", "."}},
      {"es_MX", {".", ","}},
      {"en_US.UTF-8", invariant},
      {"ko_KR", invariant},
      {"C", invariant},
      {"C.UTF-8", invariant},
      {"POSIX", invariant},
      {"", invariant},
      {"xx_YY", invariant},
  };
  for (const auto& [locale, separators] : cases) {
    EXPECT_EQ(Application::numberSeparatorsFromLocale(locale), separators) << locale;
  }
}

TEST(Application, NumberSeparatorsReadTheNumberLocaleVariablesInOrder) {
  test::ScopedEnv all("LC_ALL", std::nullopt);
  test::ScopedEnv numeric("LC_NUMERIC", std::nullopt);
  test::ScopedEnv messages("LC_MESSAGES", "de_DE.UTF-8");  // the language's variable, not numbers'
  test::ScopedEnv lang("LANG", std::nullopt);
  // A default-constructed pair must equal the "." and "," of the test above, since en_US has to
  // match both.
  const NumberSeparators invariant;
  EXPECT_EQ(Application::numberSeparators(), invariant);
  ::setenv("LANG", "en_US.UTF-8", 1);
  EXPECT_EQ(Application::numberSeparators(), invariant);
  ::setenv("LC_NUMERIC", "de_DE.UTF-8", 1);
  // German groups with "." where the invariant pair has ",", so this shows LC_NUMERIC being taken
  // before LANG.
  EXPECT_EQ(Application::numberSeparators().groupSeparator, ".");
  ::setenv("LC_ALL", "", 1);  // set but empty: skipped
  EXPECT_EQ(Application::numberSeparators().groupSeparator, ".");
  ::setenv("LC_ALL", "C", 1);
  // "C" is a real value, unlike the empty string before it, so it hides the German LC_NUMERIC.
  EXPECT_EQ(Application::numberSeparators(), invariant);
  {
    // The override takes a locale name, which still goes through the mapping to separators, and it
    // wins over LC_ALL.
    ScopedNumberLocale russian("ru_RU");
    EXPECT_EQ(Application::numberSeparators().groupSeparator, "\u00A0");
  }
  EXPECT_EQ(Application::numberSeparators(), invariant);
}

TEST(Screen, SizeIsSettableAndNeverNegative) {
  // The size outlives the test, so it is saved here and put back on the last line.
  const int w = Screen::width(), h = Screen::height();
  Screen::setSize(720, 1280);
  EXPECT_EQ(Screen::width(), 720);
  EXPECT_EQ(Screen::height(), 1280);
  EXPECT_THROW(Screen::setSize(-1, 10), ArgumentOutOfRangeError);
  // A refused size must change nothing, so the width from the earlier call is still there.
  EXPECT_EQ(Screen::width(), 720);
  Screen::setSize(w, h);
}

}  // namespace
}  // namespace pelmora::engine
