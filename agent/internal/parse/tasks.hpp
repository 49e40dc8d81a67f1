// Scheduled task definitions: the XML files of Vista and later and the binary ".job" files
// of older Windows, both read into the same record.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"

namespace vadrelo::parse {

struct Task {
    std::string Command;  // the program to run
    std::string Arguments;
    std::string ComClass;  // class identifier of a COM handler action
    bool Enabled = true;
    std::vector<std::string> Triggers;  // element names of the triggers, in document order

    // The command as one line: a command with a space quoted, then the arguments; empty
    // for a task without a program (a COM handler only).
    std::string CommandLine() const;
};

// A task definition in any of the encodings task files come in; elements are matched by
// their local name whatever namespace the document declares.
base::Result<Task> TaskXML(std::string_view data);
// Whether the bytes are meant as a task definition (their text names a Task element), well
// formed or not: a damaged one is still a task, one that cannot run.
bool LooksLikeTaskXML(std::string_view data);

// A legacy job file: application name, parameters and the disabled flag.
base::Result<Task> JobFile(std::string_view data);

}  // namespace vadrelo::parse
