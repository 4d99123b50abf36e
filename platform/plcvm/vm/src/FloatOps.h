// REAL and LREAL additions and multiplications with a fixed operand order.
//
// C++ lets the compiler swap the operands of a floating-point + or *, and
// on x86 the order decides which NaN the result carries when both operands
// are NaN (the first source's). Every place that computes these operations
// for program code (the instructions, the fused groups, the loop groups'
// steps) goes through these helpers, so a value gives the same bits however
// its instructions are grouped: the first operand's NaN wins.
#pragma once

namespace plc::vm::fp {

#if defined(__GNUC__) && defined(__x86_64__)
// a = a op b with a as the instruction's first source and destination.
#define PLCVM_FP_OP(name, type, insn)                                                                                  \
    inline type name(type a, type b)                                                                                   \
    {                                                                                                                  \
        __asm__(insn " %1, %0" : "+x"(a) : "x"(b));                                                                    \
        return a;                                                                                                      \
    }
PLCVM_FP_OP(add, float, "addss")
PLCVM_FP_OP(mul, float, "mulss")
PLCVM_FP_OP(add, double, "addsd")
PLCVM_FP_OP(mul, double, "mulsd")
#undef PLCVM_FP_OP
#else
inline float add(float a, float b) { return a + b; }
inline float mul(float a, float b) { return a * b; }
inline double add(double a, double b) { return a + b; }
inline double mul(double a, double b) { return a * b; }
#endif

} // namespace plc::vm::fp
