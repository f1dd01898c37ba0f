/*
 * Checks how the desktop's light or dark preference is read and turned into a theme choice. Two
 * readers, one for portal values and one for GSettings names, give a scheme or nullopt for
 * whatever they do not know. prefer_dark_theme then weighs the two results.
 */
#include "shell/color_scheme.h"

#include <gtest/gtest.h>

namespace koravent::shell {
namespace {

// Both type and range count: a uint32 of 3 and an int32 of 1 are refused alike, wrapped or not.
TEST(ColorScheme, ReadsThePortalValueThroughAnyVariantWrapping) {
  struct Case {
    GVariant* value;
    std::optional<ColorScheme> expected;
  } cases[] = {
      {g_variant_new_uint32(0), ColorScheme::no_preference},
      {g_variant_new_uint32(1), ColorScheme::prefer_dark},
      {g_variant_new_uint32(2), ColorScheme::prefer_light},
      // ReadOne gives the value in one variant, the older Read in two.
      {g_variant_new_variant(g_variant_new_uint32(1)), ColorScheme::prefer_dark},
      {g_variant_new_variant(g_variant_new_variant(g_variant_new_uint32(2))),
       ColorScheme::prefer_light},
      {g_variant_new_uint32(3), std::nullopt},
      {g_variant_new_int32(1), std::nullopt},
      {g_variant_new_string("prefer-dark"), std::nullopt},
      {g_variant_new_variant(g_variant_new_boolean(TRUE)), std::nullopt},
  };
  for (auto& c : cases) {
    // New variants carry a floating reference. Sinking it makes the loop the owner, so the value
    // stays alive until the unref below, which also releases the nested ones.
    g_variant_ref_sink(c.value);
    // TRUE adds type annotations, so a failure tells uint32 1 from int32 1.
    gchar* text = g_variant_print(c.value, TRUE);
    EXPECT_EQ(color_scheme_from_portal(c.value), c.expected) << text;
    g_free(text);
    g_variant_unref(c.value);
  }
  EXPECT_EQ(color_scheme_from_portal(nullptr), std::nullopt);
}

TEST(ColorScheme, ReadsTheGnomeSettingByItsNames) {
  EXPECT_EQ(color_scheme_from_gsettings("default"), ColorScheme::no_preference);
  EXPECT_EQ(color_scheme_from_gsettings("prefer-dark"), ColorScheme::prefer_dark);
  EXPECT_EQ(color_scheme_from_gsettings("prefer-light"), ColorScheme::prefer_light);
  // The match is exact: a different case or a trailing space gives no value.
  for (const char* other : {"", "dark", "Prefer-Dark", "prefer-dark "}) {
    EXPECT_EQ(color_scheme_from_gsettings(other), std::nullopt) << other;
  }
}

// GSettings counts only when the portal gave nothing. A portal answer of no_preference is still an
// answer, so {none, dark} gives false. With both silent the result is nullopt, not false.
TEST(ColorScheme, PortalSpeaksForTheDesktopWhenItAnswers) {
  constexpr auto none = ColorScheme::no_preference;
  constexpr auto dark = ColorScheme::prefer_dark;
  constexpr auto light = ColorScheme::prefer_light;
  struct Case {
    ColorSchemeSources sources;
    std::optional<bool> prefer_dark;
  } cases[] = {
      {{std::nullopt, std::nullopt}, std::nullopt},
      {{dark, std::nullopt}, true},
      {{light, std::nullopt}, false},
      {{none, std::nullopt}, false},
      {{std::nullopt, dark}, true},
      {{std::nullopt, none}, false},
      {{light, dark}, false},
      {{none, dark}, false},
      {{dark, light}, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(prefer_dark_theme(c.sources), c.prefer_dark)
        << "portal " << (c.sources.portal ? static_cast<int>(*c.sources.portal) : -1)
        << ", gsettings " << (c.sources.gsettings ? static_cast<int>(*c.sources.gsettings) : -1);
  }
}

}  // namespace
}  // namespace koravent::shell
