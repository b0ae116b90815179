// The command line: every option combination that changes the file, each
// against the window's path through the program; failures with their exit
// codes and messages, the output left as it was.
#include "cli/CommandLine.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>

#include "app/ProgramVersion.h"
#include "tests/app/ProgramFixture.h"

#ifdef __linux__
#include <sys/mount.h>
#endif

namespace bestitem::testing {
namespace {

namespace fs = std::filesystem;

// Index; name; type; price. Two rows share a name.
const std::string kExport =
    "1;\xB3\xA4\xBD\xA3;5;12000\r\n"  // 长剑
    "2;Potion;3;50\r\n"
    "3;Shield;5;800\r\n"
    "4;Potion;3;70\r\n"
    "5;Junk;0;1";
// The k-th line of a name marks its k-th row.
const std::string kMarks =
    "Version=20190101\r\n"
    "Potion=0,0,1,1\r\n"
    "Potion=1,1,1,1\r\n"
    "Shield=0,1,1,1\r\n"
    "Gone=1,1,1,1";
// What out.ini and read-only.ini hold before the runs. Every failing run must leave both byte for
// byte as they are.
const std::string kOldOutput = "Version=20180101\r\nOld=1,1,1,1";
// The day runCommandLine is given as today. Saves made without --date therefore begin with
// Version=20191122.
constexpr LocalDate kToday{2019, 11, 22};

// Substring test used for messages, where only a part of the output is checked.
bool has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// The files of the runs, by the names the tables use.
class CommandLineTest : public ::testing::Test {
protected:
    // The inputs are written fresh into the fixture's own folder for each test. The fixture also
    // makes an empty folder and a read-only copy of the old output.
    CommandLineTest() {
        // extra.ini adds a second Shield line and a third Potion line, and neither has a row to go
        // to. That is why the summary counts 2 unused lines.
        const std::map<std::string, std::string> files = {
            {"items.txt", kExport},
            {"old.ini", kMarks},
            // A Shield and a Potion line beyond the rows of their names.
            {"extra.ini", kMarks + "\r\nShield=1,1,1,1\r\nPotion=1,1,1,1"},
            {"a.rules", "拾取 $3=5\n极品 $4>=10000\n"},
            {"b.rules", "# type 5 hidden\r\n隐藏 $3=5\r\n"},
            {"all.rules", "显示\n"},
            {"bad.rules", "极品 $3=5\n最好 $4>100\n"},
            {"empty.txt", ""},
            {"garbage.ini", "hello\r\nworld"},
            {"out.ini", kOldOutput},
            {"read-only.ini", kOldOutput},
        };
        for (const auto& [name, bytes] : files) {
            writeBytes(dir.file(name), bytes);
        }
        fs::create_directory(dir.path() / "folder");
        // Write permission is removed so that saving onto read-only.ini fails. The destructor
        // gives the owner full rights back after the test.
        fs::permissions(dir.path() / "read-only.ini",
                        fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    }
    ~CommandLineTest() override {
        fs::permissions(dir.path() / "read-only.ini", fs::perms::owner_all);
    }

    // "@name" is the file of that name in the test's folder, also after "=".
    std::string expand(const std::string& text) const {
        // Copies the text up to each '@', then replaces the name that follows with that file's
        // path in the folder. For example, "--export=@items.txt" becomes "--export=" followed by
        // the path of items.txt. Text without '@' comes back unchanged, because substr with npos
        // copies the rest.
        std::string expanded;
        for (std::size_t at = 0; at < text.size();) {
            const std::size_t mark = text.find('@', at);
            expanded += text.substr(at, mark - at);
            if (mark == std::string::npos) {
                break;
            }
            // A name ends at a space or a newline, so summaries and messages that mention several
            // files expand each one.
            std::size_t end = text.find_first_of(" \n", mark);
            end = end == std::string::npos ? text.size() : end;
            expanded += dir.file(text.substr(mark + 1, end - mark - 1));
            at = end;
        }
        return expanded;
    }
    // Expands each argument and runs the command line with kToday as its clock.
    cli::Outcome run(const std::vector<std::string>& arguments) const {
        std::vector<std::string> expanded;
        for (const std::string& argument : arguments) {
            expanded.push_back(expand(argument));
        }
        return cli::runCommandLine(expanded, [] { return kToday; });
    }

    // The folder that holds every file of the test.
    TempDir dir;
};

// The steps of a run as the window takes them: load, import, rule files, save.
struct WindowSteps {
    // An empty export or marks name skips that step. The rules names are applied in the order
    // listed.
    std::string exportName;
    std::string marksName;
    std::vector<std::string> rulesNames;
    // The date the window's clock reports, and so the year its save must begin with.
    LocalDate date = kToday;
};

// One command line, the window steps expected to produce the same file, and the summary standard
// output must print once its @ names are expanded.
struct RunCase {
    const char* name;
    std::vector<std::string> arguments;
    WindowSteps steps;
    std::string summary;
};

// Each case's output must equal, byte for byte, what the window saves after the same steps. Its
// summary must give the counts and the expanded file names.
TEST_F(CommandLineTest, EachRunWritesWhatTheWindowSavesAfterTheSameSteps) {
    // With --marks alone, the rows come from the marks file. The four lines of old.ini, Gone
    // included, make four items, and each takes its marks.
    const std::vector<RunCase> cases = {
        {"export only",
         {"--export", "@items.txt", "--date", "2020-01-05", "--out", "@out.ini"},
         {"items.txt", "", {}, {2020, 1, 5}},
         "共 5 个物品；已写入 @out.ini"},
        {"export and marks",
         {"--export", "@items.txt", "--marks", "@old.ini", "--out", "@out.ini"},
         {"items.txt", "old.ini", {}},
         "共 5 个物品；3 个物品取得了 @old.ini 中的标记；已写入 @out.ini"},
        {"marks with lines beyond their names' rows",
         {"--export", "@items.txt", "--marks", "@extra.ini", "--out", "@out.ini"},
         {"items.txt", "extra.ini", {}},
         "共 5 个物品；3 个物品取得了 @extra.ini 中的标记；"
         "文件中有 2 行多于列表中同名物品的个数，未用；已写入 @out.ini"},
        {"export, marks, two rule files",
         {"--export", "@items.txt", "--marks", "@old.ini", "--rules", "@a.rules", "--rules",
          "@b.rules", "--out", "@out.ini"},
         {"items.txt", "old.ini", {"a.rules", "b.rules"}},
         "共 5 个物品；3 个物品取得了 @old.ini 中的标记；规则文件 @a.rules 符合 2 个物品；"
         "规则文件 @b.rules 符合 2 个物品；已写入 @out.ini"},
        {"rule files the other way round",
         {"--rules", "@b.rules", "--rules", "@a.rules", "--export", "@items.txt", "--out",
          "@out.ini"},
         {"items.txt", "", {"b.rules", "a.rules"}},
         "共 5 个物品；规则文件 @b.rules 符合 2 个物品；规则文件 @a.rules 符合 2 个物品；"
         "已写入 @out.ini"},
        {"marks alone make the rows",
         {"--marks", "@old.ini", "--out", "@out.ini"},
         {"", "old.ini", {}},
         "共 4 个物品；4 个物品取得了 @old.ini 中的标记；已写入 @out.ini"},
        {"marks alone, then a rule for every row",
         {"--marks", "@old.ini", "--rules", "@all.rules", "--date", "2000-02-29", "--out",
          "@out.ini"},
         {"", "old.ini", {"all.rules"}, {2000, 2, 29}},
         "共 4 个物品；4 个物品取得了 @old.ini 中的标记；规则文件 @all.rules 符合 4 个物品；"
         "已写入 @out.ini"},
        {"values after \"=\"",
         {"--export=@items.txt", "--marks=@old.ini", "--rules=@a.rules", "--date=2021-12-31",
          "--out=@out.ini"},
         {"items.txt", "old.ini", {"a.rules"}, {2021, 12, 31}},
         "共 5 个物品；3 个物品取得了 @old.ini 中的标记；规则文件 @a.rules 符合 2 个物品；"
         "已写入 @out.ini"},
        {"the earlier file replaced by the update",
         {"--export", "@items.txt", "--marks", "@update.ini", "--out", "@update.ini"},
         {"items.txt", "old.ini", {}},
         "共 5 个物品；3 个物品取得了 @update.ini 中的标记；已写入 @update.ini"},
    };
    // Every case starts from the old output and a fresh update.ini, because earlier cases
    // overwrite both.
    for (const RunCase& test : cases) {
        SCOPED_TRACE(test.name);
        writeBytes(dir.file("out.ini"), kOldOutput);
        // update.ini holds the same bytes as old.ini. So the case that reads and writes it can be
        // matched by a window that imports old.ini.
        writeBytes(dir.file("update.ini"), kMarks);
        const cli::Outcome outcome = run(test.arguments);
        // A success prints exactly one summary line and nothing on standard error.
        EXPECT_EQ(outcome.exitCode, cli::kSuccess);
        EXPECT_EQ(outcome.output, expand(test.summary) + "\n");
        EXPECT_EQ(outcome.errors, "");

        // The same result is then built through the window. Before each command that asks for a
        // file, its path is queued on the fake window.
        FakeWindow window;
        FakeKeys keys;
        // The Program's clock returns the case's date, so both paths stamp the same Version line.
        Program program(window, window, keys, ProgramClock{[&] { return test.steps.date; }, {}});
        // Steps run as the window takes them: load, import, the rule files, then save. --export,
        // --marks and --out may stand anywhere on the command line, but the order of --rules is
        // kept in rulesNames.
        if (!test.steps.exportName.empty()) {
            window.exportPaths.push_back(dir.file(test.steps.exportName));
            program.run(CommandId::Load);
        }
        if (!test.steps.marksName.empty()) {
            window.openPaths.push_back(dir.file(test.steps.marksName));
            program.run(CommandId::Import);
        }
        for (const std::string& rules : test.steps.rulesNames) {
            window.openPaths.push_back(dir.file(rules));
            program.run(CommandId::ApplyRules);
        }
        // The window saves to its own file, which is compared below with the command line's
        // output.
        window.savePaths.push_back(dir.file("window.ini"));
        program.run(CommandId::Save);
        // Every case ends with its --out value, so the output path is the last argument from its
        // '@' on. For "--out=@out.ini", find('@') drops the "--out=" part.
        const std::string written =
            readBytes(expand(test.arguments.back().substr(test.arguments.back().find('@'))));
        EXPECT_EQ(written, readBytes(dir.file("window.ini")));
        // The Version line begins with the date's year, e.g. Version=2020 for --date 2020-01-05.
        EXPECT_TRUE(written.starts_with("Version=" + std::to_string(test.steps.date.year)))
            << written;
    }
    // One of them spelled out: 长剑 premium by a.rules, then hidden by b.rules
    // with Shield; the second Potion takes the second Potion line.
    run({"--export", "@items.txt", "--marks", "@old.ini", "--rules", "@a.rules", "--rules",
         "@b.rules", "--out", "@out.ini"});
    // Gone has no row and is left out. Junk, which has no line and matches no rule, stays all
    // zeros. Lines are joined by CRLF, with none after the last.
    EXPECT_EQ(readBytes(dir.file("out.ini")),
              "Version=20191122\r\n\xB3\xA4\xBD\xA3=0,0,0,0\r\nPotion=0,0,1,1\r\n"
              "Shield=0,0,0,0\r\nPotion=1,1,1,1\r\nJunk=0,0,0,0");
}

// One failing command line, the exit code it must end with, and a part of its standard error.
struct FailureCase {
    const char* name;
    std::vector<std::string> arguments;
    int exitCode;
    std::string message;  // a part of what standard error says
};

TEST_F(CommandLineTest, FailuresTellWhyAndLeaveTheOutputAsItWas) {
    const std::vector<FailureCase> cases = {
        {"missing export",
         {"--export", "@missing.txt", "--out", "@out.ini"},
         cli::kInputFailed,
         "载入失败：无法读取物品文件（文件不存在）。\n文件：@missing.txt\n"},
        {"export is a folder",
         {"--export", "@folder", "--out", "@out.ini"},
         cli::kInputFailed,
         "这是一个文件夹，请选择从数据库导出的物品文件。"},
        {"export without records",
         {"--export", "@empty.txt", "--out", "@out.ini"},
         cli::kInputFailed,
         "文件中没有物品记录。"},
        {"marks that cannot be read",
         {"--export", "@items.txt", "--marks", "@folder", "--out", "@out.ini"},
         cli::kInputFailed,
         "导入失败：无法读取极品文件（这是一个文件夹）。"},
        {"missing marks, no export",
         {"--marks", "@missing.ini", "--out", "@out.ini"},
         cli::kInputFailed,
         "无法读取极品文件（文件不存在）。"},
        {"marks without one line of the form",
         {"--marks", "@garbage.ini", "--out", "@out.ini"},
         cli::kInputFailed,
         "文件中没有可识别的行。"},
        {"a bad rule line",
         {"--export", "@items.txt", "--rules", "@a.rules", "--rules", "@bad.rules", "--out",
          "@out.ini"},
         cli::kInputFailed,
         "规则文件有误：第 2 行：未知的标记等级“最好”"},
        {"missing rule file",
         {"--export", "@items.txt", "--rules", "@missing.rules", "--out", "@out.ini"},
         cli::kInputFailed,
         "无法读取规则文件（文件不存在）。"},
        {"folder as output",
         {"--export", "@items.txt", "--out", "@folder"},
         cli::kOutputFailed,
         "保存失败：客户端极品文件保存失败！\n文件：@folder\n原因：该路径是一个文件夹\n"},
        {"read-only output",
         {"--export", "@items.txt", "--out", "@read-only.ini"},
         cli::kOutputFailed,
         "原因：文件为只读\n原有文件未被改动。\n"},
        {"output in a missing folder",
         {"--export", "@items.txt", "--out", "@none/out.ini"},
         cli::kOutputFailed,
         "原因：文件夹不存在\n没有写入任何文件。\n"},
        {"output name too long",
         {"--export", "@items.txt", "--out", "@" + std::string(300, 'n') + ".ini"},
         cli::kOutputFailed,
         "原因：文件名太长\n没有写入任何文件。\n"},
        {"export name too long",
         {"--export", "@" + std::string(300, 'n') + ".txt", "--out", "@out.ini"},
         cli::kInputFailed,
         "无法读取物品文件（文件名太长）。"},
        {"rule file name too long",
         {"--export", "@items.txt", "--rules", "@" + std::string(300, 'n') + ".rules", "--out",
          "@out.ini"},
         cli::kInputFailed,
         "无法读取规则文件（文件名太长）。"},
        {"no output", {"--export", "@items.txt"}, cli::kUsageError, "用法错误：缺少 --out"},
    };
    // Counted after the fixture has written its files and before any run.
    const std::size_t entries = entriesIn(dir.path());
    for (const FailureCase& test : cases) {
        SCOPED_TRACE(test.name);
        // Each failure is checked for its exit code, its message and everything it must leave
        // alone.
        const cli::Outcome outcome = run(test.arguments);
        EXPECT_EQ(outcome.exitCode, test.exitCode);
        EXPECT_TRUE(has(outcome.errors, expand(test.message))) << outcome.errors;
        // Failures print nothing on standard output.
        EXPECT_EQ(outcome.output, "");
        EXPECT_EQ(readBytes(dir.file("out.ini")), kOldOutput);
        EXPECT_EQ(readBytes(dir.file("read-only.ini")), kOldOutput);
        // The folder given as export, marks or output stays empty.
        EXPECT_TRUE(fs::is_empty(dir.path() / "folder"));
        EXPECT_EQ(entriesIn(dir.path()), entries);  // nothing half written beside them
    }
}

// Each bad command line must exit with kUsageError, name its problem after "用法错误：" and point to
// --help. The date case fails because 2019 has no 29 February.
TEST_F(CommandLineTest, UsageErrors) {
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{}, "须给出 --export（物品文件）或 --marks（旧极品文件）"},
        {{"--out", "x.ini"}, "须给出 --export"},
        {{"--export", "a", "--bogus", "--out", "x"}, "未知的选项 --bogus"},
        {{"-o", "x"}, "未知的选项 -o"},
        {{"--export", "a", "--out"}, "选项 --out 缺少值"},
        {{"--export", "--out", "x"}, "选项 --export 缺少值"},
        {{"--export", "a", "--out="}, "选项 --out 的值为空"},
        {{"--export", "a", "--export", "b", "--out", "x"}, "选项 --export 只能给出一次"},
        {{"--export", "a", "--date", "2019-11-22", "--date", "2019-11-23", "--out", "x"},
         "选项 --date 只能给出一次"},
        {{"--export", "a", "x.ini"}, "多余的参数“x.ini”"},
        {{"--export", "a", "--date", "2019-02-29", "--out", "x"}, "日期“2019-02-29”无效"},
    };
    for (const auto& [arguments, message] : cases) {
        const cli::Outcome outcome = run(arguments);
        EXPECT_EQ(outcome.exitCode, cli::kUsageError) << message;
        EXPECT_TRUE(has(outcome.errors, "用法错误：" + message)) << outcome.errors;
        EXPECT_TRUE(has(outcome.errors, "运行 bestitem-cli --help 查看用法。")) << message;
        EXPECT_EQ(outcome.output, "");
    }
    // Checked once after all the cases, since none of them names out.ini.
    EXPECT_EQ(readBytes(dir.file("out.ini")), kOldOutput);
}

// --out must not write over an input other than --marks, however it is spelt.
TEST_F(CommandLineTest, AnOutputThatIsAnInputIsRefused) {
    // A hard link gives a.rules a second name. Refusing it takes comparing the files themselves,
    // not the spelled paths.
    fs::create_hard_link(dir.file("a.rules"), dir.file("hard.rules"));
    // Paths spelt with "." and ".." name the same files as their plain spellings and must be
    // refused alike.
    std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"--export", "@items.txt", "--out", "@items.txt"}, "--out 与 --export @items.txt"},
        {{"--export", "@items.txt", "--out", dir.path().string() + "/./items.txt"},
         "--out 与 --export @items.txt"},
        {{"--export", "@items.txt", "--rules", "@b.rules", "--rules", "@a.rules", "--out",
          "@hard.rules"},
         "--out 与 --rules @a.rules"},
        {{"--marks", "@old.ini", "--rules", "@b.rules", "--out",
          dir.path().string() + "/../" + dir.path().filename().string() + "/b.rules"},
         "--out 与 --rules @b.rules"},
    };
#ifdef _WIN32
    // Windows file names ignore case, so there ITEMS.TXT is the same file as items.txt.
    cases.push_back(
        {{"--export", "@items.txt", "--out", "@ITEMS.TXT"}, "--out 与 --export @items.txt"});
#endif
    // Wine may make no symbolic links.
    std::error_code linkFailed;
    // The error_code overload reports failure instead of throwing. The symbolic-link cases are
    // added only when the link could be made.
    fs::create_symlink(dir.file("items.txt"), dir.file("link.txt"), linkFailed);
    if (!linkFailed) {
        cases.push_back(
            {{"--export", "@link.txt", "--out", "@items.txt"}, "--out 与 --export @link.txt"});
        cases.push_back(
            {{"--export", "@items.txt", "--out", "@link.txt"}, "--out 与 --export @items.txt"});
    }
    // The message gives --out and the clashing input in the spelling the input was given. For
    // example, with @link.txt as the export it names link.txt, not items.txt.
    for (const auto& [arguments, message] : cases) {
        const cli::Outcome outcome = run(arguments);
        EXPECT_EQ(outcome.exitCode, cli::kUsageError) << message;
        EXPECT_TRUE(has(outcome.errors, "用法错误：" + expand(message) + " 是同一个文件"))
            << outcome.errors;
        EXPECT_EQ(outcome.output, "");
    }
    // None of the refused runs changed any of the inputs.
    EXPECT_EQ(readBytes(dir.file("items.txt")), kExport);
    EXPECT_EQ(readBytes(dir.file("a.rules")), "拾取 $3=5\n极品 $4>=10000\n");
    EXPECT_EQ(readBytes(dir.file("b.rules")), "# type 5 hidden\r\n隐藏 $3=5\r\n");
}

// Only real calendar days written as YYYY-MM-DD pass, with years 0001 to 9999. 1900 has no 29
// February but 2000 does. Short fields, other separators, a sign, a letter or an extra digit fail.
TEST(CommandLineDate, OnlyDaysOfTheCalendar) {
    for (const char* good :
         {"2019-11-22", "2000-02-29", "2024-02-29", "0001-01-01", "9999-12-31"}) {
        EXPECT_TRUE(cli::parseDate(good)) << good;
    }
    for (const char* bad : {"1900-02-29", "2019-02-29", "2019-04-31", "2019-13-01", "2019-00-10",
                            "2019-01-00", "0000-01-01", "19-11-22", "2019-1-22", "2019/11/22",
                            "2019-11-2x", "+019-11-22", "2019-11-220"}) {
        EXPECT_FALSE(cli::parseDate(bad)) << bad;
    }
    // parseDate returns an optional date whose fields hold the parsed numbers.
    EXPECT_EQ(cli::parseDate("2019-11-22")->day, 22);
}

// The help is checked for parts, not as a whole text: the option names, the level names, the lines
// "64 用法错误" and "74 ", and notes on rule syntax and file limits.
TEST_F(CommandLineTest, HelpAndVersion) {
    const cli::Outcome help = run({"--help"});
    EXPECT_EQ(help.exitCode, cli::kSuccess);
    for (const char* part : {"--export", "--marks", "--rules", "--date", "--out", "--version",
                             "极品 贵重 拾取 显示 隐藏", "64 用法错误", "74 ", "$1 到 $9999",
                             "\"\" 是一个双引号", "拉丁字母不分大小写", "区分大小写", "10,000、1e4",
                             "最长 1,000 字节", "65,536 字节", "取最后一行的标记", "单独的 CR"}) {
        EXPECT_TRUE(has(help.output, part)) << part;
    }
    // The help must use plain LF line ends.
    EXPECT_FALSE(has(help.output, "\r"));
    const cli::Outcome version = run({"--version"});
    EXPECT_EQ(version.exitCode, cli::kSuccess);
    // --version prints exactly the program name and BESTITEM_VERSION_TEXT on one line.
    EXPECT_EQ(version.output, std::string("bestitem-cli ") + BESTITEM_VERSION_TEXT + "\n");
}

// The game client reads a name's line break as the end of its line: the save
// says so, and the command line passes it on.
TEST_F(CommandLineTest, NamesHoldingLineBreaksAreSavedAndWarnedOf) {
    // "Two\nLines" has a bare LF inside a CRLF-separated export, so it reads as one name with a
    // line break in it.
    writeBytes(dir.file("items.txt"), "1;Two\nLines;5\r\n2;Plain;3");
    const cli::Outcome outcome = run({"--export", "@items.txt", "--out", "@out.ini"});
    EXPECT_EQ(outcome.exitCode, cli::kSuccess);
    // The warning counts names, here 1, and goes to standard error while the run still succeeds.
    EXPECT_EQ(outcome.errors, "注意：1 个物品名称含有换行符，客户端可能无法正确读取这些行。\n");
    // The LF is written into the saved name as it stands.
    EXPECT_EQ(readBytes(dir.file("out.ini")),
              "Version=20191122\r\nTwo\nLines=0,0,0,0\r\nPlain=0,0,0,0");
}

TEST_F(CommandLineTest, AFullDiskLeavesTheOutputAsItWas) {
#ifndef __linux__
    GTEST_SKIP() << "SKIPPED: the full disk is a small tmpfs, which only Linux mounts";
#else
    const std::string small = dir.file("small");
    fs::create_directory(small);
    // Mounting may need privileges. Without them the test skips instead of failing.
    if (::mount("tmpfs", small.c_str(), "tmpfs", 0, "size=256k,mode=0755") != 0) {
        GTEST_SKIP() << "SKIPPED: cannot mount a small tmpfs here (" << std::strerror(errno)
                     << "); the full-disk case is not tested";
    }
    // Unmounts the small tmpfs when the scope ends, however the test leaves it.
    const struct Unmount {
        std::string path;
        ~Unmount() { ::umount(path.c_str()); }
    } unmount{small};
    std::string items;
    // The save of 20,000 lines such as "Item1=0,0,0,0" needs far more than the 16 KiB left free
    // below.
    for (int row = 1; row <= 20'000; ++row) {
        items += std::to_string(row) + ";Item" + std::to_string(row) + ";1\r\n";
    }
    writeBytes(dir.file("items.txt"), items);
    writeBytes(small + "/out.ini", kOldOutput);
    {
        // Fills the tmpfs in 4 KiB blocks, flushing each one, until a write or a flush fails.
        std::FILE* filler = std::fopen((small + "/filler").c_str(), "wb");
        const std::string block(4096, 'f');
        while (std::fwrite(block.data(), 1, block.size(), filler) == block.size() &&
               std::fflush(filler) == 0) {
        }
        std::fclose(filler);
    }
    // Gives 16 KiB back, so the save has room to begin but not to finish.
    fs::resize_file(small + "/filler", fs::file_size(small + "/filler") - 16 * 1024);
    const cli::Outcome outcome = run({"--export", "@items.txt", "--out", "@small/out.ini"});
    EXPECT_EQ(outcome.exitCode, cli::kOutputFailed);
    EXPECT_TRUE(has(outcome.errors, "原因：磁盘空间不足\n原有文件未被改动。\n")) << outcome.errors;
    EXPECT_EQ(readBytes(small + "/out.ini"), kOldOutput);
    // Only out.ini and filler remain, so no temporary file is left in the full folder.
    EXPECT_EQ(entriesIn(small), 2u);
#endif
}

}  // namespace
}  // namespace bestitem::testing

namespace bestitem::testing {
namespace {

// A UTF-8, LF, quoted export gives the file its GBK twin gives, and says how it
// was read on standard error; --read-as gbk reads it as the bytes stand.
TEST_F(CommandLineTest, ExportsOfCurrentToolsAreConvertedAndTold) {
    // A UTF-8 export with a BOM, LF line ends and quoted fields. Its second name is a Hangul
    // character, which the expected message reports as missing from GBK.
    writeBytes(dir.file("tool.txt"), "\xEF\xBB\xBF\"1\";\"长剑\";\"5\"\n\"2\";\"한\";\"3\"\n");
    // The same export in GBK with CRLF and no quotes, its second name already "?". The save from
    // each must match byte for byte.
    writeBytes(dir.file("twin.txt"), "1;\xB3\xA4\xBD\xA3;5\r\n2;?;3\r\n");
    const cli::Outcome converted = run({"--export", "@tool.txt", "--out", "@out.ini"});
    EXPECT_EQ(converted.exitCode, cli::kSuccess);
    EXPECT_EQ(
        converted.errors,
        "导出文件的读法：此文件不是以 GBK 编码、CR LF 换行、【;】分隔的导出，已按下面的读法载入：\n"
        "UTF-8 编码（带 BOM），已转换为 GBK\n"
        "1 个名称含有 GBK 没有的字符，已写作“?”：한\n"
        "换行为 LF，按 LF 分行\n"
        "字段带双引号，已去掉引号\n"
        "文件：" +
            dir.file("tool.txt") + "\n");
    const std::string saved = readBytes(dir.file("out.ini"));
    // The twin needs no converting, so nothing is reported on standard error.
    EXPECT_EQ(run({"--export", "@twin.txt", "--out", "@out.ini"}).errors, "");
    EXPECT_EQ(readBytes(dir.file("out.ini")), saved);

    // Read as the bytes stand, the name keeps its quotes and its UTF-8 bytes, and no conversion is
    // reported.
    const cli::Outcome literal =
        run({"--export", "@tool.txt", "--read-as", "gbk", "--out", "@out.ini"});
    EXPECT_EQ(literal.exitCode, cli::kSuccess);
    EXPECT_EQ(literal.errors, "");
    EXPECT_EQ(readBytes(dir.file("out.ini")),
              "Version=20191122\r\n\"\xE9\x95\xBF\xE5\x89\x91\"=0,0,0,0");

    // "utf8" is refused as a usage error, here in the "=" spelling.
    const cli::Outcome bad = run({"--export", "@tool.txt", "--read-as=utf8", "--out", "@out.ini"});
    EXPECT_EQ(bad.exitCode, cli::kUsageError);
    EXPECT_TRUE(has(bad.errors, "读法“utf8”无效")) << bad.errors;
}

}  // namespace
}  // namespace bestitem::testing
