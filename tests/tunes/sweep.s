; Sweeps on both pulses from t = $100, moving on every half frame (divider
; period 0, shift 1), held notes at constant volume. Song 1: pulse 1 up,
; pulse 2 down; song 2: pulse 1 down, pulse 2 up. Going up, the period
; reaches $798 and then mutes on its target ($B64); going down it falls
; below 8 and mutes. Song 3 sweeps nothing: pulse 1 at t = $400 with $4001 =
; $00 is muted by its target 2t, pulse 2 at t = $7FF with $4005 = $08 sounds.
.include "nsf_header.inc"
NSF_HEADER 3, $8000, init, play, "sweep", 0, 0, 0, 0, 0, 0, 0, 0

.segment "CODE"
init:   tax                     ; X: the song
        lda #$0F
        sta SOUND_ENABLE
        lda #$BF                ; duty 2, halt, constant volume 15
        sta PULSE1_CONTROL
        lda #$7F                ; duty 1
        sta PULSE2_CONTROL
        lda sweep1,x
        sta PULSE1_SWEEP
        lda sweep2,x
        sta PULSE2_SWEEP
        lda low1,x
        sta PULSE1_LOW
        lda high1,x
        sta PULSE1_HIGH
        lda low2,x
        sta PULSE2_LOW
        lda high2,x
        sta PULSE2_HIGH
play:   rts

sweep1: .byte $81, $89, $00     ; up, down, none
sweep2: .byte $89, $81, $08     ; down, up, none (negate)
low1:   .byte $00, $00, $00
high1:  .byte $09, $09, $0C     ; length index 1, t bits 10-8
low2:   .byte $00, $00, $FF
high2:  .byte $09, $09, $0F
