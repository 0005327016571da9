// The MySQL classes are created by name, as at application start-up.
#include <gtest/gtest.h>

#include "mysql/write/UMysqlClasses.h"

namespace {

class MysqlTestEnvironment : public ::testing::Environment {
public:
    void SetUp() override { velmora::RegisterMysqlClasses(); }
};

const auto* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new MysqlTestEnvironment);  // gtest owns it

}  // namespace
