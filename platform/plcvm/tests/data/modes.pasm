; every operand form of the text syntax
.areas M=0x20 I=0x10 Q=0x10 V=0x100 G=0x10 S=0x10
.var  a    ARRAY[0..3] OF INT
.var  bits ARRAY[0..7] OF BIT
.var  x    LREAL init=1.5
.var  on   BOOL init=TRUE
.lit  greet "hi"
.func fb regs=6 fb=12 out=8 locals=8 code=40
    LDM.I16   r1, [this+2]
    STM.B1    r1, [this+8.3]
    LEA.M     r2, [this+4]
    LDL.U32   r3, [fp-12]
    STL.X64   r3, [fp-16]
    LDX.I16   r4, [a + r3*2 - 0 ; 8]
    STX.B1    r4, [bits + r3*0 - 1 ; 8]
    LDR.U8    r5, [r2-1]
    LDG.B1    r5, [on]
    LDFM      r5, r2, 4, 0x40
    LDA       r4, greet
    LDA       r4, bits.5
    LDI64     r4, -2
    SEL       r1, r2, r3, r4
    CMPI.NE.S64 r1, r1, 7
    JCCG.GE.I32 [a], -1, out
    INCG.I32  [a+4], 2
    INCL.I32  [fp-12], -1
    LEA.S     r1, 4
    LEA.L     r1, -12
    STA.X64   r1, 0
    CALLT     r0, helper
    CALLR     r0, r1
out:
    TRAP      258
.endf
.func helper regs=2 args=8
    LDIMG     r1, 0x40
    RET       r1
.endf
.task MAIN entry=fb event=%IX1.3 prio=2
