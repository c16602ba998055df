; The 5B's tones: A at P = 127 (440.40 Hz) from init, B at P = 254 (220.20
; Hz) from play call 30, both at volume 15.
.include "chip_header.inc"
CHIP_NSF_HEADER 1, $8000, init, play, "5b", $20

.segment "CODE"
; Writes A to 5B register X.
write:  stx $C000
        sta $E000
        rts

init:   lda #0
        sta $00
        ldx #0
        lda #127
        jsr write
        ldx #1
        lda #0
        jsr write
        ldx #8
        lda #$0F
        jsr write
        ldx #7
        lda #$3E                ; tone A on, noise off
        jsr write
        rts

play:   inc $00
        lda $00
        cmp #30
        bne :+
        ldx #2
        lda #254
        jsr write
        ldx #3
        lda #0
        jsr write
        ldx #9
        lda #$0F
        jsr write
        ldx #7
        lda #$3C                ; tones A and B on
        jsr write
:       rts
