#include "parse/tasks.hpp"

#include <gtest/gtest.h>

#include <string>

#include "parse/tasks_writer_test.hpp"

namespace vadrelo::parse {
namespace {

std::string utf16le(std::string_view ascii, bool bom) {
    std::string b = bom ? std::string("\xFF\xFE", 2) : std::string();
    for (char c : ascii) {
        b += c;
        b += '\0';
    }
    return b;
}

const char* const kTaskDoc = R"(<?xml version="1.0" encoding="UTF-16"?>
<Task version="1.2" xmlns="http://schemas.microsoft.com/windows/2004/02/mit/task">
  <Triggers><LogonTrigger><Enabled>true</Enabled></LogonTrigger><TimeTrigger/></Triggers>
  <Settings><Enabled> False </Enabled></Settings>
  <Actions Context="Author">
    <Exec><Command>C:\Program Files\App\app.exe</Command><Arguments> /silent </Arguments></Exec>
    <Exec><Command>second.exe</Command></Exec>
  </Actions>
</Task>)";

TEST(TaskXML, EncodingsOfOneDefinition) {
    struct Case {
        const char* name;
        std::string data;
    };
    const Case cases[] = {
        {"UTF-8", kTaskDoc},
        {"UTF-8 with mark", "\xEF\xBB\xBF" + std::string(kTaskDoc)},
        {"UTF-16LE with mark", utf16le(kTaskDoc, true)},
        {"UTF-16LE without mark", utf16le(kTaskDoc, false)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto t = TaskXML(c.data);
        ASSERT_TRUE(t.ok()) << t.error().Text;
        EXPECT_EQ(t->Command, "C:\\Program Files\\App\\app.exe");
        EXPECT_EQ(t->Arguments, "/silent");
        EXPECT_FALSE(t->Enabled);
        EXPECT_EQ(t->Triggers, (std::vector<std::string>{"LogonTrigger", "TimeTrigger"}));
        EXPECT_EQ(t->CommandLine(), "\"C:\\Program Files\\App\\app.exe\" /silent");
    }
}

const std::string kNotWellFormed = "task definition: not well-formed XML";

TEST(TaskXML, FieldsAndTheirAbsence) {
    struct Case {
        const char* name;
        std::string xml;
        bool enabled;
        std::string command, comClass, error;
    };
    const Case cases[] = {
        {"no settings", "<Task><Actions><Exec><Command>a.exe</Command></Exec></Actions></Task>", true, "a.exe", "", ""},
        {"enabled true", "<Task><Settings><Enabled>true</Enabled></Settings></Task>", true, "", "", ""},
        {"FALSE upper", "<Task><Settings><Enabled>\tFALSE\n</Enabled></Settings></Task>", false, "", "", ""},
        {"prefixed namespace",
         "<Task xmlns:t=\"urn:x\"><t:Settings><t:Enabled>false</t:Enabled></t:Settings>"
         "<t:Actions><t:Exec><t:Command>b.exe</t:Command></t:Exec></t:Actions></Task>",
         false, "b.exe", "", ""},
        {"COM handler only",
         "<Task><Actions><ComHandler><ClassId> {0F87369F-A4E5-4CFC-BD3E-73E6154572DD} </ClassId></ComHandler>"
         "</Actions></Task>",
         true, "", "{0F87369F-A4E5-4CFC-BD3E-73E6154572DD}", ""},
        {"other root mentioning <Task",
         "<Root><Note>&lt;Task</Note><!-- <Task --><Actions><Exec><Command>c.exe</Command></Exec></Actions></Root>",
         true, "c.exe", "", ""},
        {"not a task", "<Root/>", true, "", "", "not a task definition"},
        {"malformed", "<Task><Actions></Task>", true, "", "", "Start-end tags mismatch"},
        // What the reader lets through but XML forbids: the Task Scheduler takes such a file
        // for corrupt.
        {"undeclared entity", "<Task><Settings><Enabled>&bomb;</Enabled></Settings></Task>", true, "", "",
         kNotWellFormed},
        {"bare ampersand", "<Task><Actions><Exec><Command>a & b.exe</Command></Exec></Actions></Task>", true, "", "",
         kNotWellFormed},
        {"control character", "<Task><Actions><Exec><Command>a\x01.exe</Command></Exec></Actions></Task>", true, "", "",
         kNotWellFormed},
        {"text before the root", "junk<Task><Actions><Exec><Command>a.exe</Command></Exec></Actions></Task>", true, "",
         "", kNotWellFormed},
        {"text after the root", "<Task/>junk", true, "", "", kNotWellFormed},
        {"second root", "<Task/><Task/>", true, "", "", kNotWellFormed},
        {"surrogate reference",
         "<Task><Actions><Exec><Command>C:\\Tools\\a&#xD800;b.exe</Command></Exec></Actions></Task>", true, "", "",
         kNotWellFormed},
        {"reference past U+10FFFF", "<Task><Actions><Exec><Command>a&#x110000;.exe</Command></Exec></Actions></Task>",
         true, "", "", kNotWellFormed},
        {"reference of a character", "<Task><Actions><Exec><Command>a&#x10;.exe</Command></Exec></Actions></Task>",
         true, "", "", kNotWellFormed},
        {"bad attribute", "<Task a=\"x<y\"/>", true, "", "", kNotWellFormed},
        {"what is allowed",
         "<?xml version=\"1.0\"?><!-- a & b --><Task "
         "a=\"&quot;x&quot;\"><Actions><Exec><Command>&#x10348;&#67;&amp;</Command>"
         "<Note><![CDATA[&<]]></Note></Exec></Actions></Task>\r\n<!-- after -->",
         true,
         "\xF0\x90\x8D\x88"
         "C&",
         "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto t = TaskXML(c.xml);
        if (!c.error.empty()) {
            ASSERT_FALSE(t.ok());
            EXPECT_EQ(t.error().Text, c.error);
            continue;
        }
        ASSERT_TRUE(t.ok()) << t.error().Text;
        EXPECT_EQ(t->Enabled, c.enabled);
        EXPECT_EQ(t->Command, c.command);
        EXPECT_EQ(t->ComClass, c.comClass);
        if (t->Command.empty()) {
            EXPECT_EQ(t->CommandLine(), "");
        }
    }
}

TEST(TaskXML, DeepNestingAndEntityDeclarationsStayBounded) {
    std::string deep = "<Task>";
    for (int i = 0; i < 200000; ++i) deep += "<a>";
    auto t = TaskXML(deep);  // unclosed: an error, and no stack exhaustion on the way
    EXPECT_FALSE(t.ok());

    const std::string billion =
        "<?xml version=\"1.0\"?><!DOCTYPE Task [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;\">]>"
        "<Task><Actions><Exec><Command>&b;&b;&b;</Command></Exec></Actions></Task>";
    auto b = TaskXML(billion);
    ASSERT_TRUE(b.ok()) << b.error().Text;
    EXPECT_LT(b->Command.size(), 64u);  // declared entities are never expanded
}

TEST(CommandLine, Quoting) {
    struct Case {
        const char* command;
        const char* args;
        const char* want;
    };
    const Case cases[] = {
        {"C:\\Program Files\\App\\app.exe", "/silent", "\"C:\\Program Files\\App\\app.exe\" /silent"},
        {"\"C:\\Program Files\\App\\app.exe\"", "/silent", "\"C:\\Program Files\\App\\app.exe\" /silent"},
        {"C:\\app.exe", "", "C:\\app.exe"},
        {"", "/x", ""},
    };
    for (const auto& c : cases) {
        Task t;
        t.Command = c.command;
        t.Arguments = c.args;
        EXPECT_EQ(t.CommandLine(), c.want) << c.command;
    }
}

TEST(JobFile, Layout) {
    const std::string job = testutil::jobFile(u"C:\\Program Files\\Úkol\\run.exe", u"-now", 0);
    auto t = JobFile(job);
    ASSERT_TRUE(t.ok()) << t.error().Text;
    EXPECT_EQ(t->Command, "C:\\Program Files\\Úkol\\run.exe");
    EXPECT_EQ(t->Arguments, "-now");
    EXPECT_TRUE(t->Enabled);
    EXPECT_FALSE(JobFile(testutil::jobFile(u"a.exe", u"", 0x4))->Enabled);

    const size_t paramsEnd = job.size();
    struct Case {
        const char* name;
        std::string data;
        std::string error;
        std::string args;
    };
    std::string badOffset = job;
    badOffset[20] = 66;
    std::string offsetPastEnd = job;
    offsetPastEnd[20] = static_cast<char>(0xFF);
    offsetPastEnd[21] = static_cast<char>(0xFF);
    std::string nameTooLong = job;
    nameTooLong[70] = static_cast<char>(0xFF);
    const Case cases[] = {
        {"71 bytes", job.substr(0, 71), "job file too short", ""},
        {"offset 66", badOffset, "job file: bad application name offset", ""},
        {"offset past the end", offsetPastEnd, "job file: bad application name offset", ""},
        {"name past the end", nameTooLong, "job file: bad application name", ""},
        {"parameters cut off", job.substr(0, paramsEnd - 2), "", ""},
        {"parameter count cut off", job.substr(0, paramsEnd - 11), "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto r = JobFile(c.data);
        if (!c.error.empty()) {
            ASSERT_FALSE(r.ok());
            EXPECT_EQ(r.error().Text, c.error);
        } else {
            ASSERT_TRUE(r.ok()) << r.error().Text;
            EXPECT_EQ(r->Command, "C:\\Program Files\\Úkol\\run.exe");
            EXPECT_EQ(r->Arguments, c.args);
        }
    }
}

}  // namespace
}  // namespace vadrelo::parse
