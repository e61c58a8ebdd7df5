#pragma once

#include <gtest/gtest.h>

#include <string>

#include <unistd.h>

// A file name in the temporary folder that no other test process uses: test runs of other
// build trees on the machine share that folder, and would delete each other's files.
inline std::string ProcessTempPath(const std::string& name) {
    return testing::TempDir() + std::to_string(::getpid()) + "-" + name;
}
