// The entry points the POU compilers call: the compile context, the frame
// layout for the debugger and the entrance that checks a POU's tree and
// writes its object.
//
// The object holds the POU's name, type and code, the layout stamp, the
// symbols and literals the tree refers to, the frame, the bytecode with its
// fixups and the debug positions.

#include "Internal.h"
#include "Lower.h"

#include <base/Local8.h>
#include <plcvm/isa/Opcodes.h>
#include <plcvm/isa/Pvmo.h>

#include <QLoggingCategory>

// Compiles one POU per call through fixed stages: collect the parameter symbols, check the tree,
// lay out the frame, lower to bytecode, serialise. Each stage reads what the earlier ones left in
// the facts, frame and lowered code, and the first failure ends the run with its text in the
// last-error global. The compile context is global too and must be set before an entrance, which
// reads it throughout. Every entrance, failed or not, leaves a record that the hook and the
// accessors below expose. The debugger's offset call shares the symbol collection and frame layout
// but produces no code.
Q_LOGGING_CATEGORY(lcXcg, "vp.xcg")

namespace {

using namespace vp::xcg;

XcgContext g_context;
QString g_lastError;
EntranceRecord g_lastEntrance;
EntranceHook g_hook;
int g_sequence = 0;

// The canonical dump of every tree is for tests and for looking into a
// compile: a production compile does not pay for it. The environment is read
// at the first entrance, after main() has started.
int g_recordDump = -1;

bool recordDump()
{
    if (g_recordDump < 0) {
        const QByteArray v = qgetenv("VP_XCG_DUMP");
        // Unset, empty and "0" mean off; anything else, even "false", turns the dump on.
        g_recordDump = !v.isEmpty() && v != "0" ? 1 : 0;
    }
    return g_recordDump == 1;
}

plc::isa::PvmoFrameVar frameVar(const detail::FrameSlot& slot)
{
    plc::isa::PvmoFrameVar v;
    v.name = detail::symbolBytes(slot.symbol);
    v.frameOffset = slot.offset;
    v.size = slot.size;
    v.vt = slot.vt;
    return v;
}

// Call this only after lowering, which may append symbols and literals to the facts. Fixups name
// them by index, so both lists are written in their order, without sorting or dropping entries.
QByteArray objectBytes(const detail::TreeFacts& facts, const detail::FrameLayout& frame,
                       const detail::LoweredCode& code)
{
    plc::isa::PvmoObject obj;
    obj.flags = (g_context.debug ? plc::isa::PvmoFlagDebug : 0) |
                (code.instanceCache ? plc::isa::PvmoFlagInstanceCache : 0) |
                (code.exitChecks ? plc::isa::PvmoFlagExitChecks : 0);
    obj.isa = plc::isa::kIsaVersion;
    obj.layoutStamp = g_context.layoutStamp;
    obj.pouType = quint8(facts.pouType);
    obj.pouCode = facts.pouCode;
    obj.name = detail::symbolBytes(facts.pou);
    for (const detail::ObjectSymbol& s : facts.symbols)
        obj.symbols.push_back(plc::isa::PvmoSymbol{s.kind, s.vt, s.name});
    for (const std::string& l : facts.literals)
        obj.literals.emplace_back(l.begin(), l.end());
    obj.frame.paramBytes = frame.paramBytes;
    obj.frame.localsSize = frame.localsSize;
    obj.frame.outgoingBytes = code.outgoingBytes;
    obj.frame.nregs = code.nregs;
    obj.code.assign(code.code.begin(), code.code.end());
    obj.fixups = code.fixups;
    obj.debug = code.debug;
    for (const detail::FrameSlot& p : frame.params)
        obj.frame.params.push_back(frameVar(p));
    for (const detail::FrameSlot& l : frame.locals)
        obj.frame.locals.push_back(frameVar(l));
    const plc::isa::Bytes bytes = plc::isa::writePvmo(obj);
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), int(bytes.size()));
}

int entrance(const tagXcgParameter* params, const tagXcgTreeNode* pouBegin, CObjMemFile* file,
             EntranceRecord& record)
{
    QString error;
    if (!file) {
        g_lastError = QStringLiteral("no object file");
        return result::MalformedTree;
    }
    std::vector<const tagXcgSymbol*> paramSymbols;
    if (!detail::collectSymbols(params, "parameter", paramSymbols, &error)) {
        g_lastError = error;
        return result::MalformedTree;
    }

    detail::TreeFacts facts;
    int code = detail::checkTree(pouBegin, g_context.debug, facts, &error);
    // The check may fail after it has found the POU, so the record and the messages can still name
    // it.
    if (facts.pou) {
        record.pouName = detail::symbolText(facts.pou);
        record.pouType = facts.pouType;
        record.pouCode = facts.pouCode;
    }
    record.notes = facts.notes;
    for (const QString& note : facts.notes)
        qCInfo(lcXcg).noquote() << record.pouName + QStringLiteral(": ") + note;
    if (code != result::Ok) {
        g_lastError = record.pouName.isEmpty() ? error : record.pouName + QStringLiteral(": ") + error;
        return code;
    }

    detail::FrameLayout frame;
    code = detail::layoutFrame(paramSymbols, facts.locals, frame, &error);
    if (code != result::Ok) {
        g_lastError = record.pouName + QStringLiteral(": ") + error;
        return code;
    }
    // Stored ahead of the limit test, so the record of a refused frame still shows its sizes.
    record.paramBytes = frame.paramBytes;
    record.localsSize = frame.localsSize;
    record.outgoingBytes = facts.outgoingBytes;
    // The sum is 64-bit because layoutFrame caps localsSize at UINT32_MAX: with 8 outgoing bytes a
    // 32-bit sum would wrap to 7 and pass the limit.
    auto frameTooLarge = [&](quint32 outgoing) {
        const quint64 frameBytes = quint64(frame.localsSize) + outgoing;
        if (frameBytes <= kMaxFrameBytes)
            return false;
        g_lastError = QStringLiteral("%1: frame of %2 bytes (locals %3, outgoing %4) above %5")
                          .arg(record.pouName)
                          .arg(frameBytes)
                          .arg(frame.localsSize)
                          .arg(outgoing)
                          .arg(kMaxFrameBytes);
        return true;
    };
    // Must come before lowering, which writes slot offsets into the code; layoutFrame clamps
    // offsets that leave the 32-bit range.
    if (frameTooLarge(facts.outgoingBytes))
        return result::FrameTooLarge;

    detail::LoweredCode lowered;
    const int loweredResult = detail::lowerPou(pouBegin, frame, facts, g_context, lowered, &error);
    if (loweredResult != result::Ok) {
        g_lastError = record.pouName + QStringLiteral(": ") + error;
        return loweredResult;
    }
    // Lowering can raise the check's figure: the call-stack records of a debug compile alone need
    // 20 bytes. Hence the second limit test.
    record.outgoingBytes = lowered.outgoingBytes;
    if (frameTooLarge(lowered.outgoingBytes))
        return result::FrameTooLarge;

    // Gathered after lowering, which adds externals of its own, such as OperationCallStack in a
    // debug compile.
    for (const detail::ObjectSymbol& s : facts.symbols)
        if (s.kind == plc::isa::SymExternal)
            record.externals << vp::local8::decode(QByteArray::fromStdString(s.name));
    // The only write to the file, so a failed compile leaves it as empty as XcgEntrance made it.
    file->append(objectBytes(facts, frame, lowered));
    g_lastError.clear();
    return result::Ok;
}

}  // namespace

void XcgSetCompileContext(const XcgContext& context)
{
    g_context = context;
}

QString XcgLastError()
{
    return g_lastError;
}

int XcgEntrance(tagXcgParameter* params, tagXcgTreeNode* pouBegin, CObjMemFile* file, quint8 kind)
{
    Q_UNUSED(kind);  // the POU type comes from the PouBegin symbol
    if (file)
        file->clear();
    EntranceRecord record;
    record.sequence = ++g_sequence;
    record.result = entrance(params, pouBegin, file, record);
    record.error = g_lastError;
    if (recordDump())
        record.dump = DumpTree(pouBegin);
    g_lastEntrance = record;
    if (g_hook)
        g_hook(g_lastEntrance, params, pouBegin);
    // Taken from the local record, so a hook that runs another entrance cannot change this result.
    return record.result;
}

// Writes the offsets into the caller's symbols only once both lists have passed every check.
// Parameters INT, LREAL, DINT get 0, 4 and 12; locals BOOL, DINT get -9 and -16, the latter
// rounded down from -13, which makes localsSize 8. A symbol in both lists keeps its parameter
// offset.
int XcgSetParamLocalVarOffset(tagXcgParameter* params, tagXcgParameter* locals)
{
    std::vector<const tagXcgSymbol*> paramSymbols;
    std::vector<const tagXcgSymbol*> localSymbols;
    QString error;
    detail::FrameLayout frame;
    if (!detail::collectSymbols(params, "parameter", paramSymbols, &error) ||
        !detail::collectSymbols(locals, "local", localSymbols, &error)) {
        g_lastError = error;
        return result::MalformedTree;
    }
    if (detail::layoutFrame(paramSymbols, localSymbols, frame, &error) != result::Ok) {
        g_lastError = error;
        return result::MalformedTree;
    }
    // Only the locals count here, as no tree tells the outgoing bytes.
    if (frame.localsSize > kMaxFrameBytes) {
        g_lastError = QStringLiteral("locals of %1 bytes above %2").arg(frame.localsSize).arg(kMaxFrameBytes);
        return result::FrameTooLarge;
    }
    // The lists hold the records the caller made; their symbols are its own.
    for (const auto* list : {&frame.params, &frame.locals})
        for (const detail::FrameSlot& slot : *list)
            const_cast<tagXcgSymbol*>(slot.symbol)->frameOffset = slot.offset;
    g_lastError.clear();
    return result::Ok;
}

namespace vp::xcg {

// The reference stays valid, but the next entrance overwrites what it shows.
const EntranceRecord& LastEntrance()
{
    return g_lastEntrance;
}

// Replaces the previous hook; an empty one turns the call off.
void SetEntranceHook(EntranceHook hook)
{
    g_hook = std::move(hook);
}

// Overrides VP_XCG_DUMP, which is not read once the value is 0 or 1.
void SetRecordDump(bool on)
{
    g_recordDump = on ? 1 : 0;
}

bool RecordsDump()
{
    return recordDump();
}

const XcgContext& CompileContext()
{
    return g_context;
}

}  // namespace vp::xcg
