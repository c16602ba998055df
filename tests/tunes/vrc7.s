; The VRC7's key-ons: channel 1 on the custom instrument ($22 $21 $20 $07
; $F0 $F0 $0F $0F, multipliers 2 and 1: its fundamental is F) at fnum 290,
; block 4 (439.99 Hz) from init; channel 2 on instrument 3 at fnum 290,
; block 3 (219.99 Hz) from play call 30.
.include "chip_header.inc"
CHIP_NSF_HEADER 1, $8000, init, play, "vrc7", $02

.segment "CODE"
; Writes A to VRC7 register X.
write:  stx $9010
        sta $9030
        rts

init:   lda #0
        sta $00
        ldy #0
:       ldx custom_registers,y
        lda custom,y
        jsr write
        iny
        cpy #8
        bne :-
        ldx #$30                ; instrument 0, loudest
        lda #$00
        jsr write
        ldx #$10
        lda #<290
        jsr write
        ldx #$20
        lda #$10 | 4 << 1 | >290 ; key on, block 4
        jsr write
        rts

play:   inc $00
        lda $00
        cmp #30
        bne :+
        ldx #$31                ; instrument 3, loudest
        lda #$30
        jsr write
        ldx #$11
        lda #<290
        jsr write
        ldx #$21
        lda #$10 | 3 << 1 | >290 ; key on, block 3
        jsr write
:       rts

custom_registers: .byte 0, 1, 2, 3, 4, 5, 6, 7
custom:           .byte $22, $21, $20, $07, $F0, $F0, $0F, $0F
