; The Namco 163's time-sharing: a 16-sample square in RAM $00-$07 played by
; channel 8 with F = 3867, alone from init (440.03 Hz); from play call 60 a
; second channel (7) runs too, at F = 7734, so channel 8 falls to 220.01 Hz
; and channel 7 plays 440.03 Hz. Init reads RAM $78 back to $10.
.include "chip_header.inc"
CHIP_NSF_HEADER 1, $8000, init, play, "n163", $10

.segment "CODE"
init:   lda #0
        sta $00
        lda #$80                ; address 0, auto-increment
        sta $F800
        ldx #0
:       lda wave,x
        sta $4800
        inx
        cpx #8
        bne :-
        lda #$F8                ; channel 8's registers, $78-$7F
        sta $F800
        ldx #0
:       lda channel8,x
        sta $4800
        inx
        cpx #8
        bne :-
        lda #$78
        sta $F800
        lda $4800
        sta $10
        rts

play:   inc $00
        lda $00
        cmp #60
        bne :++
        lda #$F0                ; channel 7's registers, $70-$77
        sta $F800
        ldx #0
:       lda channel7,x
        sta $4800
        inx
        cpx #8
        bne :-
        lda #$FF                ; $7F: two channels, volume 15
        sta $F800
        lda #$1F
        sta $4800
:       rts

wave:     .byte $FF, $FF, $FF, $FF, $00, $00, $00, $00
; F low, phase, F middle, phase, length 16 and F high, phase, start, volume
channel8: .byte <3867, 0, >3867, 0, $F0, 0, $00, $0F
channel7: .byte <7734, 0, >7734, 0, $F0, 0, $00, $0F
