; The VRC6's three voices, one note each, started one after another: pulse
; 1 at t = 253 (440.40 Hz, duty 8/16) from init, pulse 2 at t = 507 (220.20
; Hz, duty 4/16) from play call 30, the saw at rate 42 and t = 577 (221.18
; Hz) from play call 60.
.include "chip_header.inc"
CHIP_NSF_HEADER 1, $8000, init, play, "vrc6", $01

.segment "CODE"
init:   lda #0
        sta $00
        sta $9003
        lda #$7F                ; duty 7, volume 15
        sta $9000
        lda #<253
        sta $9001
        lda #$80 | >253
        sta $9002
        rts

play:   inc $00
        lda $00
        cmp #30
        bne :+
        lda #$3F                ; duty 3, volume 15
        sta $A000
        lda #<507
        sta $A001
        lda #$80 | >507
        sta $A002
        rts
:       cmp #60
        bne :+
        lda #42
        sta $B000
        lda #<577
        sta $B001
        lda #$80 | >577
        sta $B002
:       rts
