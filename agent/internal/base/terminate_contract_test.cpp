// An exception nobody catches ends the program with a report that names it, on Windows (where
// the program carries its own small terminate handler) as on the host.
#include <stdexcept>
#include <thread>

#include <gtest/gtest.h>

namespace {

// The case that matters: an exception that leaves a thread's function.
void throwOutOfAThread() {
    std::thread([] { throw std::runtime_error("the disk walk broke"); }).join();
}

TEST(TerminateDeathTest, NamesTheExceptionAndItsText) {
    EXPECT_DEATH(
        throwOutOfAThread(),
        "terminate called after throwing an instance of '.*runtime_error'\\s+what\\(\\): +the disk walk broke");
}

TEST(TerminateDeathTest, WithoutAnExceptionSaysSo) {
    EXPECT_DEATH(std::terminate(), "terminate called without an active exception");
}

}  // namespace
