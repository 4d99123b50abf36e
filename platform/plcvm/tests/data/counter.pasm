; counter.pasm: one cyclic task incrementing a DINT in %M
.areas   M=0x100 I=0x40 Q=0x40 V=0x400 G=0x100 S=0x80
.identity 0x1234
.var     counter DINT  area=0 offset=0
.var     msg     STRING(10) init="abc"
.lit     hello   "hello"
.extern  memcpy
.func    main  regs=4 out=12
        LDG.I32   r1, [counter]
        ADDI.I32  r1, r1, 1
        STG.X32   r1, [counter]
        JCCI.LT.S64 r1, 10, skip
        LDA       r2, counter          ; memcpy(&counter, &counter, 0)
        STA.X32   r2, 0
        STA.X32   r2, 4
        LDI       r3, 0
        STA.X32   r3, 8
        CALLT     r0, memcpy
skip:   RET0
.endf
.task    T1 entry=main cyclic interval=10ms prio=1 watchdog=50ms sens=3 status=5:0
