// The reference service in a child process for the lifetime of the object, for the tests
// that talk to it natively. It takes a port the system chooses and a database folder of its
// own, so that tests can run side by side; it is ready once it has said where it listens.
// Needs VADRELO_PYTHON and VADRELO_TESTDATA from the build.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace vadrelo::api {

class ReferenceService {
public:
    explicit ReferenceService(const std::vector<std::string>& switches) {
        namespace fs = std::filesystem;
        std::string data = (fs::temp_directory_path() / "vadrelo-service-XXXXXX").string();
        if (mkdtemp(data.data()) == nullptr) {
            ADD_FAILURE() << "no folder for the service's database";
            return;
        }
        data_ = data;
        const fs::path server = fs::path(VADRELO_TESTDATA).parent_path().parent_path() / "service" / "server.py";
        std::vector<std::string> args = {VADRELO_PYTHON, server.string(), "--port", "0", "--quiet", "--data", data};
        args.insert(args.end(), switches.begin(), switches.end());
        int fds[2];
        if (pipe(fds) != 0) {
            ADD_FAILURE() << "no pipe for the service";
            return;
        }
        pid_ = fork();
        if (pid_ == 0) {
            dup2(fds[1], 1);
            close(fds[0]);
            close(fds[1]);
            std::vector<char*> argv;
            for (auto& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            execvp(argv[0], argv.data());
            _exit(127);
        }
        close(fds[1]);
        out_ = fdopen(fds[0], "r");
        char line[256] = {0};
        std::string said = out_ != nullptr && fgets(line, sizeof line, out_) != nullptr ? line : "";
        said.erase(said.find_last_not_of("\r\n") + 1);
        const std::string lead = "listening on ";
        if (said.rfind(lead, 0) == 0) url_ = said.substr(lead.size());
        const std::size_t colon = url_.rfind(':');
        if (colon != std::string::npos) port_ = std::atoi(url_.c_str() + colon + 1);
        if (port_ <= 0) ADD_FAILURE() << "the reference service did not start: \"" << said << "\"";
    }
    ~ReferenceService() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
        if (out_ != nullptr) fclose(out_);
        std::error_code ignored;
        if (!data_.empty()) std::filesystem::remove_all(data_, ignored);
    }
    ReferenceService(const ReferenceService&) = delete;
    ReferenceService& operator=(const ReferenceService&) = delete;

    // Where it listens, as it said ("http://127.0.0.1:PORT"); empty when it did not start.
    const std::string& url() const { return url_; }
    int port() const { return port_; }

private:
    std::filesystem::path data_;
    pid_t pid_ = -1;
    FILE* out_ = nullptr;
    std::string url_;
    int port_ = 0;
};

}  // namespace vadrelo::api
