#pragma once
// The ST POU of the benchmark body as the workbench holds it (the ST POU
// class of the editor library): its project with a compile container, so
// that the body is checked and compiled as a user's compile does, and the
// editor that opens it.

#include <QString>

#include <memory>

class CSTPOU;

namespace vp::test {
class ProjectBuilder;
class FakeCplContainer;
}  // namespace vp::test

namespace iecbench {

class EditorBenchProject {
public:
    // The program "Bench" with a body of `lines` lines (a multiple of
    // kBlockLines), and its function and function block with theirs.
    explicit EditorBenchProject(int lines);
    ~EditorBenchProject();

    // Empty when the project was built.
    QString error() const;
    CSTPOU* bench() const { return m_bench; }
    CSTPOU* scale() const { return m_scale; }
    CSTPOU* counter() const { return m_counter; }

    // Check and compile of the POU; false with the first record otherwise
    // in why.
    bool checkAndCompile(CSTPOU* pou, QString* why = nullptr);
    // What a compile leaves (symbols, tree memory) is dropped, so that the
    // next one starts from the same state.
    void reset();

private:
    std::unique_ptr<vp::test::ProjectBuilder> m_project;
    std::unique_ptr<vp::test::FakeCplContainer> m_cpl;
    CSTPOU* m_bench = nullptr;
    CSTPOU* m_scale = nullptr;
    CSTPOU* m_counter = nullptr;
};

}  // namespace iecbench
