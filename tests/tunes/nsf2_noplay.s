; NSF2 whose play routine is never to be called (flag bit 6): init starts a
; held note on pulse 1 and returns; play, if it ran, would silence every
; voice and count itself in $00.
.include "nsf_header.inc"
NSF_HEADER 1, $8000, init, play, "nsf2 no play", 0, 0, 0, 0, 0, 0, 0, 0, $40

calls = $00

.segment "CODE"
init:   lda #$BF
        sta PULSE1_CONTROL
        lda #$08
        sta PULSE1_SWEEP
        lda #$FD
        sta PULSE1_LOW
        lda #$08
        sta PULSE1_HIGH
        rts

play:   lda #$00
        sta SOUND_ENABLE
        inc calls
        rts
