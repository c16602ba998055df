; The noise's mode bit switched by play on a held note: $400E is rewritten
; on every call, short mode (bit 7) while bit 2 of the call count is set,
; so calls 1-3 are long, 4-7 short, 8-11 long and so on; period index 4.
.include "nsf_header.inc"
NSF_HEADER 1, $8000, init, play, "noise mode", 0, 0, 0, 0, 0, 0, 0, 0

calls = $00

.segment "CODE"
init:   lda #$0F
        sta SOUND_ENABLE
        lda #$3F                ; halt, constant volume 15
        sta NOISE_VOLUME
        lda #$04
        sta NOISE_PERIOD
        lda #$08
        sta NOISE_LENGTH
        lda #0
        sta calls
        rts

play:   inc calls
        lda calls
        and #$04
        asl                     ; $04 -> $08, ... -> $80: bit 2 to bit 7
        asl
        asl
        asl
        asl
        ora #$04
        sta NOISE_PERIOD
        rts
