// A fixture for the contract tests that need real files: a scratch folder on the host,
// removed with its content afterwards, and the Windows path the code under test is given.
// Under Wine that is the host path itself; natively the fake machine maps the folder as
// drive T: once the test has set the machine up and calls Install.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "winapi/fake_machine_test.hpp"

namespace vadrelo::winapi {

class ScratchFolderTest : public FakeMachineTest<> {
protected:
    explicit ScratchFolderTest(const std::string& prefix) {
        std::random_device rd;
        host_ = std::filesystem::temp_directory_path() / (prefix + std::to_string(rd()));
        std::filesystem::create_directories(host_);
        win_ = host_.string();
        std::replace(win_.begin(), win_.end(), '/', '\\');
    }
    ~ScratchFolderTest() override {
        std::error_code ec;
        std::filesystem::remove_all(host_, ec);
    }

#ifndef _WIN32
    void Install() {
        machine_.files.MapDrive("T:", host_.string());
        win_ = "T:";
        FakeMachineTest::Install();
    }
#endif

    // The Windows path of a place below the folder (relative, "/"-separated).
    std::string winPath(std::string rel) const {
        std::replace(rel.begin(), rel.end(), '/', '\\');
        return win_ + "\\" + rel;
    }
    // Creates a folder below the scratch folder and returns its Windows path.
    std::string dir(const std::string& rel) {
        std::filesystem::create_directories(host_ / rel);
        return winPath(rel);
    }
    // Creates a file below the scratch folder and returns its Windows path.
    std::string file(const std::string& rel, const std::string& data) {
        std::filesystem::create_directories((host_ / rel).parent_path());
        std::ofstream(host_ / rel, std::ios::binary) << data;
        return winPath(rel);
    }

    std::filesystem::path host_;
    std::string win_;
};

}  // namespace vadrelo::winapi
