#pragma once
// The bodies the LD layout benchmark lays out: 999 networks, each five
// contacts of which two stand in a parallel branch, two coils and a jump;
// in the boxed body each network also starts with a TON box whose PT pin
// nests an ADD box.

#include <ladder/CLDPOU.h>

#include <testsupport/ProjectBuilder.h>

#include <QStringList>

#include <memory>

namespace ldtest {
class BoxProject;
}

namespace ldbench {

constexpr int kNetworks = CLDPOU::kMaxNetworks;

enum class Boxes { None, TonWithNestedAdd };

// The rungs in the compact text of the LD tests' builder.
QStringList benchRungs(int networks = kNetworks, Boxes boxes = Boxes::None);

struct BenchBody {
    BenchBody();
    BenchBody(BenchBody&&) noexcept;
    ~BenchBody();
    std::unique_ptr<vp::test::ProjectBuilder> project;
    std::unique_ptr<ldtest::BoxProject> boxProject;  // the boxed body's, with the standard library
    CLDPOU* pou = nullptr;
};
// The test project (the box tests' project for the boxed body) with the
// body in its program "Main"; pou is null when the body could not be built.
BenchBody buildBenchBody(int networks = kNetworks, Boxes boxes = Boxes::None);

}  // namespace ldbench
