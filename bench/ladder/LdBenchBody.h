#pragma once
// The body the LD layout benchmark lays out: 999 networks, each five
// contacts of which two stand in a parallel branch, two coils and a jump.

#include <ladder/CLDPOU.h>

#include <testsupport/ProjectBuilder.h>

#include <QStringList>

#include <memory>

namespace ldbench {

constexpr int kNetworks = CLDPOU::kMaxNetworks;

// The rungs in the compact text of the LD tests' builder.
QStringList benchRungs(int networks = kNetworks);

struct BenchBody {
    std::unique_ptr<vp::test::ProjectBuilder> project;
    CLDPOU* pou = nullptr;
};
// The test project with the body in its program "Main"; pou is null when
// the body could not be built.
BenchBody buildBenchBody(int networks = kNetworks);

}  // namespace ldbench
