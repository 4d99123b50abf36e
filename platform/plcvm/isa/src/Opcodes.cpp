#include "plcvm/isa/Opcodes.h"

#include <array>
#include <map>

namespace plc::isa {
namespace {

struct Table {
    std::array<OpInfo, 256> ops{};
    std::array<std::string, 256> names;
    std::map<std::string, int> byName;

    void set(int code, std::string name, Fmt fmt, uint8_t words)
    {
        names[code] = std::move(name);
        OpInfo& o = ops[code];
        o.fmt = fmt;
        o.words = words;
    }

    Table()
    {
        static const char* const cc[] = {"EQ", "NE", "LT", "LE", "GT", "GE"};
        static const char* const modes = "GLRMX";
        static const char* const lk[] = {"I8", "U8", "I16", "U16", "I32", "U32", "X64", "B1"};
        static const uint8_t lw[] = {1, 1, 2, 2, 4, 4, 8, 1};
        static const char* const sk[] = {"X8", "X16", "X32", "X64", "B1"};
        static const uint8_t sw[] = {1, 2, 4, 8, 1};

        set(op::NOP, "NOP", Fmt::None, 0);
        set(op::TRAP, "TRAP", Fmt::Imm, 1);
        set(op::POLL, "POLL", Fmt::None, 0);
        set(op::MOV, "MOV", Fmt::AB, 0);
        set(op::LDI, "LDI", Fmt::AImm, 1);
        set(op::LDIZ, "LDIZ", Fmt::AImm, 1);
        set(op::LDI64, "LDI64", Fmt::AImm64, 2);
        set(op::LEA_L, "LEA.L", Fmt::AFrame, 1);
        set(op::LEA_S, "LEA.S", Fmt::AOut, 1);
        set(op::LEA_M, "LEA.M", Fmt::AInst, 1);
        set(op::LDIMG, "LDIMG", Fmt::AImm, 1);
        set(op::BITA, "BITA", Fmt::ABC, 0);
        set(op::SEL, "SEL", Fmt::ABCR, 1);
        set(op::LDFM, "LDFM", Fmt::ABFm, 2);
        for (int m = 0; m < 5; ++m) {
            for (int k = 0; k < 8; ++k) {
                int code = op::LD_BASE + 8 * m + k;
                set(code, std::string("LD") + modes[m] + "." + lk[k], Fmt::Mem, modeWords(m));
                OpInfo& o = ops[code];
                o.isLoad = true;
                o.mode = static_cast<uint8_t>(m);
                o.kind = static_cast<uint8_t>(k);
                o.width = lw[k];
                o.bit = k == LdB1;
            }
            for (int k = 0; k < 5; ++k) {
                int code = op::ST_BASE + 5 * m + k;
                set(code, std::string("ST") + modes[m] + "." + sk[k], Fmt::Mem, modeWords(m));
                OpInfo& o = ops[code];
                o.isStore = true;
                o.mode = static_cast<uint8_t>(m);
                o.kind = static_cast<uint8_t>(k);
                o.width = sw[k];
                o.bit = k == StB1;
            }
        }
        set(op::STR_BIT, "STR.BIT", Fmt::Mem, modeWords(ModeR));
        {
            OpInfo& o = ops[op::STR_BIT];
            o.isStore = true;
            o.mode = ModeR;
            o.kind = StB1;
            o.width = 1;
            o.bit = true;
        }
        set(op::STA_X32, "STA.X32", Fmt::AOut, 1);
        ops[op::STA_X32].width = 4;
        set(op::STA_X64, "STA.X64", Fmt::AOut, 1);
        ops[op::STA_X64].width = 8;
        set(op::INCG_I32, "INCG.I32", Fmt::IncG, 2);
        ops[op::INCG_I32].width = 4;
        set(op::INCL_I32, "INCL.I32", Fmt::IncL, 2);
        ops[op::INCL_I32].width = 4;

        static const char* const cls5[] = {"I32", "U32", "X64", "F32", "F64"};
        for (int i = 0; i < 5; ++i) {
            set(op::ADD_I32 + i, std::string("ADD.") + cls5[i], Fmt::ABC, 0);
            set(op::SUB_I32 + i, std::string("SUB.") + cls5[i], Fmt::ABC, 0);
            set(op::MUL_I32 + i, std::string("MUL.") + cls5[i], Fmt::ABC, 0);
        }
        static const char* const div6[] = {"I32", "U32", "I64", "U64", "F32", "F64"};
        for (int i = 0; i < 6; ++i)
            set(op::DIV_I32 + i, std::string("DIV.") + div6[i], Fmt::ABC, 0);
        for (int i = 0; i < 4; ++i)
            set(op::MOD_I32 + i, std::string("MOD.") + div6[i], Fmt::ABC, 0);
        static const char* const neg4[] = {"I32", "X64", "F32", "F64"};
        for (int i = 0; i < 4; ++i)
            set(op::NEG_I32 + i, std::string("NEG.") + neg4[i], Fmt::AB, 0);
        for (int i = 0; i < 3; ++i)
            set(op::ADDI_I32 + i, std::string("ADDI.") + cls5[i], Fmt::ABImm, 1);
        set(op::MULI_I32, "MULI.I32", Fmt::ABImm, 1);
        set(op::MULI_X64, "MULI.X64", Fmt::ABImm, 1);
        set(op::AND, "AND", Fmt::ABC, 0);
        set(op::OR, "OR", Fmt::ABC, 0);
        set(op::XOR, "XOR", Fmt::ABC, 0);
        set(op::ANDI, "ANDI", Fmt::ABImm, 1);
        set(op::ORI, "ORI", Fmt::ABImm, 1);
        set(op::XORI, "XORI", Fmt::ABImm, 1);
        set(op::NOT, "NOT", Fmt::AB, 0);
        static const char* const w4[] = {"W8", "W16", "W32", "W64"};
        for (int i = 0; i < 4; ++i) {
            set(op::SHL_W8 + i, std::string("SHL.") + w4[i], Fmt::ABC, 0);
            set(op::SHR_W8 + i, std::string("SHR.") + w4[i], Fmt::ABC, 0);
            set(op::ROL_W8 + i, std::string("ROL.") + w4[i], Fmt::ABC, 0);
            set(op::ROR_W8 + i, std::string("ROR.") + w4[i], Fmt::ABC, 0);
        }
        static const char* const canon[] = {"SEXT8", "SEXT16", "SEXT32", "ZEXT8", "ZEXT16", "ZEXT32", "NZ"};
        for (int i = 0; i < 7; ++i)
            set(op::SEXT8 + i, canon[i], Fmt::AB, 0);
        static const char* const conv[] = {"I2F32", "I2F64", "U2F32", "U2F64", "F32I", "F64I", "F32U", "F64U",
                                           "F32F64", "F64F32"};
        for (int i = 0; i < 10; ++i)
            set(op::I2F32 + i, conv[i], Fmt::AB, 0);
        for (int i = 0; i < 6; ++i) {
            set(op::CMP_S64 + i, std::string("CMP.") + cc[i] + ".S64", Fmt::ABC, 0);
            set(op::CMP_U64 + i, std::string("CMP.") + cc[i] + ".U64", Fmt::ABC, 0);
            set(op::CMP_F32 + i, std::string("CMP.") + cc[i] + ".F32", Fmt::ABC, 0);
            set(op::CMP_F64 + i, std::string("CMP.") + cc[i] + ".F64", Fmt::ABC, 0);
            set(op::CMPI_S64 + i, std::string("CMPI.") + cc[i] + ".S64", Fmt::ABImm, 1);
            set(op::JCC_S64 + i, std::string("JCC.") + cc[i] + ".S64", Fmt::ABJmp, 1);
            set(op::JCCI_S64 + i, std::string("JCCI.") + cc[i] + ".S64", Fmt::AImmJmp, 2);
            set(op::JCCG_I32 + i, std::string("JCCG.") + cc[i] + ".I32", Fmt::GImmJmp, 3);
            ops[op::JCCG_I32 + i].width = 4;
        }
        set(op::JMP, "JMP", Fmt::Jmp, 1);
        set(op::JZ, "JZ", Fmt::AJmp, 1);
        set(op::JNZ, "JNZ", Fmt::AJmp, 1);
        set(op::ENTER, "ENTER", Fmt::Enter, 3);
        set(op::ICACHE, "ICACHE", Fmt::ICache, 1);
        set(op::CALL, "CALL", Fmt::Call, 1);
        set(op::CALLT, "CALLT", Fmt::CallT, 1);
        set(op::CALLR, "CALLR", Fmt::AB, 0);
        set(op::RET, "RET", Fmt::A, 0);
        set(op::RET0, "RET0", Fmt::None, 0);
        set(op::BLKCPY, "BLKCPY", Fmt::ABC, 0);
        set(op::BLKSET, "BLKSET", Fmt::ABC, 0);
        set(op::SCPY, "SCPY", Fmt::ABC, 0);

        for (int i = 0; i < 256; ++i) {
            if (!names[i].empty()) {
                ops[i].name = names[i].c_str();
                byName[names[i]] = i;
            }
        }
    }
};

const Table& table()
{
    static const Table t;
    return t;
}

} // namespace

const OpInfo& opInfo(uint8_t opcode) { return table().ops[opcode]; }

int opByName(const std::string& mnemonic)
{
    const auto& m = table().byName;
    auto it = m.find(mnemonic);
    return it == m.end() ? -1 : it->second;
}

} // namespace plc::isa
