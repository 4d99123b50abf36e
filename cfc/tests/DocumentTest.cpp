#include "CFCTestSupport.h"

#include <gtest/gtest.h>

TEST(CfcDocument, NewPou)
{
    auto project = cfctest::buildProject();
    ASSERT_TRUE(project->ok()) << project->errors().join('\n').toStdString();
}
