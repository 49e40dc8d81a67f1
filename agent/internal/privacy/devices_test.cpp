/*
 * Table tests for the device scrubbing, from its building blocks to the whole. The class lookup
 * stands alone, while MaskHex12 and isGeneratedInstance are also steps inside ScrubInstanceID, so
 * a failure in their tables usually explains one in its table. ScrubInstanceID masks Bluetooth
 * addresses, then cuts serials from embedded device paths, and last looks at the part after the
 * final backslash; several rows depend on that order.
 */
#include "privacy/devices.hpp"

#include <gtest/gtest.h>

namespace vadrelo::privacy {
namespace {

TEST(DevicePrivacy, HasPersonalName) {
    struct Case {
        const char* cls;
        bool want;
    };
    // The true rows cover the whole class table in mixed case, as the lookup lower-cases its input
    // first. The match is on the full name: "printers" must not pass for "printer".
    const Case cases[] = {
        {"Bluetooth", true},      {"WPD", true},    {"PrintQueue", true},     {"Printer", true},
        {"AudioEndpoint", true},  {"Volume", true}, {"VolumeSnapshot", true}, {"WSDPrintDevice", true},
        {"SoftwareDevice", true}, {"Net", false},   {"DiskDrive", false},     {"", false},
        {"printers", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cls);
        EXPECT_EQ(HasPersonalName(c.cls), c.want);
    }
}

TEST(DevicePrivacy, MaskHex12) {
    struct Case {
        const char* in;
        const char* want;
    };
    // A run is measured to its end before anything is masked, so 13 digits do not become 12 masked
    // ones and a leftover. Any character that is not a hexadecimal digit ends a run, which is why
    // the last group of a GUID is masked as well, although it is no device address.
    const Case cases[] = {
        {"BTHENUM\\Dev_001122aabbcc", "BTHENUM\\Dev_XXXXXXXXXXXX"},
        {"001122AABBCC", "XXXXXXXXXXXX"},
        {"001122AABBC", "001122AABBC"},      // 11 digits
        {"001122AABBCCD", "001122AABBCCD"},  // 13 digits: one run, not masked
        {"x001122aabbccy", "xXXXXXXXXXXXXy"},
        {"&001122aabbcc&001122aabbcc", "&XXXXXXXXXXXX&XXXXXXXXXXXX"},
        {"{0000110b-0000-1000-8000-00805f9b34fb}", "{0000110b-0000-1000-8000-XXXXXXXXXXXX}"},
        {"", ""},
        {"Gggggggggggg", "Gggggggggggg"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(MaskHex12(c.in), c.want);
    }
}

TEST(DevicePrivacy, IsGeneratedInstance) {
    struct Case {
        const char* part;
        bool want;
    };
    // Only the first two pieces are checked for length and digits; from the third on it matters
    // just that a piece exists. So "a&1&" passes with an empty third piece, while "4&2a3b4c5d"
    // fails on the count alone, though both its pieces are well formed.
    const Case
        cases[] =
            {
                {"3&2411e6fe&0&f8", true},
                {"4&2a3b4c5d&0", true},
                {"5&1A2B3C&0&2", true},
                {"a&1&", true},            // empty third piece still counts as a piece
                {"4&2a3b4c5d", false},     // two pieces
                {"123&2a3b&0", false},     // first piece too long
                {"&2a3b&0", false},        // first piece empty
                {"4&123456789&0", false},  // second piece too long
                {"4&&0", false},           // second piece empty
                {"g&2a3b&0", false},
                {"4&2a3z&0", false},
                {"AA00123456789&0", false},
                {"0", false},
                {"", false},
            };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.part);
        EXPECT_EQ(detail::isGeneratedInstance(c.part), c.want);
    }
}

TEST(DevicePrivacy, ScrubInstanceID) {
    struct Case {
        const char* in;
        const char* want;
    };
    // The embedded cut and the last-part rule work independently. In the WPDBUSENUMROOT row the
    // last part starts with 2&37C186B&0, counts as generated and stays, so only the embedded cut
    // removes the serial. Under SWD\WPDBUSENUM the path is itself the last of three parts and goes
    // entirely; under plain WPDBUSENUM there is one backslash, so the path stays without its
    // serial. In the final row the search resumes at the "#" left after the first cut, and so
    // finds the second path.
    const Case cases[] = {
        {"PCI\\VEN_8086&DEV_1234\\3&2411e6fe&0&f8", "PCI\\VEN_8086&DEV_1234\\3&2411e6fe&0&f8"},
        {"ACPI\\PNP0A08\\0", "ACPI\\PNP0A08\\0"},
        {"USB\\VID_046D&PID_C52B\\5&1A2B3C&0&2", "USB\\VID_046D&PID_C52B\\5&1A2B3C&0&2"},
        {"USBSTOR\\DISK&VEN_X\\AA00123456789&0", "USBSTOR\\DISK&VEN_X"},
        {"USB\\VID_0781&PID_5567\\4C530001230815117482", "USB\\VID_0781&PID_5567"},
        {"USB\\VID_0781&PID_5567\\1234", "USB\\VID_0781&PID_5567\\1234"},  // four characters stay
        {"ACPI\\INT33A0\\INTL_SERIAL", "ACPI\\INT33A0\\INTL_SERIAL"},      // stable enumerator
        {"acpi\\INT33A0\\LONGPART", "acpi\\INT33A0\\LONGPART"},            // compared upper-cased
        {"PCIIDE\\IDECHANNEL\\4&37ec4d&0&0", "PCIIDE\\IDECHANNEL\\4&37ec4d&0&0"},
        {"DISPLAY\\SERIALPART", "DISPLAY\\SERIALPART"},  // one backslash only
        {"NOBACKSLASH", "NOBACKSLASH"},
        {"", ""},
        {"A\\B\\", "A\\B\\"},
        {"BTHENUM\\{0000110b}\\7&1a&0&001122AABBCC_C00000000", "BTHENUM\\{0000110b}\\7&1a&0&XXXXXXXXXXXX_C00000000"},
        {"BTHLE\\DEV_001122AABBCC\\8&3f&0&001122aabbcc", "BTHLE\\DEV_XXXXXXXXXXXX\\8&3f&0&XXXXXXXXXXXX"},
        {"BTHUSB\\X\\001122AABBCC", "BTHUSB\\X"},  // masked, then cut as any other serial part
        {"USB\\A\\B\\SERIAL01", "USB\\A\\B"},
        // A device path with its serial inside another node's identifier, whatever the enumerator.
        {"WPDBUSENUMROOT\\UMB\\2&37C186B&0&STORAGE#VOLUME#_??_USBSTOR#DISK&VEN_SANDISK&PROD_CRUZER&REV_1.26#"
         "200435132007E4C2D14F&0#",
         "WPDBUSENUMROOT\\UMB\\2&37C186B&0&STORAGE#VOLUME#_??_USBSTOR#DISK&VEN_SANDISK&PROD_CRUZER&REV_1.26#"},
        {"WPDBUSENUM\\_??_USBSTOR#DISK&VEN_SANDISK&PROD_CRUZER&REV_1.26#200435132007E4C2D14F&0#"
         "{53f56307-b6bf-11d0-94f2-00a0c91efb8b}",
         "WPDBUSENUM\\_??_USBSTOR#DISK&VEN_SANDISK&PROD_CRUZER&REV_1.26#{53f56307-b6bf-11d0-94f2-00a0c91efb8b}"},
        {"SWD\\WPDBUSENUM\\_??_USBSTOR#Disk&Ven_Kingston&Prod_DT&Rev_PMAP#0019E06B9C85F9A0F7550C20&0#"
         "{53f56307-b6bf-11d0-94f2-00a0c91efb8b}",
         "SWD\\WPDBUSENUM"},
        {"SWD\\WPDBUSENUM\\##?#USB#VID_04E8&PID_6860#R58M12345AB#{6ac27878-a6fa-4155-ba85-f98f491d4f33}",
         "SWD\\WPDBUSENUM"},
        {"WPDBUSENUM\\##?#USB#VID_04E8&PID_6860#R58M12345AB#{6ac27878-a6fa-4155-ba85-f98f491d4f33}",
         "WPDBUSENUM\\##?#USB#VID_04E8&PID_6860#{6ac27878-a6fa-4155-ba85-f98f491d4f33}"},
        {"WPDBUSENUM\\_??_USB#VID_04E8&PID_6860#6&1F2B3C&0&0000#{6ac27878}",  // generated: kept
         "WPDBUSENUM\\_??_USB#VID_04E8&PID_6860#6&1F2B3C&0&0000#{6ac27878}"},
        {"WPDBUSENUM\\_??_SCSI#DISK&VEN_X#SERIAL99", "WPDBUSENUM\\_??_SCSI#DISK&VEN_X"},           // at the end
        {"WPDBUSENUM\\_??_USBSTOR#DISK&VEN_X#AB12#", "WPDBUSENUM\\_??_USBSTOR#DISK&VEN_X#AB12#"},  // four characters
        {"WPDBUSENUM\\_??_ACPI#PNP0A08#LONGPART#", "WPDBUSENUM\\_??_ACPI#PNP0A08#LONGPART#"},      // stable enumerator
        {"X\\_??_", "X\\_??_"},
        {"X\\_??_A#", "X\\_??_A#"},
        {"X\\???_A#B#SERIAL01", "X\\???_A#B#SERIAL01"},
        {"X\\_??_#B#SERIAL01", "X\\_??_#B#SERIAL01"},
        {"X\\_??_A##SERIAL01", "X\\_??_A##SERIAL01"},
        {"_??_A#B#SERIAL01#_??_C#D#SERIAL02#", "_??_A#B#_??_C#D#"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        // The second argument is a C string, but the result is a std::string, so contents are
        // compared and not pointers.
        EXPECT_EQ(ScrubInstanceID(c.in), c.want);
    }
}

TEST(DevicePrivacy, ScrubInstanceIDOfLongIdentifier) {
    // The serial is a single piece without "&", so it cannot count as generated, and its length
    // matters only in being above four characters. The cut must work the same for 70000 digits as
    // for ten.
    const std::string serial(70000, '7');
    EXPECT_EQ(ScrubInstanceID("USB\\VID_1&PID_2\\" + serial), "USB\\VID_1&PID_2");
}

}  // namespace
}  // namespace vadrelo::privacy
