#pragma once
// The guard tests' sessions written as capture files (support/SessionScript.h)
// in a folder of their own, and each file's profile read back.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "guard/SessionProfile.h"
#include "support/SessionScript.h"

struct GuardCaptureFolder : ::testing::Test {
    void SetUp() override {
        dir = std::filesystem::path(::testing::TempDir()) / ("guard-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    // The script written as a capture named name, and its profile.
    SSessionProfile Profile(CSessionScript& script, const std::string& name) {
        const std::string path = (dir / name).string();
        EXPECT_EQ(script.Write(path), "");
        std::ifstream in(path, std::ios::binary);
        SSessionProfile profile;
        std::string error;
        EXPECT_TRUE(ProfileCapture(in, &profile, &error)) << error;
        return profile;
    }

    std::filesystem::path dir;
};
