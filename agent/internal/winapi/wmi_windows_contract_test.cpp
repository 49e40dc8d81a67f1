// A query on a thread whose COM apartment someone else chose: it runs in that apartment and
// leaves it as it found it.
#ifdef _WIN32
#include <gtest/gtest.h>

#include <thread>

#include "winapi/com_windows.hpp"
#include "winapi/wmi.hpp"

namespace vadrelo::winapi {
namespace {

TEST(WMIApartment, ASingleThreadedApartmentIsUsedAndKept) {
    for (const bool updateAgent : {false, true}) {
        SCOPED_TRACE(updateAgent ? "update agent" : "WMI query");
        HRESULT again = E_FAIL, other = E_FAIL;
        WMIResult rows = base::TextError("not asked");
        base::Result<UpdateTimes> times = base::TextError("not asked");
        std::thread([&] {
            ComApartment sta = EnterComApartment(COINIT_APARTMENTTHREADED);
            ASSERT_TRUE(sta.IsValid());
            if (updateAgent) {
                times = WindowsUpdateTimes();
            } else {
                rows = WMIQuery("root\\cimv2", "SELECT Version FROM Win32_OperatingSystem", {"Version"});
            }
            // Still single-threaded: the same model nests, the other one is refused.
            other = proc::CoInitializeEx.Get()(nullptr, COINIT_MULTITHREADED);
            again = proc::CoInitializeEx.Get()(nullptr, COINIT_APARTMENTTHREADED);
            if (SUCCEEDED(again)) proc::CoUninitialize.Get()();
        }).join();
        EXPECT_EQ(other, static_cast<HRESULT>(0x80010106));  // RPC_E_CHANGED_MODE
        EXPECT_EQ(again, S_FALSE);
        if (updateAgent) {
            // Whatever the agent answers, it is not refused for the apartment.
            EXPECT_TRUE(times.ok() || times.error().Text.rfind("CoInitializeEx", 0) != 0) << times.error().String();
        } else {
            ASSERT_TRUE(rows.ok()) << rows.error().String();
            ASSERT_EQ(rows->Rows.size(), 1u);
            EXPECT_TRUE(TextValue(rows->Rows[0], "Version").has_value());
        }
    }
}

}  // namespace
}  // namespace vadrelo::winapi
#endif
