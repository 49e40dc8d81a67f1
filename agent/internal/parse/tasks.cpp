#include "parse/tasks.hpp"

#include <pugixml.hpp>

#include <cstring>

#include "base/ascii.hpp"
#include "parse/bytes.hpp"
#include "parse/text.hpp"
#include "parse/utf16.hpp"
#include "parse/xml_wellformed.hpp"

namespace vadrelo::parse {
namespace {

// "task:Exec" and "Exec" alike.
std::string_view localName(const char* name) {
    const char* colon = std::strrchr(name, ':');
    return colon != nullptr ? colon + 1 : name;
}

pugi::xml_node child(pugi::xml_node parent, std::string_view name) {
    for (pugi::xml_node n : parent.children())
        if (n.type() == pugi::node_element && localName(n.name()) == name) return n;
    return {};
}

// Valid UTF-8: the reader writes a character reference as bytes whatever it names, but a
// definition with a reference to what is no character is not well-formed and never read.
std::string trimmedText(pugi::xml_node n) { return std::string(base::ascii::Trim(n.text().get())); }

constexpr size_t kJobMinSize = 72;
constexpr size_t kJobNameOffsetAt = 20;
constexpr size_t kJobFlagsAt = 48;
constexpr uint16_t kJobMinNameOffset = 68;
constexpr uint32_t kJobDisabled = 0x4;

// A counted UTF-16LE string at offset: its text and the offset behind it.
struct JobString {
    std::string Text;
    size_t Next = 0;
    bool Ok = false;
};

JobString jobString(std::string_view data, size_t offset) {
    const auto count = le16(data, offset);
    if (!count) return {};
    const size_t start = offset + 2;
    const size_t len = size_t{*count} * 2;
    if (len > data.size() - start) return {};
    return {UTF16LEToString(data.substr(start, len)), start + len, true};
}

}  // namespace

std::string Task::CommandLine() const {
    if (Command.empty()) return {};
    std::string line = Command;
    if (line.find(' ') != std::string::npos && line.front() != '"') line = '"' + line + '"';
    if (!Arguments.empty()) line += ' ' + Arguments;
    return line;
}

bool LooksLikeTaskXML(std::string_view data) { return DecodeText(data).find("<Task") != std::string::npos; }

base::Result<Task> TaskXML(std::string_view data) {
    const std::string text = DecodeText(data);
    if (text.find("<Task") == std::string::npos) return base::TextError("not a task definition");

    pugi::xml_document doc;
    // The text is UTF-8 now, whatever the declaration says. No DTD is read: pugixml knows
    // only the predefined entities, so nothing expands beyond the input.
    const pugi::xml_parse_result parsed = doc.load_buffer(text.data(), text.size(), pugi::parse_default,
                                                          pugi::encoding_utf8);
    if (!parsed) return base::TextError(parsed.description());
    if (!XMLWellFormed(text)) return base::TextError("task definition: not well-formed XML");

    const pugi::xml_node root = doc.document_element();
    Task task;
    const pugi::xml_node enabled = child(child(root, "Settings"), "Enabled");
    task.Enabled = !(enabled && base::ascii::EqualFold(trimmedText(enabled), "false"));

    for (pugi::xml_node t : child(root, "Triggers").children())
        if (t.type() == pugi::node_element) task.Triggers.emplace_back(localName(t.name()));

    const pugi::xml_node actions = child(root, "Actions");
    if (const pugi::xml_node exec = child(actions, "Exec")) {
        task.Command = trimmedText(child(exec, "Command"));
        task.Arguments = trimmedText(child(exec, "Arguments"));
    } else if (const pugi::xml_node com = child(actions, "ComHandler")) {
        task.ComClass = trimmedText(child(com, "ClassId"));
    }
    return task;
}

base::Result<Task> JobFile(std::string_view data) {
    if (data.size() < kJobMinSize) return base::TextError("job file too short");
    Task task;
    task.Enabled = (*le32(data, kJobFlagsAt) & kJobDisabled) == 0;
    const uint16_t nameAt = *le16(data, kJobNameOffsetAt);
    if (nameAt < kJobMinNameOffset || !le16(data, nameAt))
        return base::TextError("job file: bad application name offset");
    const JobString name = jobString(data, nameAt);
    if (!name.Ok) return base::TextError("job file: bad application name");
    task.Command = name.Text;
    const JobString params = jobString(data, name.Next);
    if (params.Ok) task.Arguments = params.Text;
    return task;
}

}  // namespace vadrelo::parse
