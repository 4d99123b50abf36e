#include <fieldbus/powerlink/PwlModel.h>
#include <gtest/gtest.h>
TEST(PwlModel, Placeholder) { EXPECT_EQ(pwl::nodeHex(10), "0a"); }
