// Points the settings and documents folders of the whole test run at a private
// temporary folder, so that no test writes into the real home folders (rejected
// rows fall back to the documents folder, window runs copy the session into the
// settings folder).

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

namespace {

class EngineTestEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        root_ = std::filesystem::temp_directory_path() /
                ("velmora-engine-home-" + std::to_string(::getpid()));
        std::filesystem::create_directories(root_ / "config");
        std::filesystem::create_directories(root_ / "documents");
        setenv("XDG_CONFIG_HOME", (root_ / "config").c_str(), 1);
        setenv("XDG_DOCUMENTS_DIR", (root_ / "documents").c_str(), 1);
    }
    void TearDown() override {
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }

private:
    std::filesystem::path root_;
};

const auto* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new EngineTestEnvironment);  // gtest owns it

}  // namespace
