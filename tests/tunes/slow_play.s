; A play routine that runs longer than a frame: each call counts itself and
; writes the count to $4002 18 cycles after the call starts (JSR 6, INC 5,
; LDA 3, STA 4); every fourth call then waits about 36,000 cycles, more than
; the 29,780 between two calls, so the next call comes only once it returns.
.include "nsf_header.inc"
NSF_HEADER 1, $8000, init, play, "slow play", 0, 0, 0, 0, 0, 0, 0, 0

calls = $00

.segment "CODE"
init:   lda #0
        sta calls
        lda #$BF
        sta PULSE1_CONTROL
        lda #$08
        sta PULSE1_HIGH
        rts

play:   inc calls
        lda calls
        sta PULSE1_LOW
        and #3
        bne done
        ldx #28                 ; 28 rounds of about 1,286 cycles
outer:  ldy #0
inner:  dey
        bne inner
        dex
        bne outer
done:   rts
