// The benchmarks' file is what they claim: 2,000 objects, each with its two
// sub-objects, and the candidates of a transmit PDO list every one of them
// in its area. CI runs this once; no timing.
#include "EdsBenchFile.h"

#include <fieldbus/canopen/EdsReader.h>
#include <fieldbus/canopen/PdoParameterListDialog.h>

#include <gtest/gtest.h>

#include <QTemporaryDir>

TEST(HwCanOpenBenchSmoke, TheFileAndTheCandidatesAreWhatTheBenchmarksMeasure)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = canopenbench::writeEdsFile(dir.path());
    ASSERT_FALSE(path.isEmpty());
    std::unique_ptr<EdsDocument> eds = ParseEdsFile(path);
    ASSERT_TRUE(eds);
    EXPECT_EQ(eds->deviceInfo.productName, QStringLiteral("Bench 2000"));
    ASSERT_EQ(eds->objects.size(), canopenbench::kObjects);
    for (const Argument& object : eds->objects)
        EXPECT_EQ(object.subObjects.size(), 2) << object.name.toStdString();
    const PdoMappingObject tree = BuildPdoCandidateTree(*eds, true);
    ASSERT_EQ(tree.subObjects.size(), 3);
    EXPECT_EQ(tree.subObjects.at(0)->subObjects.size(), canopenbench::kCommunicationObjects);
    EXPECT_EQ(tree.subObjects.at(1)->subObjects.size(), canopenbench::kManufacturerObjects);
    EXPECT_EQ(tree.subObjects.at(2)->subObjects.size(), canopenbench::kStandardizedObjects);
    // Communication objects keep both sub-objects, manufacturer ones the
    // mappable one.
    EXPECT_EQ(tree.subObjects.at(0)->subObjects.first()->subObjects.size(), 2);
    EXPECT_EQ(tree.subObjects.at(1)->subObjects.first()->subObjects.size(), 1);
}
