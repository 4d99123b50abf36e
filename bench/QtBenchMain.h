#pragma once
// The main of the benchmarks that run workbench code: an application object
// on the offscreen platform, a UI host that answers every prompt with its
// default, then the benchmarks. setUp runs once before them (after the
// benchmark options are read) and may keep state alive until they end.

#include <common/UiHost.h>

#include <benchmark/benchmark.h>

#include <QApplication>

#include <functional>
#include <memory>

namespace vp::bench {

inline int runQtBenchmarks(int argc, char** argv, const std::function<std::shared_ptr<void>()>& setUp = {})
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    vp::ui::ConsoleHost host;
    vp::ui::setHost(&host);
    benchmark::Initialize(&argc, argv);
    const std::shared_ptr<void> state = setUp ? setUp() : nullptr;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    vp::ui::setHost(nullptr);
    return 0;
}

}  // namespace vp::bench
