; Two chips at once: the VRC6's pulse 1 at t = 253 (440.40 Hz) from init and
; the Namco 163's channel 8 (a 16-sample square, F = 3867, one channel:
; 440.03 Hz) from play call 30.
.include "chip_header.inc"
CHIP_NSF_HEADER 1, $8000, init, play, "two chips", $11

.segment "CODE"
init:   lda #0
        sta $00
        sta $9003
        lda #$7F
        sta $9000
        lda #<253
        sta $9001
        lda #$80 | >253
        sta $9002
        lda #$80
        sta $F800
        ldx #0
:       lda wave,x
        sta $4800
        inx
        cpx #8
        bne :-
        rts

play:   inc $00
        lda $00
        cmp #30
        bne :++
        lda #$F8
        sta $F800
        ldx #0
:       lda channel8,x
        sta $4800
        inx
        cpx #8
        bne :-
:       rts

wave:     .byte $FF, $FF, $FF, $FF, $00, $00, $00, $00
channel8: .byte <3867, 0, >3867, 0, $F0, 0, $00, $0F
