// The settings file against whatever its directory, its disk or a second instance holds: the
// program never writes through a planted link, never waits on a pipe, never leaves a torn or
// temporary file, and says so when the settings could not be kept, leaving the old file as it
// was.
#include <gtest/gtest.h>

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <vector>

#include "tests/e2e/harness.h"
#include "tests/e2e/rom_fixtures.h"
#include "tests/e2e/screens.h"

namespace e2e {
namespace {

const char NOT_SAVED[] = "Settings not saved:";

// The alert that the settings could not be written: its first line, the settings file's path
// and the reason.
bool wait_for_not_saved_alert(Session& session, const std::string& reason) {
    return wait_for_alert(session, {NOT_SAVED, session.work_file("Vandrel2.ini"), reason}, "OK");
}

// The line on standard error when the end came by signal.
std::string not_saved_line(Session& session, const std::string& reason) {
    return "vandrel: settings not saved to " + session.work_file("Vandrel2.ini") + ": " + reason +
           "\n";
}

bool is_fifo(const std::string& path) {
    struct stat info;
    return lstat(path.c_str(), &info) == 0 && S_ISFIFO(info.st_mode);
}

// As root the program runs without the capabilities that override permission bits, so a
// read-only file is read-only to it as to any other user.
SessionOptions honouring_permissions() {
    SessionOptions options;
    if (geteuid() == 0) {
        options.program = "/usr/bin/setpriv";
        options.args = {"--bounding-set=-dac_override,-dac_read_search,-fowner", vandrel_program()};
    }
    return options;
}

TEST(SettingsFile, ALinkPlantedAtTheOldTemporaryNameIsNotWrittenThrough) {
    TempDir elsewhere;
    const std::string victim = elsewhere.file("victim.txt");
    ASSERT_TRUE(write_file(victim, "not the program's to write"));
    Session session;
    ASSERT_EQ(symlink(victim.c_str(), session.work_file("Vandrel2.ini.new").c_str()), 0);

    ASSERT_TRUE(session.start());
    ASSERT_TRUE(open_main_screen(session));
    ASSERT_TRUE(replace_search_text(session, "Shield"));
    ASSERT_TRUE(session.key("Escape"));
    EXPECT_EQ(session.wait_exit(), 0);

    EXPECT_EQ(read_file(victim), "not the program's to write");
    EXPECT_EQ(read_file(session.work_file("Vandrel2.ini")), settings_file("", "Shield"));
    // The link is still there, still a link, and nothing else was left behind.
    EXPECT_EQ(list_dir(session.work_dir()),
              (std::vector<std::string>{"Vandrel2.ini", "Vandrel2.ini.new"}));
    char target[512] = {};
    EXPECT_GT(readlink(session.work_file("Vandrel2.ini.new").c_str(), target, sizeof target - 1),
              0);
    EXPECT_EQ(std::string(target), victim);
}

// A plain open of a pipe waits for a writer, which never comes. Closing the window then asks to
// write over something that is not a file: the user is told, and the pipe stays.
TEST(SettingsFile, APipeAsSettingsFileStartsAtOnceAndIsLeftAsItIs) {
    Session session;
    ASSERT_EQ(mkfifo(session.work_file("Vandrel2.ini").c_str(), 0644), 0);

    ASSERT_TRUE(session.start());
    ASSERT_TRUE(open_main_screen(session));
    ASSERT_TRUE(session.wait_for_text(SEARCH_FIELD_X, SEARCH_FIELD_Y, "Sword", white()));

    ASSERT_TRUE(session.close_window());
    ASSERT_TRUE(wait_for_not_saved_alert(session, "not a regular file"));
    EXPECT_FALSE(session.exit_status()) << "the program ended before its alert was answered";
    ASSERT_TRUE(session.key("Return")); // the last box: the window closes with it
    EXPECT_EQ(session.wait_exit(), 0);
    EXPECT_TRUE(is_fifo(session.work_file("Vandrel2.ini")));
    EXPECT_EQ(list_dir(session.work_dir()), std::vector<std::string>{"Vandrel2.ini"});
}

TEST(SettingsFile, AReadOnlySettingsFileIsLeftUnchangedAndTheUserIsTold) {
    Session session(honouring_permissions());
    place_rom(session, "game.bin", dialogue_rom());
    const std::string path = session.work_file("Vandrel2.ini");
    const std::string before = read_file(path);
    ASSERT_EQ(chmod(path.c_str(), 0444), 0);

    ASSERT_TRUE(session.start());
    ASSERT_TRUE(open_main_screen(session));
    ASSERT_TRUE(wait_for_loaded_file(session, session.work_file("game.bin")));
    ASSERT_TRUE(replace_search_text(session, "Shield"));
    ASSERT_TRUE(session.key("Escape"));
    ASSERT_TRUE(wait_for_not_saved_alert(session, "Permission denied"));
    ASSERT_TRUE(session.key("Return")); // the last box: the window closes with it
    EXPECT_EQ(session.wait_exit(), 0);

    EXPECT_EQ(read_file(path), before);
    struct stat info;
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0444u);
    EXPECT_EQ(list_dir(session.work_dir()), (std::vector<std::string>{"Vandrel2.ini", "game.bin"}));
}

// A tmpfs of a few pages mounted over a directory for the length of a test.
class SmallDisk {
  public:
    explicit SmallDisk(const std::string& dir) : dir_(dir) {
        if (geteuid() != 0) {
            why_not_ = "mounting a small tmpfs needs root";
            return;
        }
        if (mount("tmpfs", dir.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=64k,mode=0755") != 0)
            why_not_ = std::string("cannot mount a tmpfs: ") + std::strerror(errno);
    }
    ~SmallDisk() {
        if (why_not_.empty()) umount2(dir_.c_str(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    // Empty when mounted; otherwise why it is not.
    const std::string& why_not() const { return why_not_; }

    // Writes a file of that name until the disk is full.
    bool fill(const std::string& name) {
        int fd = open((dir_ + "/" + name).c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        if (fd < 0) return false;
        const std::string block(4096, 'f');
        while (write(fd, block.data(), block.size()) > 0) {
        }
        const bool full = errno == ENOSPC;
        close(fd);
        return full;
    }

  private:
    std::string dir_;
    std::string why_not_;
};

// The old settings name a ROM that is gone: the program empties the path at start, so the file
// it tries to write at the end differs from the one on the full disk.
TEST(SettingsFile, AFullDiskLeavesTheOldSettingsAndNoTemporaryFile) {
    Session session;
    SmallDisk disk(session.work_dir());
    if (!disk.why_not().empty()) GTEST_SKIP() << disk.why_not();
    const std::string path = session.work_file("Vandrel2.ini");
    const std::string before = settings_file(session.work_file("gone.bin"), "Sword");
    ASSERT_TRUE(write_file(path, before));
    ASSERT_TRUE(disk.fill("filler"));

    ASSERT_TRUE(session.start());
    ASSERT_TRUE(open_main_screen(session));
    ASSERT_TRUE(session.send_signal(SIGTERM));
    EXPECT_EQ(session.wait_exit(), 0);

    EXPECT_EQ(session.program_stderr(), not_saved_line(session, "No space left on device"));
    EXPECT_EQ(read_file(path), before);
    EXPECT_EQ(list_dir(session.work_dir()), (std::vector<std::string>{"Vandrel2.ini", "filler"}));
}

TEST(SettingsFile, AFullDiskIsToldInTheWindowWhenTheUserEndsTheProgram) {
    Session session;
    SmallDisk disk(session.work_dir());
    if (!disk.why_not().empty()) GTEST_SKIP() << disk.why_not();
    const std::string path = session.work_file("Vandrel2.ini");
    ASSERT_TRUE(write_file(path, settings_file("", "Sword")));
    ASSERT_TRUE(disk.fill("filler"));

    ASSERT_TRUE(session.start());
    ASSERT_TRUE(open_main_screen(session));
    ASSERT_TRUE(replace_search_text(session, "Shield"));
    ASSERT_TRUE(press_button(session, EXIT_BUTTON));
    ASSERT_TRUE(wait_for_not_saved_alert(session, "No space left on device"));
    ASSERT_TRUE(session.key("Return")); // the last box: the window closes with it
    EXPECT_EQ(session.wait_exit(), 0);

    EXPECT_EQ(read_file(path), settings_file("", "Sword"));
    EXPECT_EQ(list_dir(session.work_dir()), (std::vector<std::string>{"Vandrel2.ini", "filler"}));
}

// Two instances in one directory, asked to end at the same moment: each writes a temporary
// file of its own, so the settings file is one instance's whole 512 bytes.
TEST(SettingsFile, TwoInstancesEndingTogetherLeaveOneWholeFile) {
    TempDir shared;
    SessionOptions options;
    options.work_dir = shared.path();
    Session first(options), second(options);
    ASSERT_TRUE(write_file(shared.file("Vandrel2.ini"), settings_file("", "Sword")));

    ASSERT_TRUE(first.start());
    ASSERT_TRUE(second.start());
    ASSERT_TRUE(open_main_screen(first));
    ASSERT_TRUE(open_main_screen(second));
    ASSERT_TRUE(replace_search_text(first, "Alpha"));
    ASSERT_TRUE(replace_search_text(second, "Bravo"));

    ASSERT_EQ(kill(first.pid(), SIGTERM), 0);
    ASSERT_EQ(kill(second.pid(), SIGTERM), 0);
    EXPECT_EQ(first.wait_exit(), 0);
    EXPECT_EQ(second.wait_exit(), 0);

    const std::string settings = read_file(shared.file("Vandrel2.ini"));
    EXPECT_TRUE(settings == settings_file("", "Alpha") || settings == settings_file("", "Bravo"))
        << "the file holds " << settings.size() << " bytes, search text \""
        << settings.substr(256, 5) << "\"";
    EXPECT_EQ(list_dir(shared.path()), std::vector<std::string>{"Vandrel2.ini"});
    EXPECT_EQ(first.program_stderr(), "");
    EXPECT_EQ(second.program_stderr(), "");
}

} // namespace
} // namespace e2e
