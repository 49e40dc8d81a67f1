// Task definitions and job files of any content: a task or an error, valid UTF-8.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "check.hpp"
#include "parse/tasks.hpp"

namespace {

void expectTask(const vadrelo::base::Result<vadrelo::parse::Task>& t) {
    if (!t) return;
    vadrelo::fuzz::expectUTF8("task command", t->Command);
    vadrelo::fuzz::expectUTF8("task arguments", t->Arguments);
    vadrelo::fuzz::expectUTF8("task command line", t->CommandLine());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view all(reinterpret_cast<const char*>(data), size);
    expectTask(vadrelo::parse::TaskXML(all));
    expectTask(vadrelo::parse::JobFile(all));
    return 0;
}
