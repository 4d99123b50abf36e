// The application object of the ControllerLink suite. It stays out of the
// shared test library: a suite that links the library for its widgets has a
// QApplication from its test main already.

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace {

// The library's socket threads run Qt event loops: one application object per
// test process.
class AppEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { m_app = new QCoreApplication(m_argc, m_argv); }
    void TearDown() override
    {
        delete m_app;
        m_app = nullptr;
    }

private:
    int m_argc = 1;
    char m_name[16] = "ctllink_tests";
    char* m_argv[2] = {m_name, nullptr};
    QCoreApplication* m_app = nullptr;
};

const ::testing::Environment* const g_app = ::testing::AddGlobalTestEnvironment(new AppEnvironment);

} // namespace
