// Where the settings file lives: started from the desktop menu, in ~/.config/vandrel/; started
// from a shell, in the current directory (the startup and loading tests cover that one).
#include <gtest/gtest.h>

#include "tests/e2e/harness.h"

namespace e2e {
namespace {

std::string config_dir(const Session& session) {
    return session.home_dir() + "/.config/vandrel";
}

TEST(MenuStart, MakesTheConfigurationFolderAndKeepsTheSettingsThere) {
    SessionOptions options;
    options.args = {"--from-menu"};
    // A settings file in the current directory belongs to shell starts: left alone.
    const std::string shell_settings = settings_bytes("", "Shell");
    options.files = {{"Vandrel2.ini", shell_settings}};
    Session session(options);
    ASSERT_TRUE(session.start());
    ASSERT_TRUE(open_main_screen(session));
    ASSERT_TRUE(session.wait_for_text(SEARCH_FIELD_X, SEARCH_FIELD_Y, "Sword", white()));
    ASSERT_TRUE(session.key("Escape"));
    EXPECT_EQ(session.wait_exit(), 0);

    const std::string settings = read_file(config_dir(session) + "/Vandrel2.ini");
    ASSERT_EQ(settings.size(), 512u);
    EXPECT_EQ(settings.substr(256, 6), std::string("Sword\0", 6));
    EXPECT_EQ(read_file(session.work_file("Vandrel2.ini")), shell_settings);
    EXPECT_EQ(session.program_stderr(), "");
}

TEST(MenuStart, ReadsTheSettingsOfTheLastMenuStart) {
    SessionOptions options;
    options.args = {"--from-menu"};
    Session session(options);
    ASSERT_TRUE(make_dir(session.home_dir() + "/.config"));
    ASSERT_TRUE(make_dir(config_dir(session)));
    ASSERT_TRUE(write_file(config_dir(session) + "/Vandrel2.ini", settings_bytes("", "Shield")));
    ASSERT_TRUE(session.start());
    ASSERT_TRUE(open_main_screen(session));
    EXPECT_TRUE(session.wait_for_text(SEARCH_FIELD_X, SEARCH_FIELD_Y, "Shield", white()));
    ASSERT_TRUE(session.key("Escape"));
    EXPECT_EQ(session.wait_exit(), 0);
    EXPECT_EQ(list_dir(session.work_dir()), std::vector<std::string>{}); // nothing beside
}

} // namespace
} // namespace e2e
