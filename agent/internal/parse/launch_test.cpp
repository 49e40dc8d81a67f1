/*
 * Checks StartedCommand against a table of command lines and against extreme input. The table
 * pairs a line with the exact text expected back, quotes and spaces included, so it fixes both how
 * far wrapping is peeled off and which lines stay whole. The second test builds its input in code:
 * ten nested wrappers, then very long runs of commas and quotes.
 */
#include "parse/launch.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace vadrelo::parse {
namespace {

TEST(StartedCommand, WrappedCommands) {
    // Quotes round a path stay in the result, as do a started program's arguments, but a script
    // host's line yields the script alone: "arg" and "-Arg 1" are gone. A quoted word after start
    // is a title when a command follows it; standing alone, as with only.exe, it is the command.
    const std::vector<std::pair<std::string, std::string>> cases = {
        // Comma lists: the program after the comma is what runs.
        {"C:\\windows\\explorer.exe,C:\\evil\\evil.exe", "C:\\evil\\evil.exe"},
        {"\"C:\\Windows\\explorer.exe\", \"C:\\a b\\x.exe\" -q", "\"C:\\a b\\x.exe\" -q"},
        {"C:\\Windows\\system32\\userinit.exe,C:\\evil\\evil.exe,", "C:\\evil\\evil.exe,"},
        // cmd and its start command.
        {"cmd.exe /c start \"\" \"C:\\nowhere\\hidden.exe\"", "\"C:\\nowhere\\hidden.exe\""},
        {"cmd /C START \"Title\" /MIN /D C:\\Temp C:\\x\\y.exe -a", "C:\\x\\y.exe -a"},
        {"cmd /c start /b C:\\x\\y.exe", "C:\\x\\y.exe"},
        {"cmd /c start \"C:\\a b\\only.exe\"", "\"C:\\a b\\only.exe\""},
        {"C:\\Windows\\System32\\cmd.exe /d /q /c C:\\Tools\\run.bat now", "C:\\Tools\\run.bat now"},
        {"%ComSpec% /k \"\"C:\\a b\\x.exe\" -y\"", "\"C:\\a b\\x.exe\" -y"},
        {"cmd.exe /c cmd /c wscript //B C:\\s\\deep.vbs", "C:\\s\\deep.vbs"},
        {"cmd.exe", "cmd.exe"},
        {"C:\\Windows\\SysWOW64\\cmd.exe /c del C:\\Temp\\setup.tmp",
         "C:\\Windows\\SysWOW64\\cmd.exe /c del C:\\Temp\\setup.tmp"},
        {"cmd /c Echo x", "cmd /c Echo x"},
        {"cmd.exe /q", "cmd.exe /q"},
        // Script hosts.
        {"wscript.exe //B //Nologo \"C:\\Users\\u\\a b.vbs\" arg", "\"C:\\Users\\u\\a b.vbs\""},
        {"C:\\Windows\\System32\\cscript.exe C:\\s\\x.js", "C:\\s\\x.js"},
        {"powershell.exe -NoProfile -WindowStyle Hidden -File C:\\s\\x.ps1 -Arg 1", "C:\\s\\x.ps1"},
        {"pwsh -f \"C:\\my scripts\\x.ps1\"", "\"C:\\my scripts\\x.ps1\""},
        {"powershell -Command Get-Date", "powershell -Command Get-Date"},
        {"mshta.exe C:\\x\\app.hta", "C:\\x\\app.hta"},
        {"mshta https://example.com/x.hta", "https://example.com/x.hta"},
        // Left whole.
        {"rundll32.exe shell32.dll,Control_RunDLL", "rundll32.exe shell32.dll,Control_RunDLL"},
        {"C:\\Program Files\\App\\app.exe /start", "C:\\Program Files\\App\\app.exe /start"},
        {"  notepad.exe x  ", "notepad.exe x"},
        {"", ""},
        {"\"", "\""},
        {"cmd /c start \"", "cmd /c start \""},  // nothing started: judged as it stands
        {"wscript //B", "wscript //B"},
    };
    for (const auto& [line, want] : cases) {
        // The cases carry no names, so the line itself tells which one failed.
        SCOPED_TRACE(line);
        EXPECT_EQ(StartedCommand(line), want);
    }
}

TEST(StartedCommand, DeepWrappingStopsAndStaysLinear) {
    std::string line = "C:\\x\\payload.exe";
    for (int i = 0; i < 10; ++i) line = "cmd /c " + line;
    // "payload.exe" has 11 characters, so this asks that the result still ends with it, however
    // many of the ten wrappers were removed. Fully unwrapped, the line has 16 characters and the
    // match is at 5; a "cmd /c " left in front shifts both sides by 7.
    EXPECT_EQ(StartedCommand(line).find("payload"), StartedCommand(line).size() - 11);
    const std::string many(100000, ',');
    // The returned text is not compared here; the call just has to finish without an exception.
    EXPECT_NO_THROW(StartedCommand("a.exe" + many));
    EXPECT_NO_THROW(StartedCommand("cmd /c start " + std::string(50000, '"')));
}

}  // namespace
}  // namespace vadrelo::parse
