/*
 * Holds the viewer's table of keys and buttons against the man page, then asks key_action about
 * three keys directly. The page is read from the source tree, so the first test needs that tree at
 * run time.
 */
#include "viewer/window_keys.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// The man page's section on the keys, its roff escapes for '-' undone.
std::string keys_section_of_the_man_page() {
    // __FILE__ is the path given to the compiler; if it is relative, the working directory
    // matters.
    const std::filesystem::path page =
        std::filesystem::path(__FILE__).parent_path() / "../../man/reelview.1";
    std::ifstream file(page);
    std::stringstream text;
    text << file.rdbuf();
    const std::string source = text.str();
    std::string all;
    for (std::size_t at = 0; at < source.size(); ++at) {
        // Dropping just the backslash turns "\-h" into "-h".
        if (source.compare(at, 2, "\\-") != 0) {
            all += source[at];
        }
    }
    const std::size_t start = all.find(".SH KEYS");
    const std::size_t end = all.find(".SH", start + 1);
    // If KEYS is the last section, end is npos and substr runs to the end of the text.
    return start == std::string::npos ? std::string() : all.substr(start, end - start);
}

TEST(WindowKeys, TheManPageNamesEveryKeyAndButton) {
    const std::string keys = keys_section_of_the_man_page();
    // A page that cannot be read also ends up empty and fails here.
    ASSERT_FALSE(keys.empty());
    for (const viewer::WindowControl& control : viewer::WINDOW_CONTROLS) {
        if (!control.name.empty()) {
            EXPECT_NE(keys.find(std::string(control.name)), std::string::npos) << control.name;
        }
    }
}

TEST(WindowKeys, KeysWithoutAMeaningOfTheirOwnGoOn) {
    EXPECT_EQ(viewer::key_action(SDLK_x), viewer::WindowAction::NEXT);
    EXPECT_EQ(viewer::key_action(SDLK_LEFT), viewer::WindowAction::PREVIOUS);
    EXPECT_EQ(viewer::key_action(SDLK_KP_PLUS), viewer::WindowAction::ZOOM_IN);
}

}  // namespace
