// The script language of life-script, read without running anything.
#include "script.h"

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <optional>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

namespace script {
// So that a failed comparison shows the commands, not their bytes.
void PrintTo(const Command& c, std::ostream* out) {
    *out << "{line " << c.Line << ": " << Text(c) << "}";
}
// GoogleTest finds PrintTo by the namespace of its argument, so both overloads must stay in
// namespace script. In the unnamed namespace below they would not be found for these types.
void PrintTo(const Error& e, std::ostream* out) { *out << "{line " << e.Line << ": " << e.Reason << "}"; }
}  // namespace script

namespace {

namespace fs = std::filesystem;
using script::Action;
using script::Command;

// Compares line and reason together, so a right message on the wrong line still fails. ASSERT_TRUE
// leaves only this helper, which keeps an empty Failure from being read below. The calling test
// goes on with its next case.
void ExpectRefused(const std::string& text, int line, const std::string& reason) {
    const script::ParseResult result = script::Parse(text);
    ASSERT_TRUE(result.Failure);
    EXPECT_EQ(*result.Failure, (script::Error{line, reason}));
    EXPECT_TRUE(result.Commands.empty()) << "a bad script must run nothing";
}

// Starts the expected value for each of the builders below. Command's == compares every field, so
// those left at their defaults also check that Parse puts nothing into fields a command does not
// use.
Command Plain(int line, Action what) {
    Command command;
    command.Line = line;
    command.What = what;
    return command;
}

// The entry counts from 0 while the script counts from N1: "menu N4" is expected as 3.
Command Menu(int line, int entry) {
    Command command = Plain(line, Action::Menu);
    command.Entry = entry;
    return command;
}

// Left is the default because a line that names no button means the left one: "click 25   25" and
// "doubleclick 654 00514 left" both expect it.
Command AtPoint(int line, Action what, int x, int y, script::MouseButton button = script::MouseButton::Left) {
    Command command = Plain(line, what);
    command.X = x;
    command.Y = y;
    command.Button = button;
    return command;
}

Command Wait(int line, std::int64_t ms) {
    Command command = Plain(line, Action::Wait);
    command.Milliseconds = ms;
    return command;
}

Command Snapshot(int line, std::string file) {
    Command command = Plain(line, Action::Snapshot);
    command.File = std::move(file);
    return command;
}

TEST(ScriptParser, ReadsEveryCommand) {
    // Blank lines, comments, tabs, CR LF endings and a last line without a newline are all fine.
    const char* text =
        "# a comment\n"
        "\n"
        "   \t\n"
        "  # an indented comment\n"
        "menu N1\n"
        "menu N4\r\n"
        "\tclick 25   25\n"
        "press -16777215 16777215 right\n"
        "release 0 -0 middle\n"
        "doubleclick 654 00514 left\n"
        "wait 0\n"
        "wait 3600000\n"
        "timers fail\n"
        "timers ok\n"
        "expose\n"
        "maximize\n"
        "restore\n"
        "snapshot out/board.ppm\n"
        "print\n"
        "menu N6";
    const std::vector<Command> expected = {
        Menu(5, 0),
        Menu(6, 3),
        AtPoint(7, Action::Click, 25, 25),
        AtPoint(8, Action::Press, -16777215, 16777215, script::MouseButton::Right),
        AtPoint(9, Action::Release, 0, 0, script::MouseButton::Middle),
        AtPoint(10, Action::DoubleClick, 654, 514),
        Wait(11, 0),
        Wait(12, 3600000),
        Plain(13, Action::TimersFail),
        Plain(14, Action::TimersOk),
        Plain(15, Action::Expose),
        Plain(16, Action::Maximize),
        Plain(17, Action::Restore),
        Snapshot(18, "out/board.ppm"),
        Plain(19, Action::Print),
        Menu(20, 5),
    };
    const script::ParseResult result = script::Parse(text);
    // The streamed message is evaluated only when the assertion fails, which is just when Failure
    // holds an error to read. The same holds for the other messages here that read Failure.
    ASSERT_FALSE(result.Failure) << "line " << result.Failure->Line << ": " << result.Failure->Reason;
    EXPECT_EQ(result.Commands, expected);

    // Each says itself as a line that reads back the same: how the model tests tell their events.
    for (Command command : expected) {
        SCOPED_TRACE(script::Text(command));
        const script::ParseResult again = script::Parse(script::Text(command));
        command.Line = 1;
        ASSERT_FALSE(again.Failure) << again.Failure->Reason;
        EXPECT_EQ(again.Commands, std::vector<Command>{command});
    }
}

// An empty list of commands is no error by itself. Only Failure tells a bad script from one with
// nothing in it.
TEST(ScriptParser, NothingToRun) {
    for (const char* text : {"", "\n\n", "# only a comment\n   \n"}) {
        SCOPED_TRACE(text);
        const script::ParseResult result = script::Parse(text);
        EXPECT_FALSE(result.Failure);
        EXPECT_TRUE(result.Commands.empty());
    }
}

TEST(ScriptParser, CommentsMayFollowTheEnd) {
    const script::ParseResult result = script::Parse("close\n# nothing more\n\n");
    EXPECT_FALSE(result.Failure);
    EXPECT_EQ(result.Commands, std::vector<Command>{Plain(1, Action::Close)});
}

TEST(ScriptParser, BadLines) {
    struct Case {
        const char* text;
        int line;
        const char* reason;
    };
    // Several cases pin which check speaks first. "close\nfrobnicate\n" is told as coming after
    // the end, not as an unknown word, and "press 1 2 3\n" has an allowed number of words, so its
    // last one is judged as a button. A whole number too long for any integer type is out of
    // range, not "not a number". Words are matched by case: Print, Left and n1 are all refused.
    const Case cases[] = {
        {"print\nfrobnicate\n", 2, "unknown command \"frobnicate\""},
        {"Print\n", 1, "unknown command \"Print\""},
        {"\n# set up\nclick 25\n", 3, "wrong number of words: usage is \"click X Y [left|right|middle]\""},
        {"press 1 2 left right\n", 1, "wrong number of words: usage is \"press X Y [left|right|middle]\""},
        {"press 1 2 3\n", 1, "no mouse button \"3\" (left, right or middle)"},
        {"release 1 2 Left\n", 1, "no mouse button \"Left\" (left, right or middle)"},
        {"print now\n", 1, "wrong number of words: usage is \"print\""},
        {"wait\n", 1, "wrong number of words: usage is \"wait MS\""},
        {"snapshot\n", 1, "wrong number of words: usage is \"snapshot FILE\""},
        {"snapshot a.ppm b.ppm\n", 1, "wrong number of words: usage is \"snapshot FILE\""},
        {"menu\n", 1, "wrong number of words: usage is \"menu N1..N6\""},
        {"timers\n", 1, "wrong number of words: usage is \"timers fail|ok\""},
        {"wait soon\n", 1, "not a number: \"soon\""},
        {"wait 1.5\n", 1, "not a number: \"1.5\""},
        {"wait +5\n", 1, "not a number: \"+5\""},
        {"click 10 -\n", 1, "not a number: \"-\""},
        {"release 0x10 5\n", 1, "not a number: \"0x10\""},
        {"wait -1\n", 1, "out of range: \"-1\" (a wait is 0 to 3600000)"},
        {"wait 3600001\n", 1, "out of range: \"3600001\" (a wait is 0 to 3600000)"},
        {"wait 2147483647\n", 1, "out of range: \"2147483647\" (a wait is 0 to 3600000)"},
        {"wait 99999999999999999999999\n", 1, "out of range: \"99999999999999999999999\" (a wait is 0 to 3600000)"},
        {"click 99999999999999999999999 0\n", 1,
         "out of range: \"99999999999999999999999\" (a coordinate is -16777215 to 16777215)"},
        {"doubleclick 0 -16777216\n", 1, "out of range: \"-16777216\" (a coordinate is -16777215 to 16777215)"},
        {"menu N7\n", 1, "no menu entry \"N7\" (N1 to N6)"},
        {"menu N0\n", 1, "no menu entry \"N0\" (N1 to N6)"},
        {"menu n1\n", 1, "no menu entry \"n1\" (N1 to N6)"},
        {"menu N11\n", 1, "no menu entry \"N11\" (N1 to N6)"},
        {"timers maybe\n", 1, "timers takes \"fail\" or \"ok\", not \"maybe\""},
        {"menu N6\n\n# after the end\nprint\n", 4, "the program has ended"},
        {"close\nclose\n", 2, "the program has ended"},
        {"close\nfrobnicate\n", 2, "the program has ended"},
        {"wait 5\nwait x\nwait y\n", 2, "not a number: \"x\""},  // the first bad line is the one told
    };
    for (const Case& c : cases) {
        // A failure inside ExpectRefused is reported at a line of that helper, the same for all
        // cases. The trace adds the text of the case that failed.
        SCOPED_TRACE(c.text);
        ExpectRefused(c.text, c.line, c.reason);
    }
}

std::string Repeated(const std::string& line, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) text += line;
    return text;
}

TEST(ScriptParser, BoundsTheVirtualTimeOfAllWaits) {
    // An hour of the game in all, however it is cut up; waits of 0 are free.
    for (const std::string& text : {std::string("wait 3600000\nwait 0\n"), Repeated("wait 3600\n", 1000),
                                    "wait 1800000\nclick 25 25\nwait 1800000\n" + Repeated("wait 0\n", 5000)}) {
        // The last text runs to more than 5000 lines, so only its first 40 characters go into the
        // trace.
        SCOPED_TRACE(text.substr(0, 40));
        const script::ParseResult result = script::Parse(text);
        EXPECT_FALSE(result.Failure) << result.Failure->Reason;
    }
    // This differs from the reason for a single wait that is too long: here each wait is within
    // range and only their sum is not. A sum of exactly 3600000 is still allowed, as 1000 waits of
    // 3600 show above.
    const char* reason = "the waits come to more than 3600000 ms in all (an hour of the game)";
    ExpectRefused("wait 3600000\nwait 1\n", 2, reason);
    ExpectRefused("# a day in hours\n" + Repeated("wait 3600\n", 24000), 1002, reason);
    ExpectRefused(Repeated("wait 3600000\n", 1000), 2, reason);
}

TEST(ScriptParser, ErrorsRepeatWordsShortAndPrintable) {
    // Ten megabytes in one word: the message must stay short however long the script's words are.
    // It repeats 40 bytes, and the three bytes E2 80 A6 after them are an ellipsis in UTF-8.
    const std::string long_word(10 * 1024 * 1024, 'x');
    ExpectRefused(long_word + "\n", 1, "unknown command \"" + std::string(40, 'x') + "\xE2\x80\xA6\"");
    ExpectRefused("wait " + std::string(100000, '9') + "\n", 1,
                  "out of range: \"" + std::string(40, '9') + "\xE2\x80\xA6\" (a wait is 0 to 3600000)");
    // Control bytes, bytes beyond ASCII, quotes and backslashes are shown by their value.
    ExpectRefused(std::string("print\nme\x1b[2Jnu\x01\xff\"\\\n", 18), 2,
                  "unknown command \"me\\x1B[2Jnu\\x01\\xFF\\x22\\x5C\"");
    // The length is given because a string made from a bare literal would end at its first NUL and
    // leave an empty script, which is no error.
    ExpectRefused(std::string("\0\0\0\0", 4), 1, "unknown command \"\\x00\\x00\\x00\\x00\"");
    // The limit counts bytes of the word, not characters of the message: 40 NULs are shown as 160
    // characters before the ellipsis.
    ExpectRefused(std::string(1000, '\0'), 1, "unknown command \"" + Repeated("\\x00", 40) + "\xE2\x80\xA6\"");
    ExpectRefused("menu \x7f\n", 1, "no menu entry \"\\x7F\" (N1 to N6)");
    // Exactly as long as allowed: all of it.
    EXPECT_EQ(script::Quoted(std::string(40, 'y')), "\"" + std::string(40, 'y') + "\"");
    // The second argument is how many bytes may be shown. Here it cuts a two-byte letter in half,
    // and since each such byte is written as its value, the half letter leaves no broken UTF-8 in
    // the message.
    EXPECT_EQ(script::Quoted("\xd0\x9f", 1), "\"\\xD0\xE2\x80\xA6\"");
}

// A folder of its own (mkdtemp: a new name, made by this process alone, 0700), in `parent`, gone
// afterwards.
class Folder {
public:
    explicit Folder(const fs::path& parent = fs::temp_directory_path()) {
        std::string name = (parent / "script_parser_test_XXXXXX").string();
        // mkdtemp writes the new name over the six X's, so it needs the string's own buffer, and
        // the path can be kept only afterwards. If it fails, the constructor throws, the
        // destructor does not run and nothing is removed.
        if (mkdtemp(name.data()) == nullptr) {
            throw fs::filesystem_error("cannot make a folder", name, std::error_code(errno, std::generic_category()));
        }
        path_ = name;
    }
    ~Folder() {
        std::error_code ignored;
        // A folder its owner may not write to does not let go of its entries, so "locked", made by
        // the permissions test, is opened up first. In the other tests it does not exist and the
        // error is ignored. Both calls take an error code so that the destructor does not throw.
        fs::permissions(path_ / "locked", fs::perms::owner_all, ignored);
        fs::remove_all(path_, ignored);
    }
    // A copy would remove the same folder a second time, perhaps while the other object is still
    // in use.
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;
    // Gives a string, not a path, so that the tests can join it with +. As / binds tighter than +,
    // folder / "sh" + control + "wn.ppm" adds to the finished path.
    std::string operator/(const std::string& name) const { return (path_ / name).string(); }
    std::string Path() const { return path_.string(); }

private:
    fs::path path_;
};

std::optional<script::Error> CheckSnapshot(const std::string& path) {
    const script::ParseResult result = script::Parse("print\nsnapshot " + path + "\nprint\n");
    if (result.Failure) return result.Failure;
    return script::CheckSnapshotPaths(result.Commands);
}

TEST(ScriptParser, SnapshotPathsAreCheckedBeforeAnythingRuns) {
    const Folder folder;
    std::ofstream(folder / "old.ppm") << "an older snapshot";
    fs::create_directories(folder / "sub");
    // A pipe nobody reads from: a plain open for writing would wait for a reader, so a check that
    // simply tried to open it would hang the test.
    ASSERT_EQ(mkfifo((folder / "fifo").c_str(), 0600), 0);

    // A file need not exist yet, but its folder must. A file that exists is accepted too, as are
    // names beyond ASCII and a device.
    for (const std::string& path : {folder / "new.ppm", folder / "old.ppm", folder / "sub/new.ppm",
                                    folder / "\xD0\xBA\xD0\xB0\xD0\xB4\xD1\x80.ppm", std::string("/dev/null")}) {
        SCOPED_TRACE(path);
        const auto failure = CheckSnapshot(path);
        EXPECT_FALSE(failure) << failure->Reason;
    }
    struct Case {
        std::string path;
        std::string reason;  // after "cannot write PATH: "
    };
    const Case cases[] = {
        {folder / "sub", "is a folder"},
        {folder / "sub/", "is a folder"},
        {folder / "missing/new.ppm", "no folder \"" + folder / "missing" + "\": No such file or directory"},
        {folder / "old.ppm/new.ppm", "\"" + folder / "old.ppm" + "\" is not a folder"},
        {folder / "fifo", "is neither a plain file nor a device"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const auto failure = CheckSnapshot(c.path);
        ASSERT_TRUE(failure);
        EXPECT_EQ(*failure, (script::Error{2, "cannot write \"" + c.path + "\": " + c.reason}));
    }

    // The system would take a name only up to a NUL; no name holds a control byte.
    for (const char control : {'\0', '\x01', '\x1B', '\x7F'}) {
        // Built as a std::string so that a NUL stays in the middle of the name instead of ending
        // it.
        const std::string path = folder / "sh" + control + "wn.ppm";
        // The limit of 200 leaves room for the temporary folder's path, which the usual 40 bytes
        // could cut short. The expected message below uses the same limit.
        SCOPED_TRACE(script::Quoted(path, 200));
        const auto failure = CheckSnapshot(path);
        ASSERT_TRUE(failure);
        EXPECT_EQ(*failure, (script::Error{2, "cannot write " + script::Quoted(path, 200) +
                                                  ": the name holds a control byte"}));
        // With the NUL case, a name handed to the system as a C string would have ended here, at
        // "sh".
        EXPECT_FALSE(fs::exists(folder / "sh"));
    }

    // Only the first bad one is told.
    const script::ParseResult two = script::Parse("snapshot " + folder / "sub" + "\nsnapshot " + folder / "fifo\n");
    ASSERT_FALSE(two.Failure);
    const auto first = script::CheckSnapshotPaths(two.Commands);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->Line, 1);
}

// The user nobody, whom a test run as root becomes, to be held back by permissions as a user is.
struct OtherUser {
    uid_t Uid;
    gid_t Gid;
};

OtherUser Nobody() {
    const passwd* nobody = getpwnam("nobody");
    // Falls back to 65534 for both ids when the user database has no such name. The ids are copied
    // at once, since the record belongs to the C library and a later lookup may overwrite it.
    return nobody != nullptr ? OtherUser{nobody->pw_uid, nobody->pw_gid} : OtherUser{65534, 65534};
}

// What `check` says when run by the user nobody, in a child process that has become that user;
// or, when that could not be done, why not.
std::string AsNobody(const std::function<std::string()>& check) {
    const OtherUser nobody = Nobody();
    int said[2];
    if (pipe(said) != 0) return "no pipe";
    const pid_t child = fork();
    if (child == 0) {
        close(said[0]);
        // The order matters: once setuid has given up root, the process may no longer change its
        // groups. The last test makes sure that root is really gone, as root would pass the
        // permission checks whatever the modes say.
        const bool user = setgroups(0, nullptr) == 0 && setgid(nobody.Gid) == 0 && setuid(nobody.Uid) == 0 &&
                          geteuid() != 0;
        const std::string text = user ? check() : "cannot become the user nobody";
        // write may take fewer bytes than it was offered, so each turn goes on from where the last
        // one stopped.
        for (std::size_t at = 0; at < text.size();) {
            const ssize_t written = write(said[1], text.data() + at, text.size() - at);
            if (written <= 0) break;
            at += static_cast<std::size_t>(written);
        }
        // Ends the child here without running the exit handlers or flushing the output buffers it
        // copied from the test process, and without going on into the rest of the tests.
        _exit(0);
    }
    // The parent must drop its own writing end, or the read loop below would never see the end of
    // the text, even after the child has gone.
    close(said[1]);
    if (child < 0) {
        close(said[0]);
        return "no child process";
    }
    std::string text;
    char buffer[4096];
    // Reads to the end before waiting for the child. A pipe holds only so much, so with a long
    // text the child would block in write while the parent blocked in waitpid.
    for (ssize_t got; (got = read(said[0], buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(got));
    close(said[0]);
    int status = 0;
    waitpid(child, &status, 0);
    // A child ended by a signal has not exited normally, so whatever it managed to write is
    // dropped for this message.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? text : "the child process failed";
}

// Where a folder for the user nobody can be made, when the test runs as root: the first of the
// temporary folder (TMPDIR), /tmp and /var/tmp that nobody can reach. A private TMPDIR (0700, as
// libpam-tmpdir gives each user) is out of nobody's reach; the shared ones, sticky, are not.
// Empty when nobody reaches none of them; `why` then says which were tried.
std::optional<fs::path> FolderNobodyReaches(std::string& why) {
    why = "the user nobody can reach none of";
    for (const fs::path& candidate : {fs::temp_directory_path(), fs::path("/tmp"), fs::path("/var/tmp")}) {
        // access judges by the real user id, which setuid called as root changes along with the
        // effective one, so the answer is nobody's. For a folder, X_OK asks whether paths may pass
        // through it.
        const std::string reached = AsNobody([&candidate] {
            return access(candidate.c_str(), X_OK) == 0 ? std::string("reached") : std::string(std::strerror(errno));
        });
        if (reached == "reached") return candidate;
        // The text in brackets is either the system's reason, such as "Permission denied", or what
        // AsNobody says when it could not run the check at all.
        why += " " + script::Quoted(candidate.string(), 200) + " (" + reached + ")";
    }
    return std::nullopt;
}

// What `check` says, said by an ordinary user: as itself, or, when the test runs as root, whom the
// owner's permissions do not hold back, by a child process that has become the user nobody and
// been given the folder first.
std::string AsAUser(const std::string& folder, const std::function<std::string()>& check) {
    if (geteuid() != 0) return check();
    const OtherUser nobody = Nobody();
    // The folder was made with mode 0700, so nobody could not enter it without owning it.
    // Everything inside changes owner as well, so that the owner's bits set by the test are the
    // ones that hold nobody back. lchown changes a symbolic link itself, not what it points to.
    if (lchown(folder.c_str(), nobody.Uid, nobody.Gid) != 0) return "cannot give the folder away";
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
        if (lchown(entry.path().c_str(), nobody.Uid, nobody.Gid) != 0) {
            return "cannot give " + entry.path().string() + " away";
        }
    }
    return AsNobody(check);
}

TEST(ScriptParser, SnapshotsWhereTheUserMayNotWrite) {
    fs::path parent = fs::temp_directory_path();
    if (geteuid() == 0) {
        // Run as root, the check is made by the user nobody, in a folder nobody can reach.
        std::string why;
        const std::optional<fs::path> reached = FolderNobodyReaches(why);
        // Skips rather than fails: with no folder that nobody can reach, every answer would be
        // about the way there and not about the files.
        if (!reached) GTEST_SKIP() << "run as root, this test checks as the user nobody, but " << why;
        parent = *reached;
    }
    const Folder folder(parent);
    fs::create_directories(folder / "locked");
    // Read and search without write: names inside can be looked up, but no new file can be made
    // there.
    fs::permissions(folder / "locked", fs::perms::owner_read | fs::perms::owner_exec);
    std::ofstream(folder / "read_only.ppm") << "kept";
    // Comes after the text is written: the temporary stream above has closed its file by the end
    // of its statement, and the file must be writable until then.
    fs::permissions(folder / "read_only.ppm", fs::perms::owner_read);
    // The answers come back as one text, a line for each name, because the lambda may run in the
    // forked child, where a failed expectation would be lost to the test process.
    const std::string said = AsAUser(folder.Path(), [&folder] {
        std::string reasons;
        for (const char* name : {"locked/new.ppm", "read_only.ppm", "new.ppm"}) {
            const auto failure = CheckSnapshot(folder / name);
            reasons += (failure ? failure->Reason : "writable") + "\n";
        }
        return reasons;
    });
    // The two refusals differ in what they name: for a new file it is the folder that is not
    // writable, for an existing one the file itself. The last line shows that the user is not
    // simply refused everywhere.
    EXPECT_EQ(said, "cannot write \"" + folder / "locked/new.ppm" + "\": the folder \"" + folder / "locked" +
                        "\" is not writable: Permission denied\n"
                        "cannot write \"" + folder / "read_only.ppm" + "\": Permission denied\n"
                        "writable\n");
}

}  // namespace

TEST(ScriptParser, PatternNamesAFile) {
    const script::ParseResult result = script::Parse("pattern glider.rle\n");
    ASSERT_FALSE(result.Failure) << result.Failure->Reason;
    ASSERT_EQ(result.Commands.size(), 1u);
    EXPECT_EQ(result.Commands[0].What, Action::Pattern);
    EXPECT_EQ(result.Commands[0].File, "glider.rle");
    EXPECT_EQ(script::Text(result.Commands[0]), "pattern glider.rle");
    // One word too few and one too many: the command takes exactly one file name.
    for (const char* text : {"pattern\n", "pattern a.rle b.rle\n"}) {
        SCOPED_TRACE(text);
        const script::ParseResult bad = script::Parse(text);
        ASSERT_TRUE(bad.Failure);
        EXPECT_EQ(bad.Failure->Reason, "wrong number of words: usage is \"pattern FILE\"");
    }
}
