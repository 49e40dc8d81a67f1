// The service's answer is outside input: any bytes, parsed as the client parses them, must
// decode into a report or the empty one, and the console rendering of whatever decodes must
// stay valid UTF-8 at any width.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "check.hpp"
#include "model/report.hpp"
#include "parse/json.hpp"
#include "ui/printer.hpp"
#include "ui/report.hpp"

namespace {

class Capture : public vadrelo::ui::Backend {
public:
    explicit Capture(std::string& out, int width) : out_(out), width_(width) {}
    void color(vadrelo::ui::Color) override {}
    bool ownsWindow() override { return false; }
    void reset() override {}
    void setTitle(std::string_view) override {}
    void waitEnter() override {}
    int width() override { return width_; }
    void write(std::string_view text) override { out_ += text; }

private:
    std::string& out_;
    int width_;
};

void render(const vadrelo::model::Report& report, size_t size) {
    // The settings vary with the input's length, so the corpus stays plain JSON.
    static constexpr const char* kLangs[] = {"en", "cs", "sk"};
    std::string out;
    vadrelo::ui::Printer p(std::make_unique<Capture>(out, 0));
    p.Width = static_cast<int>(1 + size % 90);
    p.Simple = (size / 3) % 2;
    vadrelo::ui::RenderReport(p, &report, kLangs[size % 3], (size / 2) % 2);
    vadrelo::fuzz::expectUTF8("RenderReport", out);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view body(reinterpret_cast<const char*>(data), size);
    const auto answer = vadrelo::parse::ReadJSON(body);
    if (!answer) return 0;
    render(vadrelo::model::DecodeReport(*answer), size);
    if (const auto* report = vadrelo::parse::JSONMember(answer.get(), "report"))
        render(vadrelo::model::DecodeReport(*report), size);
    return 0;
}
