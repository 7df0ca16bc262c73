/*
 * Checks facts about the machine and app that are read from system files and settings. Tests lay
 * out small files below a temporary root, point the settings at it and build an object, so the
 * outcome does not hang on the host's own files. Static helpers for hashing, os-release text and
 * locale names are also tested directly on strings.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "NetTestSupport.h"
#include "engine/net/DeviceFacts.h"

namespace engine {
namespace {

constexpr const char* kMachineId = "0123456789abcdef0123456789abcdef";

// Sets no device id salt, so the hash uses the one derived from the bundle identifier. Files the
// object reads must be written below root before it is built.
DeviceFactsSettings SettingsFor(const test::TempDir& root) {
  DeviceFactsSettings settings;
  settings.bundleIdentifier = "com.example.game";
  settings.appVersion = "1.4";
  settings.locale = "en_US.UTF-8";
  settings.rootDirectory = root.Path();
  return settings;
}

TEST(DeviceFactsTests, DeviceIdIsASaltedHashOfTheMachineIdAndStable) {
  const test::NetLogCapture log;
  const test::TempDir root;
  root.Write("etc/machine-id", std::string(kMachineId) + "\n");
  const DeviceFacts facts(SettingsFor(root));
  const DeviceFacts again(SettingsFor(root));

  // SHA-256 of "device-id:com.example.game", a NUL byte and the machine id.
  EXPECT_EQ(facts.DeviceUniqueId(),
            "8ccc8097b08babb2ed9b506f9ac5644fe21b474835707a4138d8dc0bc091cd75");
  EXPECT_EQ(again.DeviceUniqueId(), facts.DeviceUniqueId());
  EXPECT_NE(facts.DeviceUniqueId(), kMachineId);
  // Guards against the raw id being embedded in a longer string, which the inequality above would
  // let through.
  EXPECT_EQ(facts.DeviceUniqueId().find(kMachineId), std::string::npos);

  DeviceFactsSettings otherApp = SettingsFor(root);
  otherApp.deviceIdSalt = "salt-a";
  const DeviceFacts other(otherApp);
  EXPECT_EQ(other.DeviceUniqueId(),
            "f6fb85fa060c920255e4c002c9880f22b65dd2e730d9ecd61d23d002005b402f");
  // The raw file text, newline included, gives the same digest as the object, so the line ending
  // does not count towards the hash.
  EXPECT_EQ(DeviceFacts::HashDeviceId(std::string(kMachineId) + "\n", "salt-a"),
            other.DeviceUniqueId());
  EXPECT_FALSE(log.Contains(kMachineId));
}

TEST(DeviceFactsTests, MachineIdFallsBackToDbusThenToRandom) {
  const test::TempDir root;
  // This placeholder is not taken as an id, so the D-Bus file is used. It holds the same id as in
  // the test above and therefore gives the same digest.
  root.Write("etc/machine-id", "uninitialized\n");
  root.Write("var/lib/dbus/machine-id", std::string(kMachineId) + "\n");
  EXPECT_EQ(DeviceFacts(SettingsFor(root)).DeviceUniqueId(),
            "8ccc8097b08babb2ed9b506f9ac5644fe21b474835707a4138d8dc0bc091cd75");

  const test::NetLogCapture log;
  const test::TempDir empty;
  const DeviceFacts first(SettingsFor(empty));
  const DeviceFacts second(SettingsFor(empty));
  // A SHA-256 digest is 32 bytes, hence 64 hex digits; the random fallback has the same length as
  // a normal id.
  EXPECT_EQ(first.DeviceUniqueId().size(), 64U);
  // With no machine id, even two objects on the same root differ, so such an id is not stable.
  EXPECT_NE(first.DeviceUniqueId(), second.DeviceUniqueId());
  EXPECT_TRUE(log.Contains("no machine id found"));
}

TEST(DeviceFactsTests, OperatingSystemModelAndAppFacts) {
  const test::TempDir root;
  root.Write("etc/os-release",
             "NAME=\"Debian GNU/Linux\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n");
  root.Write("sys/class/dmi/id/product_name", "ThinkPad X1 Carbon Gen 9\n");
  const DeviceFacts facts(SettingsFor(root));
  // Only the start is compared, because the text after "Linux " is left to vary with the machine.
  EXPECT_TRUE(facts.OperatingSystem().starts_with("Debian GNU/Linux 12 (bookworm), Linux "))
      << facts.OperatingSystem();
  EXPECT_EQ(facts.DeviceModel(), "ThinkPad X1 Carbon Gen 9");
  EXPECT_EQ(facts.AppVersion(), "1.4");
  EXPECT_EQ(facts.BundleIdentifier(), "com.example.game");
  EXPECT_EQ(facts.SystemLanguage(), "English");
  EXPECT_EQ(facts.Platform(), DevicePlatform::Other);
  EXPECT_EQ(facts.PlatformId(), 0);
}

TEST(DeviceFactsTests, ModelIsPcWhenAbsentOrAPlaceholder) {
  const struct {
    const char* name;
    // nullopt means the file is not written at all, which differs from the blank case, where it
    // exists but holds only spaces.
    std::optional<std::string> productName;
    std::optional<std::string> deviceTreeModel;
    const char* expected;
  } cases[] = {
      {"no DMI", std::nullopt, std::nullopt, "PC"},
      {"placeholder", "To Be Filled By O.E.M.\n", std::nullopt, "PC"},
      {"blank", "  \n", std::nullopt, "PC"},
      {"device tree", std::nullopt, std::string("Raspberry Pi 4 Model B Rev 1.4") + '\0',
       "Raspberry Pi 4 Model B Rev 1.4"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new root per case keeps a file written for one from being found by the next.
    const test::TempDir root;
    if (c.productName) {
      root.Write("sys/class/dmi/id/product_name", *c.productName);
    }
    if (c.deviceTreeModel) {
      root.Write("proc/device-tree/model", *c.deviceTreeModel);
    }
    EXPECT_EQ(DeviceFacts(SettingsFor(root)).DeviceModel(), c.expected);
  }
}

TEST(DeviceFactsTests, OsReleasePrettyNameIsUnquoted) {
  // The value may be in double quotes, single quotes or none, and escaped quotes inside it are
  // restored. The key must match in full: NAME alone gives an empty string. The fourth input also
  // lacks a final newline.
  const struct {
    const char* text;
    const char* pretty;
  } cases[] = {
      {"PRETTY_NAME=\"Ubuntu 22.04.4 LTS\"\n", "Ubuntu 22.04.4 LTS"},
      {"ID=arch\nPRETTY_NAME='Arch Linux'\n", "Arch Linux"},
      {"PRETTY_NAME=Fedora\n", "Fedora"},
      {"PRETTY_NAME=\"Say \\\"hi\\\"\"", "Say \"hi\""},
      {"NAME=Nothing\n", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(DeviceFacts::OsReleasePrettyName(c.text), c.pretty);
  }
}

TEST(DeviceFactsTests, LocalesMapToEnglishLanguageNames) {
  // The language code decides the name, and the encoding and @ modifier are ignored. Chinese also
  // looks at the region or script: CN is simplified, TW and Hant are traditional, and a bare "zh"
  // stays plain Chinese. Both '_' and '-' separate the parts. Empty, "C", "POSIX" and unlisted
  // codes give "Unknown".
  const struct {
    const char* locale;
    const char* name;
  } cases[] = {
      {"en_US.UTF-8", "English"},
      {"de_DE.UTF-8@euro", "German"},
      {"pt-BR", "Portuguese"},
      {"nb_NO", "Norwegian"},
      {"sr_RS@latin", "SerboCroatian"},
      {"zh_CN.UTF-8", "ChineseSimplified"},
      {"zh_TW", "ChineseTraditional"},
      {"zh-Hant-HK", "ChineseTraditional"},
      {"zh", "Chinese"},
      {"ja_JP.eucJP", "Japanese"},
      {"C.UTF-8", "Unknown"},
      {"POSIX", "Unknown"},
      {"", "Unknown"},
      {"tlh_KL", "Unknown"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.locale);
    EXPECT_EQ(DeviceFacts::LanguageNameFromLocale(c.locale), c.name);
  }
}

}  // namespace
}  // namespace engine
