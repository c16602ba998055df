; A raw ramp through $4011 from a timed loop in an init that never returns:
; each round writes X (bit 7 is ignored, so the level runs 0-127 and starts
; over) and takes 60 cycles, the first write landing 14 cycles after init
; is entered through the driver's stub. Play is never reached.
.include "nsf_header.inc"
NSF_HEADER 1, $8000, init, play, "dac ramp", 0, 0, 0, 0, 0, 0, 0, 0

.segment "CODE"
init:   ldx #0                  ; 2 cycles (after the stub's LDA and JSR: 8)
ramp:   stx DMC_LEVEL           ; 4: the write lands at cycle 14 + 60 n
        inx                     ; 2
        ldy #10                 ; 2
delay:  dey                     ; 2
        bne delay               ; 3 taken, 2 at the end: 5 x 10 - 1 in all
after:  jmp ramp                ; 3
play:   rts
.assert >delay = >after, error, "a branch across a page would take a cycle more"
