/*
 * Tests the report renderer by the text it produces. Recorder is a Backend that turns colour
 * changes into tags in a string, Rendered ties it to a Printer, and render feeds a report through
 * both and returns the text. Most tests fill only the fields they need and search for tagged
 * fragments, while FullLayout compares the whole output. Expected wording is the Czech or, in one
 * case, Slovak translation, so a changed translation can fail them.
 */
#include "ui/report.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace vadrelo::ui {
namespace {

const char* colorName(Color c) {
    switch (c) {
    case Color::Plain: return "plain";
    case Color::Dim: return "dim";
    case Color::Strong: return "strong";
    case Color::Accent: return "accent";
    case Color::Good: return "good";
    case Color::Warn: return "warn";
    case Color::Bad: return "bad";
    }
    return "?";
}

// Records text with its colour as "<colour>text</>".
class Recorder : public Backend {
public:
    explicit Recorder(std::string* out) : out_(out) {}
    // Plain text has no tag in the expected outputs, since the printer makes no colour call for
    // it.
    void color(Color c) override { *out_ += std::string("<") + colorName(c) + ">"; }
    bool ownsWindow() override { return false; }
    void reset() override { *out_ += "</>"; }
    void setTitle(std::string_view) override {}
    void waitEnter() override {}
    // One column more than the printer uses, which is why the expected rule has 78 signs.
    int width() override { return 79; }
    void write(std::string_view text) override { *out_ += text; }

private:
    std::string* out_;
};

// The recorder keeps the address of text, so an object must be used where it was made. The member
// order matters too: text is built before p and destroyed after it.
struct Rendered {
    std::string text;
    Printer p{std::make_unique<Recorder>(&text)};
};

std::string render(const model::Report& r, bool details = false, std::string_view lang = "cs") {
    Rendered out;
    RenderReport(out.p, &r, lang, details);
    return out.text;
}

bool contains(const std::string& hay, const std::string& needle) { return hay.find(needle) != std::string::npos; }

// Counts matches that do not overlap. The needle must not be empty, as its length is the step that
// moves the search on.
int count(const std::string& hay, const std::string& needle) {
    int n = 0;
    for (std::size_t at = hay.find(needle); at != std::string::npos; at = hay.find(needle, at + needle.size())) ++n;
    return n;
}

TEST(RenderReport, AbsentReportPrintsNothing) {
    Rendered out;
    RenderReport(out.p, nullptr, "cs", false);
    EXPECT_EQ(out.text, "");
}

// Fixes the order, blank lines and colour spans of the whole report. The headline's line end
// becomes a space, the empty title gives way to the area name, the finding of one space
// disappears, and "free=3%" stays out because details is off.
TEST(RenderReport, FullLayout) {
    model::Report r;
    r.Overall = "orange";
    r.Headline = "Počítač je\nv pořádku";
    r.Summary = "Shrnutí.";
    r.Sections = {{"disk", "red", "", "Málo místa.", {{"red", "C: 3 %", "free=3%"}, {"green", " ", ""}}}};
    r.Recommendations = {{"disk", "Uvolněte místo.", "Disk je plný.", "low"}};
    r.SystemAdvice = model::SystemAdvice{"x", "Systém je podporovaný."};
    r.AIDisclosure = "Text napsal stroj.";
    const std::string rule = "<strong>" + std::string(78, '=') + "</>\n";
    const std::string want = "\n" + rule + "  <strong>ZPRÁVA O VAŠEM POČÍTAČI</>\n" + rule +
                             "\n"
                             "<strong>Celkový stav: </><warn>STOJÍ ZA POZORNOST</>\n"
                             "\n<strong>Počítač je v pořádku</>\n"
                             "\nShrnutí.\n"
                             "\n<strong>Podrobnosti</>\n"
                             "\n<bad>[POTŘEBUJE OPRAVU]</><strong> Disk</>\n"
                             "    Málo místa.\n"
                             "<bad>    - </>C: 3 %\n"
                             "\n<strong>Co doporučujeme</>\n"
                             "\n<strong>  1. </>Uvolněte místo.\n"
                             "     <dim>Proč: Disk je plný.</>\n"
                             "     <dim>Riziko zásahu: malé</>\n"
                             "\n<strong>Doporučení k systému</>\n"
                             "    Systém je podporovaný.\n"
                             "\n<dim>Text napsal stroj.</>\n"
                             "\n" +
                             rule;
    EXPECT_EQ(render(r), want);
}

TEST(RenderReport, DetailsOnlyWithTheFlag) {
    model::Report r;
    r.Sections = {{"disk", "red", "T", "", {{"orange", "nález", "technický detail"}}}};
    EXPECT_FALSE(contains(render(r, false), "technický detail"));
    EXPECT_TRUE(contains(render(r, true), "      <dim>technický detail</>\n"));
    EXPECT_TRUE(contains(render(r, true), "<warn>    - </>nález\n"));
}

TEST(RenderReport, LightsAndTitles) {
    struct Case {
        const char* name;
        std::string overall, area, title, lang;
        std::string want;
    } cases[] = {
        {"unknown light is grey", "purple", "disk", "", "cs", "<dim>NEPODAŘILO SE ZJISTIT</>"},
        {"empty light is grey", "", "disk", "", "cs", "<dim>NEPODAŘILO SE ZJISTIT</>"},
        {"green", "green", "disk", "", "cs", "<good>V POŘÁDKU</>"},
        {"area name", "red", "updates", "", "cs", "<strong> Aktualizace</>"},
        {"area name in Slovak", "red", "startup", "", "sk", "<strong> Spúšťanie</>"},
        {"unknown area stays empty", "red", "printers", "", "cs", "<dim>[NEPODAŘILO SE ZJISTIT]</><strong> </>\n"},
        {"title wins", "red", "disk", "  Můj\ttitul ", "cs", "<strong> Můj titul</>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        model::Report r;
        r.Overall = c.overall;
        // One case needs an unknown status for the section and is picked by its name, so renaming
        // it means changing this line too. The std::string makes == compare characters, not
        // pointers.
        r.Sections = {{c.area, c.name == std::string("unknown area stays empty") ? "x" : "red", c.title, "", {}}};
        EXPECT_TRUE(contains(render(r, false, c.lang), c.want)) << render(r, false, c.lang);
    }
}

// 15 sections of 50 findings shrink to 12 of 40, so 480 finding prefixes remain. The data is
// numbered from 0, which makes S11, f39 and r19 the last ones shown.
TEST(RenderReport, Caps) {
    model::Report r;
    for (int i = 0; i < 15; ++i) {
        model::ReportSection s{"disk", "green", "S" + std::to_string(i), "", {}};
        for (int k = 0; k < 50; ++k) s.Findings.push_back({"green", "f" + std::to_string(k), ""});
        r.Sections.push_back(s);
    }
    for (int i = 0; i < 25; ++i) r.Recommendations.push_back({"disk", "r" + std::to_string(i), "", ""});
    const std::string out = render(r);
    EXPECT_EQ(count(out, "<good>[V POŘÁDKU]</>"), 12);
    EXPECT_TRUE(contains(out, " S11</>"));
    EXPECT_FALSE(contains(out, " S12</>"));
    EXPECT_EQ(count(out, "<good>    - </>"), 12 * 40);
    EXPECT_TRUE(contains(out, "</>f39\n"));
    EXPECT_FALSE(contains(out, "</>f40\n"));
    EXPECT_TRUE(contains(out, "<strong> 20. </>r19\n"));
    EXPECT_FALSE(contains(out, "r20\n"));
}

TEST(RenderReport, RecommendationNumbering) {
    model::Report r;
    r.Recommendations.push_back({"", "  ", "", "low"});  // empty after cleaning: skipped, not numbered
    // The risk "extreme" is unknown, so it gets no risk line; the one known risk belongs to the
    // skipped entry. Ten entries reach the step from "  9. " to " 10. ".
    for (int i = 1; i <= 10; ++i) r.Recommendations.push_back({"", "r" + std::to_string(i), "", "extreme"});
    const std::string out = render(r);
    EXPECT_TRUE(contains(out, "<strong>  1. </>r1\n"));
    EXPECT_TRUE(contains(out, "<strong>  9. </>r9\n"));
    EXPECT_TRUE(contains(out, "<strong> 10. </>r10\n"));
    EXPECT_FALSE(contains(out, "Riziko"));
    EXPECT_FALSE(contains(out, "Nic naléhavého"));
}

// The first text is only a zero-width space and the second is empty; its reason and known risk are
// not enough to show it. Without sections the details heading is left out too.
TEST(RenderReport, NoRecommendations) {
    model::Report r;
    r.Recommendations = {{"", "\u200b", "", ""}, {"", "", "why", "high"}};
    EXPECT_TRUE(contains(render(r), "\n<strong>Co doporučujeme</>\n    Nic naléhavého jsme nenašli.\n"));
    EXPECT_FALSE(contains(render(r), "Podrobnosti"));
}

// The cut headline has 160 code points, 159 letters and the ellipsis. Of the colour sequence only
// the escape character is dropped: "[31m" stays as ordinary text.
TEST(RenderReport, ServerTextIsCleanedAndCut) {
    model::Report r;
    r.Headline = std::string(200, 'h');
    r.Summary = "a\x1b[31mb\xff";
    const std::string out = render(r);
    EXPECT_TRUE(contains(out, "<strong>" + std::string(159, 'h') + "…</>"));
    EXPECT_TRUE(contains(out, "\na[31mb\n"));
}

// Bidi controls would turn a line around on screen; format characters hide in it.
TEST(RenderReport, NoInvisibleCharacterReachesTheConsole) {
    const std::vector<std::string> invisible = {"\u00AD", "\u061C", "\u180E",     "\u200B",     "\u200D",    "\u200E",
                                                "\u200F", "\u202A", "\u202B",     "\u202C",     "\u202D",    "\u202E",
                                                "\u2060", "\u2064", "\u2066",     "\u2067",     "\u2068",    "\u2069",
                                                "\u3164", "\uFEFF", "\U000E0001", "\U000E0041", "\U000E007F"};
    std::string all;
    for (const std::string& c : invisible) all += "x" + c;
    model::Report r;
    r.Overall = "red";
    r.Headline = all;
    r.Summary = all;
    r.Sections = {{"disk", "red", all, all, {{"red", all, all}}}};
    r.Recommendations = {{"disk", all, all, "low"}};
    r.SystemAdvice = model::SystemAdvice{"x", all};
    r.AIDisclosure = all;
    // Details must be on, or the finding's detail would not be tested.
    const std::string out = render(r, true);
    for (const std::string& c : invisible) EXPECT_FALSE(contains(out, c)) << testing::PrintToString(c);
    // Ten fields hold the text, and each cleaned copy is an unbroken run of 23 x. The count shows
    // that texts were printed, which the loop above alone would not.
    EXPECT_GE(count(out, std::string(invisible.size(), 'x')), 9) << out;
}

}  // namespace
}  // namespace vadrelo::ui
