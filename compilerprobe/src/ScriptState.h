#pragma once
// State the generated scanner and parser share while one script is read.

#include "Script.h"

#include <cstdio>
#include <memory>
#include <vector>

namespace probe::script {

struct State {
    QByteArray path;     // as given, for messages
    int line = 1;
    bool good = true;
    ScriptBinder* binder = nullptr;
    CTestCase* result = nullptr;
    QByteArray projectName;
    QList<CDisplayInfo*>* currentInfos = nullptr;
    // Everything the parse made; freed when the next parse starts.
    std::vector<std::shared_ptr<void>> records;
    // Tests only: the record this many records from now cannot be had (0:
    // the next one); -1 never. Left alone by the start of a parse.
    long failRecordIn = -1;
};
State& state();

// "<path> line <n>:" and the message; marks the parse as failed.
void report(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Keeps a new record with the parse; null (reported) when it cannot be had.
template <typename T, typename... Args>
T* make(Args&&... args)
{
    std::shared_ptr<T> p;
    try {
        if (state().failRecordIn >= 0 && state().failRecordIn-- == 0)
            throw std::bad_alloc();
        p = std::make_shared<T>(std::forward<Args>(args)...);
        state().records.push_back(p);
    } catch (const std::bad_alloc&) {
        report("Fatal Error,Memory Alloc Failed!\n");  // the parse goes on, its result is none
        return nullptr;
    }
    return p.get();
}
void keep(std::shared_ptr<void> record);

// Path pieces and the value check of the grammar's actions; each reports
// its own failure and gives null / false.
CVar* variable(const QByteArray& pou, const QByteArray& name);
CVar* member(CVar& var, const QByteArray& name);
CVar* element(CVar& var, int index);
bool valueSuits(CVar& var, const QByteArray& text);

int runParser();

// The scanner's interface.
void resetScanner(FILE* in);
void scanFromBytes(const QByteArray& text);
void endScanner();

}  // namespace probe::script
