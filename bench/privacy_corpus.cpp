/*
 * Builds pseudo-random text from fixed tables, and a configuration that names the same user,
 * computer and profile folders, so a scrubber meets both matches and text to pass over. Text draws
 * a length and a language, joins pieces with spaces until the length is reached, then trims the
 * end. Every draw advances the one generator of the Corpus, so a seed repeats its texts only while
 * the calls keep their order and bounds.
 */
#include "privacy_corpus.hpp"

#include <string_view>

namespace vadrelo::bench {

namespace {

// Plain words of the two kinds of text a document holds: English ones (hardware, drivers,
// publishers) and Czech ones (localised names, messages).
constexpr std::string_view kEnglishWords[] = {
    "driver",  "version", "Microsoft", "Windows",   "Corporation", "Realtek",    "Audio",   "Intel(R)",
    "USB",     "Root",    "Hub",       "PCI",       "Express",     "Controller", "program", "setup",
    "update",  "cache",   "Device",    "Bluetooth", "Adapter",     "Network",    "Service", "Host",
    "Storage", "Display", "Generic",   "Monitor",   "Keyboard",    "HID",        "Port",    "Bus",
};
constexpr std::string_view kCzechWords[] = {
    "ovladač", "zařízení", "aktualizace", "služba", "spuštění", "soubor",  "Nástroj",   "pro",
    "správu",  "disků",    "řadič",       "síťový", "adaptér",  "zvukové", "připojení", "tiskárna",
};
// Profile folders in several spellings (upper case, short name, forward slashes, quotes) stand
// among paths without a user, a registry key and hardware ids.
constexpr std::string_view kPaths[] = {
    "C:\\Users\\jnovak\\AppData\\Local\\Programs\\app\\app.exe",
    "C:\\Users\\JNOVAK~1\\AppData\\Roaming\\Tool\\tool.exe",
    "c:/users/jnovak/Downloads/setup.exe",
    "\"C:\\Users\\jnovak\\Desktop\\Hra.lnk\"",
    "D:\\Profily\\jnovak\\Dokumenty",
    "C:\\Program Files\\Common Files\\vendor\\helper.exe",
    "C:\\Windows\\System32\\DriverStore\\FileRepository\\net.inf_amd64\\net.sys",
    "C:\\Users\\Public\\Documents\\shared.txt",
    "E:\\Data\\jnovak\\photos",
    "HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Run",
    "USB\\VID_046D&PID_C52B&REV_1211",
    "PCI\\VEN_8086&DEV_A370&SUBSYS_00748086&REV_10",
};

constexpr std::string_view kNames[] = {"Jan Novák", "jnovak", "JNOVAK", "Novák", "KANCELAR-7", "kancelar-7"};

constexpr std::string_view kSids[] = {
    "S-1-5-21-3623811015-3361044348-30300820-1013",
    "S-1-5-21-1004336348-1177238915-682003330-512-77",
    "S-1-5-18",
};

}  // namespace

std::string Corpus::piece(bool czech) {
    // One roll of 0 to 99 picks the table: 0 to 11 a path, 12 to 15 a name, 16 and 17 a SID, the
    // other 82 a word, the only case where czech matters.
    const std::size_t roll = Below(100);
    if (roll < 12) return std::string(kPaths[Below(std::size(kPaths))]);
    if (roll < 16) return std::string(kNames[Below(std::size(kNames))]);
    if (roll < 18) return std::string(kSids[Below(std::size(kSids))]);
    if (czech) return std::string(kCzechWords[Below(std::size(kCzechWords))]);
    return std::string(kEnglishWords[Below(std::size(kEnglishWords))]);
}

std::string Corpus::Text(std::size_t minLen, std::size_t maxLen) {
    // Both ends are included: 50 and 60 give 50 + Below(11). maxLen must not be below minLen, or
    // the unsigned subtraction wraps.
    const std::size_t len = minLen + Below(maxLen - minLen + 1);
    const bool czech = Below(100) < 30;
    std::string out;
    out.reserve(len + 64);
    while (out.size() < len) {
        if (!out.empty()) out += ' ';
        out += piece(czech);
    }
    // Cut on a code-point boundary so every text stays valid UTF-8.
    std::size_t cut = len;
    while (cut > 0 && (static_cast<unsigned char>(out[cut]) & 0xC0) == 0x80) --cut;
    // If len falls inside a two-byte letter, cut has moved back to its first byte, so a length of
    // 50 can give 49 bytes.
    out.resize(cut);
    return out;
}

privacy::Config CorpusConfig() {
    privacy::Config c;
    c.ProfileDirs = {"C:\\Users\\jnovak", "C:\\Users\\JNOVAK~1", "E:\\Data\\jnovak"};
    c.ProfileBases = {"D:\\Profily"};
    c.UserNames = {"jnovak", "jnovak", "Jan Novák"};
    c.ComputerName = "KANCELAR-7";
    return c;
}

}  // namespace vadrelo::bench
