; The benchmark cycle, as the code generator lays such a program out: every
; statement loads and stores its variables, loops use the fused forms.
;   (a) FOR i := 1 TO 2000 DO acc := acc + i * 3 - acc / 7 MOD 13;
;       IF acc > 1000000 THEN acc := 0; END_IF; END_FOR
;   (b) FOR i := 0 TO 999 DO y := y * 0.999 + a[i] * k; a[i] := y; END_FOR
;       (array protection off)
;   (c) FOR j := 0 TO 99 DO ton[j](IN := ((cycle + j) AND 4) <> 0);
;       ctu[j](CU := ((cycle + j) AND 1) <> 0); END_FOR
;   (d) FOR j := 0 TO 99 DO s := CONCAT(s1, s2);
;       n := LEN(s); lenSum := lenSum + n; IF n <> 20 THEN errors := errors + 1; END_IF; END_FOR
; The data block lies in %M from offset 0; cycle_native.cpp declares the same
; block as a C++ struct.
.areas M=0x2000 I=0x10 Q=0x10 V=0x100 G=0x100 S=0x10
.var cycle  UDINT area=0 offset=0
.var acc    DINT  area=0 offset=4
.var i      DINT  area=0 offset=8
.var j      DINT  area=0 offset=12
.var y      REAL  area=0 offset=16
.var k      REAL  area=0 offset=20
.var lenSum UDINT area=0 offset=24
.var errors DINT  area=0 offset=28
.var a      ARRAY[0..999] OF REAL area=0 offset=32
.var ton    ARRAY[0..599] OF DINT area=0 offset=4032   ; 100 TON instances of 24 bytes
.var ctu    ARRAY[0..499] OF WORD area=0 offset=6432   ; 100 CTU instances of 10 bytes
.var s1     STRING(80) area=0 offset=7432
.var s2     STRING(80) area=0 offset=7513
.var s      STRING(80) area=0 offset=7594
.extern TON
.extern CTU
.extern CONCAT
.extern LEN

.func partA regs=8
    LDI         r1, 1
    STG.X32     r1, [i]
loop:
    LDG.I32     r2, [acc]
    LDG.I32     r3, [i]
    MULI.I32    r4, r3, 3
    ADD.I32     r4, r2, r4
    LDI         r5, 7
    DIV.I32     r6, r2, r5
    LDI         r5, 13
    MOD.I32     r6, r6, r5
    SUB.I32     r4, r4, r6
    STG.X32     r4, [acc]
    JCCI.LE.S64 r4, 1000000, next
    LDI         r4, 0
    STG.X32     r4, [acc]
next:
    INCG.I32    [i], 1
    JCCG.LE.I32 [i], 2000, loop
    RET0
.endf

.func partB regs=10
    LDI         r1, 0
    STG.X32     r1, [i]
loop:
    LDG.I32     r1, [i]
    LDG.U32     r2, [y]
    LDI         r3, 0x3F7FBE77          ; 0.999
    MUL.F32     r4, r2, r3
    LDX.U32     r5, [a + r1*4 - 0 ; 0]
    LDG.U32     r6, [k]
    MUL.F32     r7, r5, r6
    ADD.F32     r8, r4, r7
    STG.X32     r8, [y]
    STX.X32     r8, [a + r1*4 - 0 ; 0]
    INCG.I32    [i], 1
    JCCG.LE.I32 [i], 999, loop
    RET0
.endf

.func partC regs=10 out=4
    LDI         r1, 0
    STG.X32     r1, [j]
loop:
    LDG.I32     r1, [j]
    LDG.U32     r2, [cycle]
    ADD.U32     r3, r2, r1
    ANDI        r4, r3, 4
    NZ          r4, r4
    LDA         r5, ton
    MULI.I32    r6, r1, 24
    ADD.U32     r5, r5, r6
    STR.X8      r4, [r5+8]              ; IN
    STA.X32     r5, 0
    CALLT       r0, TON
    ANDI        r4, r3, 1
    LDA         r7, ctu
    MULI.I32    r6, r1, 10
    ADD.U32     r7, r7, r6
    STR.X8      r4, [r7+1]              ; CU
    STA.X32     r7, 0
    CALLT       r0, CTU
    INCG.I32    [j], 1
    JCCG.LE.I32 [j], 99, loop
    RET0
.endf

.func partD regs=8 out=8
    LDI         r1, 0
    STG.X32     r1, [j]
loop:
    LDA         r1, s1
    STA.X32     r1, 0
    LDA         r2, s2
    STA.X32     r2, 4
    CALLT       r3, CONCAT
    LDA         r4, s
    LDI         r5, 80
    SCPY        r4, r3, r5
    STA.X32     r4, 0
    CALLT       r6, LEN
    LDG.U32     r7, [lenSum]
    ADD.U32     r7, r7, r6
    STG.X32     r7, [lenSum]
    JCCI.EQ.S64 r6, 20, same
    INCG.I32    [errors], 1
same:
    INCG.I32    [j], 1
    JCCG.LE.I32 [j], 99, loop
    RET0
.endf

.func main regs=2
    INCG.I32    [cycle], 1
    CALL        r0, partA
    CALL        r0, partB
    CALL        r0, partC
    CALL        r0, partD
    RET0
.endf

.task BENCH entry=main freerun
