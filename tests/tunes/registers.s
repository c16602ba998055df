; Shows what the routines see. Init records A, X, Y and S at $10-$13 and
; the first byte of extra RAM at $14, then marks extra RAM; play counts in
; X and Y, which only keep their values if the driver leaves them alone,
; and records them at $20-$21.
.include "nsf_header.inc"
NSF_HEADER 4, $8000, init, play, "registers", 0, 0, 0, 0, 0, 0, 0, 0

.segment "CODE"
init:   sta $10
        stx $11
        sty $12
        tsx
        stx $13
        lda $6000
        sta $14
        lda #$5A
        sta $6000
        rts

play:   inx
        iny
        iny
        stx $20
        sty $21
        rts
