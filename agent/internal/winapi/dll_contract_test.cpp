// The procedure table: system libraries load from the system directory and a missing
// library or procedure reads as not found instead of failing. Only the Win32 side has a
// table; the fake answers the operations that use it directly.
#include <gtest/gtest.h>

#include <string>

#include "winapi/dll.hpp"

#ifdef _WIN32
#include "winapi/procedures_windows.hpp"
#endif

namespace vadrelo::winapi {
namespace {

#ifdef _WIN32

TEST(ProcedureTable, SystemProceduresAreFound) {
    Preload();
    ProcedureAddress* const procedures[] = {
        &proc::GetSystemDirectoryW, &proc::GetNativeSystemInfo, &proc::RtlGetVersion,
        &proc::RegEnumValueW,       &proc::IsUserAnAdmin,       &proc::GetFileVersionInfoW,
        &proc::CoInitializeEx,      &proc::SysAllocString,      &proc::SetupDiGetClassDevsW};
    for (ProcedureAddress* p : procedures) EXPECT_TRUE(p->Found());
    EXPECT_NE(lib::advapi32.Handle(), nullptr);
}

TEST(ProcedureTable, MissingLibraryOrProcedureIsNotFound) {
    static Library missing{L"vadrelo-no-such-library.dll", Library::Location::SystemDirectory};
    static Procedure<void WINAPI()> inMissing{missing, "Anything"};
    static Procedure<void WINAPI()> notExported{lib::kernel32, "VadreloNoSuchProcedure"};
    EXPECT_EQ(missing.Handle(), nullptr);
    EXPECT_FALSE(inMissing.Found());
    EXPECT_FALSE(notExported.Found());
    EXPECT_EQ(notExported.Get(), nullptr);

    // The first procedure missing is the one named.
    EXPECT_TRUE(FindAll({&proc::GetSystemDirectoryW, &proc::RtlGetVersion}).ok());
    const auto found = FindAll({&proc::GetSystemDirectoryW, &notExported, &inMissing});
    ASSERT_FALSE(found.ok());
    EXPECT_EQ(found.error().Text, "Failed to find VadreloNoSuchProcedure procedure in kernel32.dll");
    EXPECT_EQ(found.error().Code, 0u);
}

TEST(ProcedureTable, SystemDirectoryIsAbsolute) {
    const std::string sys = SystemDirectory();
    ASSERT_GE(sys.size(), 3u);
    EXPECT_EQ(sys.substr(1, 2), ":\\");
    EXPECT_NE(sys.back(), '\\');
}

#endif

}  // namespace
}  // namespace vadrelo::winapi
