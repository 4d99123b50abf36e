// What the link benchmark measures succeeds: 200 POUs compile, link into one
// image with a task that runs every program, and the image checks out.

#include "LinkObjects.h"

#include <plcvm/isa/Image.h>

#include <gtest/gtest.h>

TEST(LinkBenchSmoke, TwoHundredPousLinkIntoOneImage)
{
    linkbench::ObjectSet set;
    ASSERT_TRUE(linkbench::makeObjects(200, set)) << set.error;
    plc::isa::ImageWriter::Output out;
    std::string error;
    ASSERT_TRUE(linkbench::linkObjects(set, out, &error)) << error;
    EXPECT_EQ(out.functionOffsets.count("P0"), 1u);
    EXPECT_EQ(out.functionOffsets.count("F199"), 1u);
    EXPECT_GE(out.functionCount, 200u);
    plc::isa::ImageHeader header;
    ASSERT_TRUE(plc::isa::readImageHeader(out.image.data(), out.image.size(), header));
    EXPECT_EQ(header.checksum, plc::isa::imageChecksum(out.image.data(), out.image.size()));
}
