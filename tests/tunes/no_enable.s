; Writes notes to all four voices but never touches $4015, as many game
; rips do: only the player's own enable at song start makes it heard.
.include "nsf_header.inc"
NSF_HEADER 1, $8000, init, play, "no enable", 0, 0, 0, 0, 0, 0, 0, 0

frame = $00

.segment "CODE"
init:   lda #0
        sta frame
        rts

play:   inc frame
        lda frame
        and #7
        tax
        lda #$BF
        sta PULSE1_CONTROL
        lda period_low,x
        sta PULSE1_LOW
        lda #$01
        sta PULSE1_HIGH
        lda #$7F
        sta PULSE2_CONTROL
        lda period_low,x
        sta PULSE2_LOW
        lda #$00
        sta PULSE2_HIGH
        lda #$FF
        sta TRIANGLE_LINEAR
        lda period_low,x
        sta TRIANGLE_LOW
        lda #$09
        sta TRIANGLE_HIGH
        lda #$3A
        sta NOISE_VOLUME
        stx NOISE_PERIOD
        rts

period_low: .byte $AB, $7C, $53, $40, $1D, $FD, $E2, $D5
