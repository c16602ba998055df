; Three songs over all four voices: every fourth play call moves on one
; note, and the song number transposes the tune.
.include "nsf_header.inc"
NSF_HEADER 3, $8000, init, play, "linear", 0, 0, 0, 0, 0, 0, 0, 0

frame = $00
note  = $01
song  = $02

.segment "CODE"
init:   sta song
        lda #0
        sta frame
        sta note
        lda #$0F
        sta SOUND_ENABLE
        rts

play:   inc frame
        lda frame
        and #3
        cmp #1
        bne done
        lda note
        clc
        adc #1
        and #7
        sta note
        clc
        adc song
        and #7
        tax                     ; X: this note
        clc
        adc #2
        and #7
        tay                     ; Y: a third above it
        lda #$BF                ; duty 2, volume 15
        sta PULSE1_CONTROL
        lda period_low,x
        sta PULSE1_LOW
        lda period_high,x
        sta PULSE1_HIGH
        lda #$7A                ; duty 1, volume 10
        sta PULSE2_CONTROL
        lda period_low,y
        sta PULSE2_LOW
        lda period_high,y
        sta PULSE2_HIGH
        lda #$FF                ; counting off, reload 127
        sta TRIANGLE_LINEAR
        lda period_low,x
        sta TRIANGLE_LOW
        lda period_high,x
        ora #$08
        sta TRIANGLE_HIGH
        lda #$38                ; volume 8
        sta NOISE_VOLUME
        txa
        ora #$04
        sta NOISE_PERIOD
done:   rts

; C4 D4 E4 F4 G4 A4 B4 C5
period_low:  .byte $AB, $7C, $53, $40, $1D, $FD, $E2, $D5
period_high: .byte $01, $01, $01, $01, $01, $00, $00, $00
